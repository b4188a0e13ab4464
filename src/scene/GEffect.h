// A particle effect (several particle systems and, optionally, animated parts) played, paused,
// sped up and thinned out as one thing, with a life time after which it finishes and tells the
// scripts through onFinish.
#pragma once

#include "scene/GBehaviour.h"

#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/scene/Handle.h"

#include <vector>

namespace game
{

class GEffect : public GBehaviour
{
public:
    GEffect();
    ~GEffect() override;

    // Scene data: whether SetPercent may scale the particle limits (their template counts are
    // recorded in the creation step only when set).
    bool ctrlMaxPsCount = false;
    // Scene data: whether the simulation speed also drives animated parts.
    bool includeAnim = false;
    lua::Function onFinish = lua::GEmptyLuaFunction::Instance;
    // When attached to an animated object, also take its root's rotation.
    bool updateRotate = true;
    // True: the effect runs its own life time; false: its owner or the scripts end it.
    bool autoClear = true;

    void SetLifeTime(float time);
    void Play();
    void Stop();
    // Particles freeze in place.
    void Pause();
    void Resume();
    void Finish();
    bool IsFinish() const { return m_LifeTime == PAUSE_TIME; }
    void SetSimulateSpeed(float speed);
    void SetPercent(float p);
    void SetSortingOrder(int order);
    void Dispose() override;

    // The particle systems found in the creation step that still exist (tests, tools).
    int ParticleSystemCount() const;

    // Creation step: collects the particle systems (and animated parts), then calls onAwake.
    void Awake() override;
    // Per-frame step: only while self-ending and the battle runs: onUpdate, then the life time.
    void Update() override;

private:
    static constexpr float PAUSE_TIME = -100.0f;

    std::vector<engine::Handle<engine::ParticleSystem>> m_Ps;
    std::vector<int> m_Counts;
    std::vector<engine::Handle<engine::AnimationStateMachine>> m_Animators;
    std::vector<engine::Handle<engine::ClipAnimation>> m_Animations;
    float m_LifeTime = PAUSE_TIME;
};

} // namespace game
