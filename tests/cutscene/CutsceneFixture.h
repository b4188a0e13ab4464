// A world with a started script manager whose global sendMsg records every message it receives, as
// "arg1|arg2" texts in the order they arrived.
#pragma once

#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace game::test
{

class CutsceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The facade is one shared instance, so it is emptied here and again in TearDown to keep
        // one test's managers out of the next.
        Tessary::AppFacade::Reset();
        world.Create("GameManager");
        manager = Tessary::AppFacade::Instance().AddManager<Tessary::LuaManager>("LuaManager");
        manager->InitStart();
        // A message is recorded before onMessage runs, so messages a hook causes land after the
        // one that triggered them. onMessage is looked up on each call, which lets a test define
        // it later.
        ASSERT_TRUE(Do(R"(
            received = {}
            function sendMsg(...)
                received[#received + 1] = table.concat({...}, "|")
                if onMessage then onMessage(...) end
            end)"));
    }
    void TearDown() override { Tessary::AppFacade::Reset(); }

    bool Do(const std::string& code) { return manager->GetState()->DoString(code, "=test"); }
    std::vector<std::string> Received()
    {
        lua_State* L = manager->GetState()->L();
        std::vector<std::string> out;
        lua_getglobal(L, "received");
        for (int i = 1; i <= int(lua_objlen(L, -1)); ++i)
        {
            // Each text is pushed above the table and popped again, so index -1 is the table
            // whenever the loop condition reads it.
            lua_rawgeti(L, -1, i);
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }

    engine::testing::TestWorld world;
    Tessary::LuaManager* manager = nullptr;
};

} // namespace game::test
