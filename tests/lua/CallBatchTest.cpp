#include "lua/CallBatch.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

using tessary::test::LuaFixture;

std::vector<lua::Function> Functions(LuaFixture& lua, std::initializer_list<const char*> names)
{
    std::vector<lua::Function> list;
    for (const char* name : names)
        list.push_back(lua.State().GetFunction(name));
    return list;
}

// A failing call in a batch is logged with its place and traceback and the next one still runs;
// empty, released and foreign functions do nothing; the stack is as it was once the batch closes.
TEST(CallBatch, ErrorsAreLoggedAndTheNextCallRuns)
{
    LuaFixture lua;
    LuaFixture other;
    ASSERT_TRUE(lua.Run("calls = ''\nfunction a() calls = calls .. 'a' end\n"
                        "local function inner() error('batch boom') end\nfunction bad() inner() end\n"
                        "function b() calls = calls .. 'b' end\nfunction gone() calls = calls .. 'gone' end\n"
                        "function sum(x, y) calls = calls .. 's'; return x + y, 'ok' end",
                        "@scripts/Frame.lua"));
    ASSERT_TRUE(other.Run("function a() end"));
    std::vector<lua::Function> fns = Functions(lua, {"a", "bad", "b", "gone"});
    fns[3].Release();
    {
        lua::CallBatch batch(lua.State());
        ASSERT_TRUE(batch.IsOpen());
        EXPECT_EQ(batch.Handler(), 1); // the State's own handler at the top level
        const bool expected[] = {true, false, true, false};
        for (size_t i = 0; i < fns.size(); ++i)
            EXPECT_EQ(batch.Call(fns[i]), expected[i]) << i;
        EXPECT_FALSE(batch.Call(lua::Function()));
        EXPECT_FALSE(batch.Call(other.State().GetFunction("a")));
        lua::Args args, results;
        args.Add(2);
        args.Add(3);
        EXPECT_TRUE(batch.Call(lua.State().GetFunction("sum"), args, &results));
        ASSERT_EQ(results.Count(), 2u);
        EXPECT_EQ(results[0].AsNumber(), 5);
        EXPECT_EQ(results[1].AsString(), "ok");
        batch.Close();
        EXPECT_FALSE(batch.Call(fns[0]));
    }
    EXPECT_EQ(lua.String("calls"), "abs");
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "scripts/Frame.lua:3: batch boom"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "in function 'inner'"));
    EXPECT_EQ(lua_gettop(lua.L()), 1);
}

// Inside a C function Lua called, slot 1 is that function's argument: the batch pushes the handler
// for its own calls, errors there keep their traceback, and it leaves the stack as it found it.
int RunBatchInside(lua_State* L)
{
    const int top = lua_gettop(L);
    lua::State* state = lua::State::From(L);
    bool ok[2] = {};
    {
        lua::CallBatch batch(*state);
        EXPECT_EQ(batch.Handler(), top + 1);
        ok[0] = batch.Call(state->GetFunction("bad"));
        ok[1] = batch.Call(state->GetFunction("b"));
    }
    EXPECT_EQ(lua_gettop(L), top);
    lua_pushboolean(L, !ok[0] && ok[1]);
    return 1;
}

TEST(CallBatch, InsideACFunctionItPushesAndRemovesItsHandler)
{
    LuaFixture lua;
    ASSERT_TRUE(lua.Run("calls = ''\nfunction bad() error('inner boom') end\n"
                        "function b() calls = calls .. 'b' end",
                        "@scripts/Inner.lua"));
    lua_pushcfunction(lua.L(), RunBatchInside);
    lua_setglobal(lua.L(), "runBatch");
    EXPECT_TRUE(lua.Bool("runBatch(print, 'an argument')"));
    EXPECT_EQ(lua.String("calls"), "b");
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "scripts/Inner.lua:2: inner boom"));
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "stack traceback"));
}

// A frame batch publishes its handler for the frame's callbacks and gives the outer one back.
TEST(CallBatch, AFrameBatchSharesItsHandlerUntilItCloses)
{
    LuaFixture lua;
    const lua::StateCore& core = *lua.State().Core();
    EXPECT_EQ(lua::FrameHandler(core), 0);
    {
        lua::CallBatch frame(lua.State(), lua::CallBatch::Scope::Frame);
        EXPECT_EQ(lua::FrameHandler(core), 1);
        lua_settop(lua.L(), 0); // a level without the State's handler at slot 1
        {
            lua::CallBatch inner(lua.State(), lua::CallBatch::Scope::Frame);
            EXPECT_EQ(lua::FrameHandler(core), 1);
            EXPECT_EQ(lua_gettop(lua.L()), 1);
        }
        EXPECT_EQ(lua_gettop(lua.L()), 0);
        lua.State().PushTraceback();
        EXPECT_EQ(lua::FrameHandler(core), 1);
        lua::CallBatch local(lua.State());
        EXPECT_EQ(lua::FrameHandler(core), 1);
    }
    EXPECT_EQ(lua::FrameHandler(core), 0);
}

TEST(CallBatch, OutlivingItsStateDoesNothing)
{
    std::optional<LuaFixture> lua(std::in_place);
    ASSERT_TRUE(lua->Run("function f() end"));
    lua::Function f = lua->State().GetFunction("f");
    lua::CallBatch batch(lua->State());
    EXPECT_TRUE(batch.Call(f));
    lua.reset();
    EXPECT_FALSE(batch.IsOpen());
    EXPECT_FALSE(batch.Call(f));
    EXPECT_FALSE(batch.CallWithSelf(0, 0));
    batch.Close();
    lua::CallBatch none(std::shared_ptr<lua::StateCore>{});
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Call(f));
}

} // namespace
