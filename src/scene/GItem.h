// A pickup: after a short random hover it flies to a role, speeding up and shrinking as it
// arrives, and tells the scripts when the flight is over. It does not dispose of itself.
#pragma once

#include "scene/GBehaviour.h"

#include "engine/scene/Handle.h"
#include "lua/Function.h"

namespace game
{

class GRole;

class GItem : public GBehaviour
{
public:
    // Top flight speed, units per second.
    float maxSpeed = 8.0f;

    void Init(const lua::Function& onFinish);
    void StartFly(GRole* role);
    void Dispose() override;

    bool IsFlying() const { return m_Start; }
    float HoverTime() const { return m_StartTime; }
    float CurrentSpeed() const { return m_CurSpeed; }

    // Creation step: nothing, not even onAwake.
    void Awake() override {}
    // Per-frame step: the flight only; onUpdate is not called.
    void Update() override;

private:
    void Stop();

    engine::Handle<GRole> m_Role;
    lua::Function m_OnFinish;
    bool m_Start = false;
    float m_StartTime = 0.0f;
    float m_CurTime = 0.0f;
    float m_CurSpeed = 0.0f;
};

} // namespace game
