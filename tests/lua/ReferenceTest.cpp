/*
 * Checks the host's handles on script functions and tables: calling, reading and writing through
 * them, releasing them, and using them after their interpreter is gone. Most tests build a
 * LuaFixture, run a short script that defines globals, fetch those through State as Function or
 * Table handles, and compare what the host received with what the script left in its globals. A
 * script error reaches the host as false, an invalid handle or a default value, so its message is
 * looked up in the fixture's captured log.
 */
#include "TestClasses.h"
#include "lua/GEmptyLuaFunction.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace
{

using tessary::test::LuaFixture;

TEST(Function, CallsWithArgumentsAndResults)
{
    LuaFixture lua;
    ASSERT_TRUE(lua.Run("function add(a, b, c) return a + b, c .. '!' end"));
    lua::Function add = lua.State().GetFunction("add");
    ASSERT_TRUE(add.IsValid());
    lua::Args args;
    args.Add(2);
    args.Add(3.5);
    args.Add("hi");
    // Both return values come back in order: 2 + 3.5 gives 5.5, and 'hi' joined with '!' gives
    // "hi!".
    lua::Args results = add.CallResults(args);
    ASSERT_EQ(results.Count(), 2u);
    EXPECT_EQ(results[0].AsNumber(), 5.5);
    EXPECT_EQ(results[1].AsString(), "hi!");

    ASSERT_TRUE(lua.Run("calls = 0; function bump(n) calls = calls + (n or 1) end"));
    lua::Function bump = lua.State().GetFunction("bump");
    // Called without an argument, n is nil and "n or 1" adds 1; the call with 10 then brings calls
    // to 11.
    EXPECT_TRUE(bump.Call());
    EXPECT_TRUE(bump.Call(10));
    EXPECT_EQ(lua.Number("calls"), 11);
    // There is no global named missing, so the dotted lookup ends in an invalid function.
    EXPECT_FALSE(lua.State().GetFunction("missing.name").IsValid());
}

// Copies share one reference, so releasing one of them ends the others too: copy is never released
// itself, yet its call fails and the script's counter stays at 0.
TEST(Function, ReleaseStopsEveryCopy)
{
    LuaFixture lua;
    ASSERT_TRUE(lua.Run("calls = 0; function f() calls = calls + 1 end"));
    lua::Function f = lua.State().GetFunction("f");
    lua::Function copy = f;
    const int ref = f.GetRef();
    EXPECT_GE(ref, 0);
    f.Release();
    EXPECT_FALSE(copy.Call());
    EXPECT_FALSE(f.Call());
    // A released reference reads -2, while the empty function tested below reads -1, so the two
    // states can be told apart.
    EXPECT_EQ(copy.GetRef(), -2);
    f.Release(); // twice is harmless
    EXPECT_EQ(lua.Number("calls"), 0);
}

TEST(Function, OutlivingItsStateDoesNothing)
{
    std::optional<LuaFixture> lua(std::in_place);
    ASSERT_TRUE(lua->Run("function f() return 1 end; t = {a = 1}"));
    lua::Function f = lua->State().GetFunction("f");
    lua::Table t = lua->State().GetTable("t");
    // The fixture sits in an optional so that its interpreter can be destroyed here while f and t
    // still exist. From this point calls fail, reads give the default value, and Set and Release
    // must return without reaching for the dead state.
    lua.reset();
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.Call());
    EXPECT_EQ(t.Get<int>("a"), 0);
    t.Set("a", 2);
    f.Release();
    t.Release();
}

TEST(Function, EmptyFunctionNeverTouchesAnInterpreter)
{
    // Only a log capture is set up, with no interpreter at all. The log staying empty shows that
    // calling an empty function is not reported as an error.
    engine::ScopedLogCapture log;
    const lua::Function& empty = lua::GEmptyLuaFunction::Instance;
    EXPECT_EQ(empty.GetRef(), -1);
    EXPECT_EQ(empty.GetState(), nullptr);
    EXPECT_FALSE(empty.Call());
    EXPECT_TRUE(empty.CallResults(lua::Args()).Empty());
    lua::Function copy = empty;
    copy.Release();
    EXPECT_EQ(log->Entries().size(), 0u);
}

// A callback that fails is logged with its place and traceback; the host and later calls go on.
TEST(Function, ScriptErrorsAreLoggedWithTracebackAndTheHostGoesOn)
{
    LuaFixture lua;
    // Lua takes a chunk name that starts with '@' as a file name, which is why the messages below
    // begin with the bare path and a line number.
    ASSERT_TRUE(lua.Run(
        "local function inner() error('boom') end\nfunction outer() inner() end\nfunction ok() return 1 end",
        "@scripts/Battle.lua"));
    // The error is raised one call deeper than the function the host called, so finding inner in
    // the log proves that the traceback was taken before the stack unwound.
    EXPECT_FALSE(lua.State().GetFunction("outer").Call());
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "scripts/Battle.lua:1: boom"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "stack traceback"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "in function 'inner'"));
    EXPECT_EQ(lua.State().GetFunction("ok").CallResults(lua::Args())[0].AsNumber(), 1);
    EXPECT_EQ(lua_gettop(lua.L()), 1); // only the handler the State keeps

    // Cleared so that the entries of the failure above cannot satisfy the next checks. This chunk
    // fails while it is compiled, before any of it runs.
    lua.Log().Clear();
    EXPECT_FALSE(lua.Run("local x = = 1", "@scripts/Broken.lua"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "syntax error"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "scripts/Broken.lua:1:"));

    lua.Log().Clear();
    // The error value is a table with no __tostring, so there is no message to log and the value
    // is described by its type.
    EXPECT_FALSE(lua.Run("error({})"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "error object is a table value"));
}

TEST(Function, HeldByHostFieldsAndCalledFromCpp)
{
    LuaFixture lua;
    bindtest::Probe probe;
    lua.SetObject("p", &probe);
    ASSERT_TRUE(
        lua.Run("hits = 0; f = function(a, b) hits = hits + a + b end; p.onDone = f; p.data = {speed = 3}"));
    EXPECT_TRUE(probe.onDone.Call(2, 5));
    EXPECT_EQ(lua.Number("hits"), 7);
    // Reading the field back gives the very function that was stored, not a wrapper around it, or
    // == would be false.
    EXPECT_TRUE(lua.Bool("p.onDone == f"));
    EXPECT_EQ(probe.data.Get<int>("speed"), 3);
    // Host objects passed into a call arrive as the same userdata scripts already hold.
    ASSERT_TRUE(lua.Run("function same(o, n) return o == p and n == 3 end"));
    lua::Args args;
    args.Add(&probe);
    args.Add(3);
    EXPECT_TRUE(lua.State().GetFunction("same").CallResults(args)[0].AsBool());
    ASSERT_TRUE(lua.Run("p.onDone = nil"));
    EXPECT_FALSE(probe.onDone.IsValid());
}

TEST(Table, KeyedGetSetAndFunctions)
{
    LuaFixture lua;
    ASSERT_TRUE(lua.Run(
        "view = {name = 'panel', size = 3, list = {4, 5}, Awake = function(self) self.awake = true end}"));
    lua::Table view = lua.State().GetTable("view");
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(view.Get<std::string>("name"), "panel");
    EXPECT_EQ(view.Get<float>("size"), 3.0f);
    EXPECT_EQ(view.Get<std::vector<int>>("list"), (std::vector<int>{4, 5}));
    // A missing key reads as the type's default, so Get alone cannot tell an absent key from a
    // stored 0; Has can.
    EXPECT_EQ(view.Get<int>("missing"), 0);
    EXPECT_TRUE(view.Has("Awake"));
    EXPECT_FALSE(view.Has("Update"));
    view.Set("name", "menu");
    view.Set("pos", engine::Vector3(1, 2, 3));
    EXPECT_EQ(lua.String("view.name"), "menu");
    EXPECT_EQ(lua.Number("view.pos.y"), 2);

    lua::Function awake = view.GetFunction("Awake");
    // A function fetched from a table is not bound to it. The table goes in as the first argument,
    // as view:Awake() would pass it in Lua.
    lua::Args self;
    self.Add(view);
    EXPECT_TRUE(awake.Call(self));
    EXPECT_TRUE(lua.Bool("view.awake"));
    EXPECT_FALSE(view.GetFunction("Update").IsValid());

    lua::Table seq = lua.State().NewTable();
    seq.Set("k", 1);
    EXPECT_EQ(seq.Get<int>("k"), 1);
    view.Release();
    EXPECT_FALSE(view.IsValid());
    EXPECT_FALSE(view.Has("name"));
}

// Host lookups run protected: a raising metamethod is logged, never escapes to the host.
TEST(Table, RaisingMetamethodsAreLoggedNotFatal)
{
    LuaFixture lua;
    ASSERT_TRUE(lua.Run("view = setmetatable({}, {__index = function(_, k) error('no ' .. k) end,"
                        "                          __newindex = function() error('frozen') end})\n"
                        "setmetatable(_G, {__index = function(_, k) error('undefined global ' .. k) end})"));
    // This lookup succeeds although _G now has a raising __index, because Lua consults __index
    // only for absent keys and view is present.
    lua::Table view = lua.State().GetTable("view");
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(view.Get<int>("size"), 0);
    EXPECT_FALSE(view.Has("Update"));
    EXPECT_FALSE(view.GetFunction("Update").IsValid());
    view.Set("size", 3);
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "no size"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "frozen"));
    // The first part of the dotted name is already absent from _G, so the lookup raises there and
    // never gets to main.
    EXPECT_FALSE(lua.State().GetFunction("Missing.main").IsValid());
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "undefined global Missing"));
    // After all these caught errors only the State's handler is left on the stack.
    EXPECT_EQ(lua_gettop(lua.L()), 1);
}

TEST(State, RunsFilesAndReportsTheirErrors)
{
    LuaFixture lua;
    const auto dir = std::filesystem::temp_directory_path() / "tessary_lua_state_test";
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.lua";
    const auto bad = dir / "bad.lua";
    std::ofstream(good) << "answer = 42\n";
    std::ofstream(bad) << "local a = 1\nlocal b = nil + a\n";
    EXPECT_TRUE(lua.State().DoFile(good.string()));
    EXPECT_EQ(lua.Number("answer"), 42);
    EXPECT_FALSE(lua.State().DoFile(bad.string()));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "bad.lua:2:"));
    EXPECT_FALSE(lua.State().DoFile((dir / "none.lua").string()));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "none.lua"));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(lua::State::From(lua.L()), &lua.State());
}

} // namespace
