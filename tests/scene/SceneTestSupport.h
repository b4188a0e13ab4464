// A world and an interpreter with every registered class, for the scene-object tests: objects are
// made in C++ and reached from Lua as globals.
#pragma once

#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test
{

class SceneFixture
{
public:
    explicit SceneFixture(bool fastPath = true, engine::WorldSettings settings = {})
        : world(settings), lua(lua::BindOptions{fastPath})
    {
    }

    template <typename T> T* Make(const std::string& name, engine::Transform* parent = nullptr)
    {
        return world.Create(name, parent)->AddComponent<T>();
    }
    template <typename T> void Set(const char* global, T* object) { lua.SetObject(global, object); }
    bool Run(const std::string& code) { return lua.Run(code); }
    double Num(const std::string& expr) { return lua.Number(expr); }
    std::string Str(const std::string& expr) { return lua.String("tostring(" + expr + ")"); }
    // The error a chunk raises ("" when it ran).
    std::string Error(const std::string& code) { return lua.Error(code); }
    engine::CaptureLogSink& Log() { return world.log(); }

    engine::testing::TestWorld world;
    tessary::test::LuaFixture lua;
};

} // namespace game::test
