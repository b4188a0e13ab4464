#include "engine/anim/ParticleSystem.h"

#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine
{

template <typename F> void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f)
{
    if (!withChildren || !GetSceneObject())
    {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : InSubtree(*GetSceneObject(), true))
        f(*ps);
}

std::vector<ParticleSystem*> ParticleSystem::InSubtree(const SceneObject& root, bool includeInactive)
{
    return root.GetComponentsInChildren<ParticleSystem>(includeInactive);
}

void ParticleSystem::Play(bool withChildren)
{
    ForSelfAndChildren(withChildren,
                       [](ParticleSystem& ps)
                       {
                           if (ps.m_Paused)
                           {
                               ps.m_Paused = false;
                               return;
                           }
                           if (ps.m_Playing)
                               return;
                           ps.m_Playing = true;
                           ps.m_Time = 0.0f;
                           ps.m_Carry = 0.0f;
                           ps.m_Delay = std::max(0.0f, ps.startDelay);
                           if (ps.m_Delay <= 0.0f)
                               ps.Emit(ps.burstCount);
                       });
}

void ParticleSystem::Pause(bool withChildren)
{
    ForSelfAndChildren(withChildren,
                       [](ParticleSystem& ps)
                       {
                           if (ps.m_Playing)
                               ps.m_Paused = true;
                       });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    ForSelfAndChildren(withChildren,
                       [behavior](ParticleSystem& ps)
                       {
                           ps.m_Playing = false;
                           ps.m_Paused = false;
                           ps.m_Time = 0.0f;
                           if (behavior == StopBehavior::StopEmittingAndClear)
                               ps.m_Lives.clear();
                       });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.m_Lives.clear(); });
}

void ParticleSystem::Emit(int count)
{
    const int room = std::max(0, maxParticles) - static_cast<int>(m_Lives.size());
    const int n = std::clamp(count, 0, room);
    m_Lives.insert(m_Lives.end(), static_cast<size_t>(n), startLifetime);
}

void ParticleSystem::SetMaxParticles(int count)
{
    maxParticles = std::max(0, count);
    if (static_cast<int>(m_Lives.size()) > maxParticles)
        m_Lives.resize(static_cast<size_t>(maxParticles));
}

ParticleSystemRenderer* ParticleSystem::renderer() const
{
    return GetSceneObject() ? GetSceneObject()->GetComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::Simulate(float deltaTime)
{
    if (m_Paused)
        return;
    const float dt = std::max(0.0f, deltaTime * simulationSpeed);
    if (dt <= 0.0f)
        return;
    for (float& life : m_Lives)
        life -= dt;
    m_Lives.erase(std::remove_if(m_Lives.begin(), m_Lives.end(), [](float l) { return l <= 0.0f; }),
                  m_Lives.end());
    if (!m_Playing)
        return;
    float step = dt;
    if (m_Delay > 0.0f)
    {
        m_Delay -= step;
        if (m_Delay > 0.0f)
            return;
        step = -m_Delay;
        m_Delay = 0.0f;
        Emit(burstCount);
    }
    float emitting = step;
    m_Time += step;
    if (m_Time >= duration)
    {
        if (loop && duration > 0.0f)
            m_Time = std::fmod(m_Time, duration);
        else
        {
            emitting -= m_Time - duration;
            m_Time = duration;
            m_Playing = false;
        }
    }
    m_Carry += std::max(0.0f, emitting) * std::max(0.0f, emissionRate);
    const int born = static_cast<int>(std::floor(m_Carry));
    m_Carry -= static_cast<float>(born);
    Emit(born);
}

void ParticleSystem::OnEnable()
{
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::Animate()
{
    Simulate(static_cast<float>(Time::delta));
}

TESSARY_REFLECT(ParticleSystem)
{
    using namespace engine::reflect;
    using P = ParticleSystem;
    Register<ParticleSystem>("ParticleSystem")
        .Base<Component>()
        .Field("duration", &P::duration)
        .Field("loop", &P::loop)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("startDelay", &P::startDelay)
        .Field("startLifetime", &P::startLifetime)
        .Field("emissionRate", &P::emissionRate)
        .Field("burstCount", &P::burstCount)
        .Property("maxParticles", &P::GetMaxParticles, &P::SetMaxParticles, Access::All)
        .Property("simulationSpeed", &P::GetSimulationSpeed, &P::SetSimulationSpeed, Access::All)
        .Property("isPlaying", &P::isPlaying)
        .Property("isPaused", &P::isPaused)
        .Property("isStopped", &P::isStopped)
        .Property("particleCount", &P::particleCount)
        .Method("Play", &P::Play)
        .Method("Pause", &P::Pause)
        .Method("Stop", &P::Stop)
        .Method("Clear", &P::Clear)
        .Method("Emit", &P::Emit)
        .Enum<P::StopBehavior>("StopBehavior",
                               {{"StopEmitting", P::StopBehavior::StopEmitting},
                                {"StopEmittingAndClear", P::StopBehavior::StopEmittingAndClear}});
}

} // namespace engine
