// A world with the "GameManager" object and a started script manager, for the script host tests.
#pragma once

#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "lua/Convert.h"
#include "scripting/LuaBehaviour.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace Tessary::test
{

class ScriptHostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Managers left by an earlier test go first, and the GameManager object is created before
        // a manager is added.
        AppFacade::Reset();
        LuaBehaviour::initialize = true;
        world.Create("GameManager");
        manager = AppFacade::Instance().AddManager<LuaManager>("LuaManager");
        manager->InitStart();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the managers go while the world still
        // exists.
        LuaBehaviour::initialize = false;
        AppFacade::Reset();
    }

    // Asks the manager each time, so it stays right after a Restart.
    lua_State* L() { return manager->GetState()->L(); }
    bool Do(const std::string& code) { return manager->GetState()->DoString(code, "=test"); }
    void SetObject(const char* name, engine::Object* object)
    {
        lua::PushObject(L(), object, nullptr);
        lua_setglobal(L(), name);
    }
    std::string Str(const std::string& expr)
    {
        // A failed load or call gives "<error>". lua_tostring converts just strings and numbers,
        // so expr must wrap a boolean in tostring or the result is "<nil>". The text is copied
        // before settop drops the value.
        const int top = lua_gettop(L());
        std::string v = "<error>";
        if (manager->GetState()->Load("return " + expr, "=expr") && manager->GetState()->PCall(0, 1))
        {
            const char* s = lua_tostring(L(), -1);
            v = s ? s : "<nil>";
        }
        lua_settop(L(), top);
        return v;
    }
    double Num(const std::string& expr) { return std::stod(Str("tostring(" + expr + ")")); }

    engine::testing::TestWorld world;
    LuaManager* manager = nullptr;
};

} // namespace Tessary::test
