// A particle emitter: particles are born at the emission rate (plus a burst at the start) up to the
// maximum count, leave the emitter inside a cone along its +z axis, move with their velocity under
// gravity, change colour and size over their life and die after their lifetime, all scaled by the
// simulation speed. Play, pause and stop act on the system and, by default, on the systems below it.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine
{

class ParticleRenderer;
class SceneObject;

class ParticleSystem : public Component
{
public:
    enum class SimulationSpace
    {
        Local, // particles move with the emitter
        World, // particles stay where they were born
    };
    enum class StopBehavior
    {
        StopEmitting,         // living particles die out by their lifetime
        StopEmittingAndClear, // living particles go at once
    };

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float emissionRate = 10.0f; // particles per second of simulated time
    int burstCount = 0;         // particles born when playback starts
    int maxParticles = 1000;
    float simulationSpeed = 1.0f;
    float startSpeed = 5.0f; // metres per second along the emission direction
    float startSize = 1.0f;  // edge of a particle's quad, metres
    Color startColor = Color::White();
    // Colour and size at the end of a particle's life, as factors of its start values; both change
    // linearly over the life.
    Color endColor = Color::White();
    float endSize = 1.0f;
    float gravityModifier = 0.0f; // times 9.81 m/s² downwards
    float shapeAngle = 25.0f;     // half-angle of the emission cone, degrees
    float shapeRadius = 0.0f;     // radius of the disc particles start on
    SimulationSpace simulationSpace = SimulationSpace::Local;

    struct Particle
    {
        Vector3 position; // in the simulation space
        Vector3 velocity;
        float remaining = 0.0f; // seconds of life left
        float lifetime = 0.0f;
        // 0 at birth, 1 at death.
        float Age() const { return lifetime > 0.0f ? 1.0f - remaining / lifetime : 1.0f; }
    };

    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Adds particles now, up to the maximum count.
    void Emit(int count);

    bool isPlaying() const { return m_Playing && !m_Paused; }
    bool isPaused() const { return m_Paused; }
    bool isStopped() const { return !m_Playing && !m_Paused && m_Particles.empty(); }
    bool isEmitting() const { return m_Playing && !m_Paused; }
    int particleCount() const { return static_cast<int>(m_Particles.size()); }
    const std::vector<Particle>& particles() const { return m_Particles; }
    // A particle's current colour, size and world position.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    Vector3 WorldPositionOf(const Particle& p) const;
    float time() const { return m_Time; }

    // Content and scripts may ask for at most this many particles in one system, alive or in one
    // burst: past it a template or scene is refused at load and a script gets an error, rather than
    // a burst of 2^31 particles taking the machine's memory.
    static constexpr int MAX_PARTICLES = 100000;
    int GetMaxParticles() const { return maxParticles; }
    // Below 0 is 0; past MAX_PARTICLES throws engine::Error.
    void SetMaxParticles(int count);
    int GetBurstCount() const { return burstCount; }
    void SetBurstCount(int count);
    float GetSimulationSpeed() const { return simulationSpeed; }
    void SetSimulationSpeed(float speed) { simulationSpeed = speed; }

    // The renderer on the same object, or null.
    ParticleRenderer* renderer() const;
    // The systems of `root` and everything below it (root's first, depth first).
    static std::vector<ParticleSystem*> InSubtree(const SceneObject& root, bool includeInactive = false);

    // Advances the simulation by `deltaTime` seconds (before the simulation speed).
    void Simulate(float deltaTime);

    void OnEnable() override;
    void Animate() override;

private:
    template <typename F> void ForSelfAndChildren(bool withChildren, F&& f);

    std::vector<Particle> m_Particles;
    float m_Time = 0.0f;
    float m_Delay = 0.0f;
    float m_Carry = 0.0f; // fraction of a particle owed to the next step
    bool m_Playing = false;
    bool m_Paused = false;
};

} // namespace engine
