/*
 * Checks the Lua host: where scripts are loaded from, how C++ calls into Lua, how the looper runs
 * frame functions, and how errors reach the log. Each test gets its own temporary patch folder,
 * and static HostSettings hooks point the manager at it. The interpreter exists as soon as the
 * manager is added, but InitStart must run before the looper calls anything. Hooks that choose the
 * script source have to be set before InitStart or Restart. Results are read back from Lua globals
 * and from the test world's log.
 */
#include "framework/LuaManager.h"
#include "engine/content/AssetBundleBuilder.h"
#include "framework/AppFacade.h"
#include "framework/HostSettings.h"
#include "framework/LuaLooper.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>

using namespace Tessary;
namespace fs = std::filesystem;

namespace
{

class LuaManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppFacade::Reset();
        // Process id and test name keep runs side by side apart; the removal below clears anything
        // left under the same name.
        root = fs::temp_directory_path() / ("tessary_luamgr_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "lua");
        // The trailing slash is part of the value: the loader's search path comes out as this
        // folder followed by "lua".
        const std::string patch = root.string() + "/";
        HostSettings::PatchDataPath = [patch] { return patch; };
        HostSettings::LuaBundleMode = [] { return false; };
        world.Create("GameManager");
        manager = AppFacade::Instance().AddManager<LuaManager>("LuaManager");
    }
    // The facade lets go of its managers while the hooks and the folder still exist. The world is
    // a member, so it is destroyed only after this has run.
    void TearDown() override
    {
        AppFacade::Reset();
        HostSettings::Reset();
        fs::remove_all(root);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        // An ofstream does not create folders, so "logic/calc.lua" needs its parent made first.
        fs::create_directories((root / "lua" / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the script is on disk before
        // anything loads it.
        std::ofstream(root / "lua" / relative) << text;
    }
    // Gives 0 for a global that is missing or not a number, so tests should expect a value other
    // than 0. The pop keeps the interpreter's stack level.
    double Global(const char* name)
    {
        // Fetched on each call because Restart replaces the interpreter.
        lua_State* L = manager->GetState()->L();
        lua_getglobal(L, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    engine::testing::TestWorld world;
    fs::path root;
    // Borrowed, not owned: the pointer is no longer to be used once the facade is reset.
    LuaManager* manager = nullptr;
};

TEST_F(LuaManagerTest, NativeModulesAreOpenInEveryInterpreter)
{
    // InitStart has not been called; the interpreter and its native modules are there already.
    ASSERT_NE(manager->GetState(), nullptr);
    const char* checks = R"(
        local cjson = require "cjson"
        local safe = require "cjson.safe"
        assert(cjson.decode('{"a":[1,2]}').a[2] == 2)
        assert(cjson.encode({1, 2}) == "[1,2]")
        local v, err = safe.decode("{bad")
        assert(v == nil and err)
        local lpeg = require "lpeg"
        assert(lpeg.match(lpeg.C(lpeg.R("az")^1), "abc1") == "abc")
        local socket = require "socket.core"
        assert(type(socket.gettime()) == "number")
        assert(bit.band(0xff, 0x0f) == 15 and require("bit").lshift(1, 4) == 16)
        assert(type(require("pb").encode) == "function")
        ok = 1
    )";
    // Any failed assert in the chunk makes DoString return false, and ok is set only after the
    // last one passed.
    ASSERT_TRUE(manager->GetState()->DoString(checks, "=checks"));
    EXPECT_EQ(Global("ok"), 1);
}

TEST_F(LuaManagerTest, ScriptsComeFromTheSearchFolderAndRequireUsesTheSameLoader)
{
    Write("Main.lua", "local m = require 'logic.calc'\nresult = m.twice(21)\n");
    Write("logic/calc.lua", "return { twice = function(x) return x * 2 end }\n");
    manager->InitStart();
    EXPECT_EQ(manager->Loader().SearchPaths().back(), root.string() + "/lua");
    // The dot in 'logic.calc' becomes a folder separator, so require finds logic/calc.lua, and
    // twice(21) gives 42.
    ASSERT_TRUE(manager->DoFile("Main"));
    EXPECT_EQ(Global("result"), 42);
    EXPECT_FALSE(manager->DoFile("Missing"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "script Missing not found"));
}

TEST_F(LuaManagerTest, BundleAssetNames)
{
    // Slashes turn into underscores, and a ".lua" already in the name is not doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"Main", "Main.lua.bytes"},
        {"logic/calc", "logic_calc.lua.bytes"},
        {"a/b/c.lua", "a_b_c.lua.bytes"},
    };
    for (const auto& [name, asset] : cases)
        EXPECT_EQ(ScriptLoader::BundleAssetName(name), asset) << name;
}

TEST_F(LuaManagerTest, BundleModeReadsEveryScriptFromTheBundle)
{
    // Main exists in both places with different results, so the final value tells which one ran.
    Write("Main.lua", "result = 'from file'\n");
    engine::AssetBundleBuilder builder("lua.quenta3d");
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    builder.AddFile("Main.lua.bytes", bytes("local c = require 'logic.calc'\nresult = c\n"));
    builder.AddFile("logic_calc.lua.bytes", bytes("return 'from bundle'\n"));
    // The bundle lies directly in the patch folder, beside the "lua" folder and not inside it.
    builder.Write((root / "lua.quenta3d").string());
    HostSettings::LuaBundleMode = [] { return true; };
    manager->InitStart();
    ASSERT_TRUE(manager->Loader().HasBundle());
    ASSERT_TRUE(manager->DoFile("Main"));
    lua_State* L = manager->GetState()->L();
    lua_getglobal(L, "result");
    // This value also shows that require inside a bundled script reads from the bundle, under the
    // flattened name logic_calc.
    EXPECT_STREQ(lua_tostring(L, -1), "from bundle");
    lua_pop(L, 1);
}

TEST_F(LuaManagerTest, ADamagedBundleIsLoggedAndScriptsComeFromTheFolder)
{
    Write("Main.lua", "result = 'from file'\n");
    std::ofstream(root / "lua.quenta3d") << "not a bundle";
    HostSettings::LuaBundleMode = [] { return true; };
    manager->InitStart();
    EXPECT_FALSE(manager->Loader().HasBundle());
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "lua.quenta3d: not a bundle"));
    // Bundle mode is still on; the loader falls back to the folder because no bundle could be
    // opened.
    EXPECT_TRUE(manager->DoFile("Main"));
}

TEST_F(LuaManagerTest, CallFunctionByDottedPath)
{
    manager->InitStart();
    ASSERT_TRUE(manager->GetState()->DoString("Network = { Add = function(a, b) return a + b, 'sum' end }"));
    lua::Args args;
    args.Add(2);
    args.Add(3);
    // The path is followed through the table Network to its member Add, and every return value is
    // kept: 2 + 3 and the string.
    lua::Args results = manager->CallFunction("Network.Add", args);
    ASSERT_EQ(results.Count(), 2u);
    EXPECT_EQ(results[0].AsNumber(), 5);
    EXPECT_EQ(results[1].AsString(), "sum");
    // A missing function and a missing table both give an empty result instead of an exception.
    EXPECT_TRUE(manager->CallFunction("Network.Missing").Empty());
    EXPECT_TRUE(manager->CallFunction("Nope.Add").Empty());
}

TEST_F(LuaManagerTest, LooperCallsTheGlobalFrameFunctionsAfterStart)
{
    ASSERT_TRUE(manager->GetState()->DoString(R"(
        calls = {}
        function Update(dt, udt) calls[#calls + 1] = string.format("U%.4f/%.4f", dt, udt) end
        function LateUpdate() calls[#calls + 1] = "L" end
        function FixedUpdate(fdt) calls[#calls + 1] = string.format("F%.2f", fdt) end
    )"));
    // Had this step called anything, the entries would show up in the joined string and fail the
    // comparison.
    world.Step(); // not started: nothing
    manager->InitStart();
    world.Step();
    ASSERT_TRUE(manager->GetState()->DoString("joined = table.concat(calls, ' ')"));
    lua_State* L = manager->GetState()->L();
    lua_getglobal(L, "joined");
    // One frame of 1/30 s owes one or two fixed steps of 0.02 s; they come first, then Update, then
    // LateUpdate.
    const std::string joined = lua_tostring(L, -1);
    EXPECT_TRUE(joined == "F0.02 U0.0333/0.0333 L" || joined == "F0.02 F0.02 U0.0333/0.0333 L") << joined;
    lua_pop(L, 1);
}

TEST_F(LuaManagerTest, ARuntimeErrorInTheLooperIsLoggedAndTheFrameGoesOn)
{
    manager->InitStart();
    // The "@" marks the chunk name as a file name, so Lua reports "Main.lua:3:" for the error on
    // the third line.
    ASSERT_TRUE(manager->GetState()->DoString("n = 0\nfunction Update() n = n + 1\nerror('boom') end\n",
                                              "@Main.lua"));
    world.Step(3);
    // The count rises before the error is raised, so 3 means Update was called again in each frame
    // after failing.
    EXPECT_EQ(Global("n"), 3);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Main.lua:3: boom"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "stack traceback"));
}

// Globals whose metatable raises for unknown names: the looper's lookup is a logged script error,
// not an unprotected one that would stop the host, and the defined functions still run.
TEST_F(LuaManagerTest, ARaisingGlobalsMetatableIsLoggedByTheLooper)
{
    manager->InitStart();
    // The metatable goes in last. __index runs only for absent names, so n and Update are still
    // read normally, while LateUpdate and FixedUpdate raise.
    ASSERT_TRUE(manager->GetState()->DoString(
        "n = 0\nfunction Update() n = n + 1 end\n"
        "setmetatable(_G, { __index = function(_, k) error('undefined global ' .. k, 2) end })"));
    world.Step(2);
    EXPECT_EQ(Global("n"), 2);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "undefined global LateUpdate"));
    // The stack holds one value after two frames of failed lookups, so errors do not pile up on
    // it.
    EXPECT_EQ(lua_gettop(manager->GetState()->L()), 1);
}

TEST_F(LuaManagerTest, SyntaxErrorInMainIsLoggedWithFileAndLine)
{
    Write("Main.lua", "x = 1\nfunction (\n");
    manager->InitStart();
    // Lua compiles the whole chunk before running it, so the valid first line does not run either.
    EXPECT_FALSE(manager->DoFile("Main"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Main.lua:2:"));
}

// require looks in the game and nowhere else: "name.lua", then the package folder's "init.lua";
// the error lists what it tried there, and the machine's own Lua folders are never searched.
TEST_F(LuaManagerTest, RequireSearchesTheGameOnlyNameThenInit)
{
    Write("plain.lua", "return 'plain'");
    Write("pkg/init.lua", "return 'pkg init'");
    Write("pkg/sub/init.lua", "return 'pkg.sub init'");
    Write("pkg/sub.lua", "return 'pkg.sub file'"); // the file wins over the folder
    manager->InitStart();
    // cjson is a native module with no script in the folder, so limiting the search must not hide
    // it.
    ASSERT_TRUE(manager->GetState()->DoString("got = table.concat({require 'plain', require 'pkg', require "
                                              "'pkg.sub', require('cjson') and 'cjson'}, ',')"));
    lua_State* L = manager->GetState()->L();
    lua_getglobal(L, "got");
    EXPECT_STREQ(lua_tostring(L, -1), "plain,pkg init,pkg.sub file,cjson");
    lua_pop(L, 1);

    // A module that exists only among the machine's own Lua libraries is not found.
    ASSERT_TRUE(manager->GetState()->DoString("ok, err = pcall(require, 'no.such.module')\n"
                                              "sys_ok = pcall(require, 're') or pcall(require, 'socket')"));
    lua_getglobal(L, "err");
    // Both tries are listed in search order, with the dots turned into slashes.
    EXPECT_EQ(std::string(lua_tostring(L, -1)),
              "module 'no.such.module' not found:\n\tno script 'lua/no/such/module.lua' in the game\n"
              "\tno script 'lua/no/such/module/init.lua' in the game");
    lua_pop(L, 1);
    lua_getglobal(L, "sys_ok");
    // The native "lpeg" and "socket.core" are built in, but "re" and "socket" are script files
    // that normally sit in a machine's Lua folders.
    EXPECT_FALSE(lua_toboolean(L, -1)) << "a system library was found";
    lua_pop(L, 1);

    // On the desktop, and only when asked, the machine's paths come after the game's.
    HostSettings::LuaSystemPaths = [] { return true; };
    // The setting is read while an interpreter is being built, so it takes a restart to apply and
    // the hook can be put back straight after.
    manager->Restart();
    HostSettings::LuaSystemPaths = [] { return false; };
    // The earlier pointer belonged to the interpreter that Restart closed.
    L = manager->GetState()->L();
    ASSERT_TRUE(manager->GetState()->DoString("sys_ok = pcall(require, 're')"));
    lua_getglobal(L, "sys_ok");
    // Passes only on a machine whose own Lua folders contain "re".
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

// `arg` holds the run's arguments and print writes to the log (so it reaches every sink).
TEST_F(LuaManagerTest, ArgHoldsTheRunsArgumentsAndPrintGoesToTheLog)
{
    Tessary::HostSettings::ScriptArguments = [] { return std::vector<std::string>{"game", "--fast", "3"}; };
    manager->Restart();
    Tessary::HostSettings::ScriptArguments = [] { return std::vector<std::string>(); };
    ASSERT_TRUE(manager->GetState()->DoString("print('args', #arg, arg[0], arg[1], arg[2], nil, true)"));
    // The length is 2 because Lua's # does not count index 0, which holds the program name. Values
    // are joined by tabs, and nil and true are written as words.
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Info, "args\t2\tgame\t--fast\t3\tnil\ttrue"));
}

TEST_F(LuaManagerTest, RestartGivesAFreshInterpreterStillLooping)
{
    Write("Main.lua", "counter = (counter or 0) + 1\nfunction Update() ticks = (ticks or 0) + 1 end\n");
    manager->InitStart();
    ASSERT_TRUE(manager->DoFile("Main"));
    ASSERT_TRUE(manager->GetState()->DoString("counter = 10"));
    lua::Function kept = manager->GetState()->GetFunction("Update");
    manager->Restart();
    // The handle is still held by C++ here, so it has to notice that its interpreter has gone.
    EXPECT_FALSE(kept.IsValid()); // references into the old interpreter go quiet
    ASSERT_TRUE(manager->DoFile("Main"));
    // Main adds 1 to whatever counter it finds: 1 means an empty set of globals, while a surviving
    // 10 would give 11.
    EXPECT_EQ(Global("counter"), 1);
    // InitStart is not called again; the looper carries on with the new interpreter and finds the
    // Update that Main has just defined.
    world.Step(2);
    EXPECT_EQ(Global("ticks"), 2);
    manager->LuaGC();
}

} // namespace
