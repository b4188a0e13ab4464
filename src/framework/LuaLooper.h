// Calls the scripts' global per-frame functions for the started script manager: FixedUpdate(fixedDelta)
// once per fixed step, Update(delta, unscaledDelta) after the components' updates and tasks, and
// LateUpdate() after the components' LateUpdate. Missing functions are skipped.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"

namespace engine
{
class World;
}

namespace Tessary
{

class LuaManager;

class LuaLooper : public engine::WorldSystem
{
public:
    explicit LuaLooper(engine::World&) {}

    void Attach(LuaManager* manager);
    void Detach(LuaManager* manager);
    LuaManager* Attached() const { return m_Manager.Get(); }

    void FixedStep() override;
    void Animate() override;
    void Render() override;

private:
    engine::Handle<LuaManager> m_Manager;
};

} // namespace Tessary
