/*
 * Emits, moves and retires particles in one vector, m_Particles. Animate passes the frame time to
 * Simulate, which ages and moves the living, removes the expired, and then, while the system
 * plays, works out how many are born and hands that number to Emit. Play, Pause and Stop only
 * change the flags and clocks Simulate reads, apart from a start's burst and a clearing stop.
 * Positions are stored in the emitter's space or the world's, depending on simulationSpace, so
 * readers should go through WorldPositionOf.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/Error.h"

#include "engine/anim/ParticleRenderer.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Without a scene object there is no subtree to search, so the call falls back to this system
// alone. The search includes inactive objects.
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
                           // Resuming keeps time, carry and remaining delay as they were, so no
                           // second burst is emitted.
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
                           // With a delay the burst waits for Simulate to count it down; without
                           // one it is emitted right here.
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
                           // Only a playing system can be paused; otherwise a later Play would
                           // take the resume path and never start it.
                           if (ps.m_Playing)
                               ps.m_Paused = true;
                       });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    ForSelfAndChildren(withChildren,
                       [behavior](ParticleSystem& ps)
                       {
                           // Particles already alive keep moving and ageing after a plain stop,
                           // since Simulate handles them before it looks at m_Playing. Carry and
                           // delay are left, as the next Play resets them.
                           ps.m_Playing = false;
                           ps.m_Paused = false;
                           ps.m_Time = 0.0f;
                           if (behavior == StopBehavior::StopEmittingAndClear)
                               ps.m_Particles.clear();
                       });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.m_Particles.clear(); });
}

void ParticleSystem::Emit(int count)
{
    // With maxParticles at 100 and 90 alive, Emit(25) makes 10. SetMaxParticles trims the vector
    // when the limit drops, which keeps room from going negative; std::clamp needs its upper bound
    // to be no less than the lower.
    const int room = std::max(0, maxParticles) - static_cast<int>(m_Particles.size());
    const int n = std::clamp(count, 0, room);
    if (n <= 0)
        return;
    // Born in the emitter's frame; a world-space system keeps them where the emitter was.
    const Transform* t = GetTransform();
    const bool world = simulationSpace == SimulationSpace::World && t;
    // The angle is measured from the axis to the side of the cone, so 180 degrees covers the whole
    // sphere.
    const float cone = std::clamp(shapeAngle, 0.0f, 180.0f) * Math::DEG2RAD;
    for (int i = 0; i < n; ++i)
    {
        // A direction inside the cone around +z, uniform over the cap's area.
        const float cosA = 1.0f - Random::Value() * (1.0f - std::cos(cone));
        // Rounding can push the difference slightly below zero, and the square root would then be
        // NaN.
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        const float turn = Random::Range(0.0f, 2.0f * Math::PI);
        const Vector3 dir(sinA * std::cos(turn), sinA * std::sin(turn), cosA);
        const Vector2 disc = Random::InsideUnitCircle() * std::max(0.0f, shapeRadius);
        Particle p;
        // Births are spread over a flat disc across the emitter's z axis; a radius of zero or less
        // puts them all at its origin.
        p.position = Vector3(disc.x, disc.y, 0.0f);
        p.velocity = dir * startSpeed;
        if (world)
        {
            p.position = t->TransformPoint(p.position);
            p.velocity = t->TransformDirection(p.velocity);
        }
        p.lifetime = p.remaining = startLifetime;
        m_Particles.push_back(p);
    }
}

namespace
{
// Only the upper limit throws. Negative counts pass and become 0 in the setters, which call this
// before storing, so a refused value changes nothing.
void CheckParticleCount(const char* field, int count, const std::string& where)
{
    if (count > ParticleSystem::MAX_PARTICLES)
        throw Error("ParticleSystem.{}: {} is past the limit of {} particles: {}", field, count,
                    ParticleSystem::MAX_PARTICLES, where);
}
} // namespace

void ParticleSystem::SetBurstCount(int count)
{
    CheckParticleCount("burstCount", count, GetObjectName());
    burstCount = std::max(0, count);
}

void ParticleSystem::SetMaxParticles(int count)
{
    CheckParticleCount("maxParticles", count, GetObjectName());
    maxParticles = std::max(0, count);
    // Emit appends and the removal in Simulate keeps order, so cutting the tail drops the youngest
    // particles.
    if (static_cast<int>(m_Particles.size()) > maxParticles)
        m_Particles.resize(static_cast<size_t>(maxParticles));
}

// endColor is a factor on startColor, not the final colour. A start alpha of 0.8 with an end alpha
// of 0.5 gives 0.8 * 0.75 = 0.6 at age 0.5.
Color ParticleSystem::ColorOf(const Particle& p) const
{
    const float age = std::clamp(p.Age(), 0.0f, 1.0f);
    const Color factor(Math::Lerp(1.0f, endColor.r, age), Math::Lerp(1.0f, endColor.g, age),
                       Math::Lerp(1.0f, endColor.b, age), Math::Lerp(1.0f, endColor.a, age));
    return Color(startColor.r * factor.r, startColor.g * factor.g, startColor.b * factor.b,
                 startColor.a * factor.a);
}

// endSize is likewise a factor: startSize 2 and endSize 0 give 1.5 at age 0.25.
float ParticleSystem::SizeOf(const Particle& p) const
{
    return startSize * Math::Lerp(1.0f, endSize, std::clamp(p.Age(), 0.0f, 1.0f));
}

Vector3 ParticleSystem::WorldPositionOf(const Particle& p) const
{
    const Transform* t = GetTransform();
    if (simulationSpace == SimulationSpace::World || !t)
        return p.position;
    return t->TransformPoint(p.position);
}

ParticleRenderer* ParticleSystem::renderer() const
{
    return GetSceneObject() ? GetSceneObject()->GetComponent<ParticleRenderer>() : nullptr;
}

void ParticleSystem::Simulate(float deltaTime)
{
    if (m_Paused)
        return;
    // A negative or zero speed freezes the system rather than running it backwards.
    const float dt = std::max(0.0f, deltaTime * simulationSpeed);
    if (dt <= 0.0f)
        return;
    // World space has y up; a local-space particle falls along the emitter's own down direction
    // as seen from the world.
    Vector3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    if (simulationSpace == SimulationSpace::Local)
        if (const Transform* t = GetTransform())
            gravity = t->InverseTransformDirection(gravity);
    // Velocity is updated before position, so the new speed already counts in this step. Falling
    // from rest with dt 0.1 gives a speed of 0.981 and a drop of 0.0981.
    for (Particle& p : m_Particles)
    {
        p.remaining -= dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before anything is emitted, so their places under maxParticles can be
    // refilled in the same step. Those born below aren't moved until the next step.
    std::erase_if(m_Particles, [](const Particle& p) { return p.remaining <= 0.0f; });
    if (!m_Playing)
        return;
    float step = dt;
    if (m_Delay > 0.0f)
    {
        m_Delay -= step;
        if (m_Delay > 0.0f)
            return;
        // What is left of the step after the delay counts as playing time: a delay of 0.1 and a
        // step of 0.25 leave 0.15 for emission.
        step = -m_Delay;
        m_Delay = 0.0f;
        Emit(burstCount);
    }
    float emitting = step;
    m_Time += step;
    if (m_Time >= duration)
    {
        // With duration 5, a step of 0.3 from 4.9 wraps to 0.2 and the whole step emits; the burst
        // isn't repeated. The duration test keeps fmod from dividing by zero, so a looping system
        // with no duration ends as a non-looping one does.
        if (loop && duration > 0.0f)
            m_Time = std::fmod(m_Time, duration);
        else
        {
            // Only the time before the end emits: in the same case 0.3 - 0.2 = 0.1. The system
            // stops here, but that last share is still emitted below.
            emitting -= m_Time - duration;
            m_Time = duration;
            m_Playing = false;
        }
    }
    // The fraction of a particle is carried between steps, so low rates work at any frame rate. A
    // rate of 10 over 0.25 seconds adds 2.5: two are born and 0.5 waits. The time is held at zero
    // or above because a duration shortened during play can make it negative.
    m_Carry += std::max(0.0f, emitting) * std::max(0.0f, emissionRate);
    // A rate of billions (or an infinite one) fills the system, never more: the count must fit an int.
    const float most = static_cast<float>(std::max(0, maxParticles));
    // Written as a negation so that NaN, such as an infinite rate times zero time, is caught too
    // and never reaches the cast to int.
    if (!(m_Carry < most))
    {
        m_Carry = 0.0f;
        Emit(maxParticles);
        return;
    }
    const int born = static_cast<int>(std::floor(m_Carry));
    m_Carry -= static_cast<float>(born);
    Emit(born);
}

void ParticleSystem::OnEnable()
{
    // Starts this system alone; others below it have their own playOnAwake. It also resumes a
    // paused system.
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
    // burstCount and maxParticles are registered with their setters, so values set through
    // reflection get the same limit check and trimming as those set from code.
    Register<ParticleSystem>("ParticleSystem")
        .Base<Component>()
        .Field("duration", &P::duration)
        .Field("loop", &P::loop)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("startDelay", &P::startDelay)
        .Field("startLifetime", &P::startLifetime)
        .Field("emissionRate", &P::emissionRate)
        .Property("burstCount", &P::GetBurstCount, &P::SetBurstCount, Access::All)
        .SceneMax(ParticleSystem::MAX_PARTICLES)
        .Field("startSpeed", &P::startSpeed)
        .Field("startSize", &P::startSize)
        .Field("startColor", &P::startColor)
        .Field("endColor", &P::endColor)
        .Field("endSize", &P::endSize)
        .Field("gravityModifier", &P::gravityModifier)
        .Field("shapeAngle", &P::shapeAngle)
        .Field("shapeRadius", &P::shapeRadius)
        .Field("simulationSpace", &P::simulationSpace)
        .Property("maxParticles", &P::GetMaxParticles, &P::SetMaxParticles, Access::All)
        .SceneMax(ParticleSystem::MAX_PARTICLES)
        .Property("simulationSpeed", &P::GetSimulationSpeed, &P::SetSimulationSpeed, Access::All)
        .Property("isPlaying", &P::isPlaying)
        .Property("isPaused", &P::isPaused)
        .Property("isStopped", &P::isStopped)
        .Property("particleCount", &P::particleCount)
        .Method("Play", &P::Play, {"withChildren"})
        .Method("Pause", &P::Pause, {"withChildren"})
        .Method("Stop", &P::Stop, {"withChildren", "behavior"})
        .Method("Clear", &P::Clear, {"withChildren"})
        .Method("Emit", &P::Emit, {"count"})
        .Enum<P::SimulationSpace>(
            "SimulationSpace", {{"Local", P::SimulationSpace::Local}, {"World", P::SimulationSpace::World}})
        .Enum<P::StopBehavior>("StopBehavior",
                               {{"StopEmitting", P::StopBehavior::StopEmitting},
                                {"StopEmittingAndClear", P::StopBehavior::StopEmittingAndClear}});
}

} // namespace engine
