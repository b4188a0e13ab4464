// Small components of the bundled sample application: they move their objects and report, so a run
// of the player shows the frame loop, the clock and scene files at work without any scripts.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/ScriptComponent.h"

#include <memory>

namespace engine
{
class Material;
}

namespace Tessary
{

// Gives its object a box of the given size and colour to draw (a mesh filter and a mesh renderer
// with a material of its own).
class SampleBox : public engine::Component
{
public:
    engine::Vector3 size{1.0f};
    engine::Color color = engine::Color::White();
    ~SampleBox() override;
    void Awake() override;

private:
    std::unique_ptr<engine::Material> m_Material;
};

// Turns its object about its own up axis.
class SampleSpinner : public engine::Component
{
public:
    float degreesPerSecond = 90.0f;
    void Update() override;
};

// Moves its object around a centre point in the horizontal plane.
class SampleOrbiter : public engine::Component
{
public:
    engine::Vector3 center{0.0f};
    float radius = 2.0f;
    float period = 4.0f;
    void Update() override;

private:
    float m_Angle = 0.0f;
};

// Logs where a watched object is, once per interval of game time, from a step-wise task; asks the
// player to quit after `quitAfter` seconds when that is positive.
class SampleReporter : public engine::ScriptComponent
{
public:
    engine::Handle<engine::Transform> watched;
    float interval = 1.0f;
    float quitAfter = 0.0f;
    void Start() override;

private:
    engine::Task Report();
};

} // namespace Tessary
