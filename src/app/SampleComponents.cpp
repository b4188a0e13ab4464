/*
 * Drives four small components through the engine's callbacks. One builds a mesh and a material
 * when it awakes, two change their object's transform in Update from the frame's delta, and one
 * runs a coroutine that logs a pose and can end the run. The registration at the end ties each
 * class and its public fields to the names the reflection registry knows.
 */
#include "app/SampleComponents.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

#include <cmath>

namespace Tessary
{

// Defined here, where Material is a complete type: the header merely declares it, and unique_ptr
// needs the full type to delete it.
SampleBox::~SampleBox() = default;

void SampleBox::Awake()
{
    auto* filter = GetSceneObject()->GetComponent<engine::MeshFilter>();
    if (!filter)
        filter = GetSceneObject()->AddComponent<engine::MeshFilter>();
    filter->SetOwnedMesh(engine::Mesh::CreateBox(size));
    auto* renderer = GetSceneObject()->GetComponent<engine::MeshRenderer>();
    if (!renderer)
        renderer = GetSceneObject()->AddComponent<engine::MeshRenderer>();
    // The renderer gets a plain pointer while this component keeps ownership, so the material must
    // not be replaced or freed while the renderer still uses it.
    m_Material = std::make_unique<engine::Material>();
    m_Material->SetColorMain(color);
    renderer->SetSharedMaterial(m_Material.get());
}

void SampleSpinner::Update()
{
    GetTransform()->Rotate(engine::Vector3(0, 1, 0), degreesPerSecond * engine::Time::delta);
}

void SampleOrbiter::Update()
{
    // A zero or negative period leaves the object where it is, and the division below never sees a
    // zero.
    if (period <= 0.0f)
        return;
    // Wrapping keeps the float small and so precise: with period 4 and delta 0.5 a step is 45
    // degrees, and 350 goes to 35 instead of 395.
    m_Angle = engine::Math::Repeat(m_Angle + 360.0f * engine::Time::delta / period, 360.0f);
    float radians = m_Angle * engine::Math::DEG2RAD;
    GetTransform()->SetPosition(center +
                                engine::Vector3(std::sin(radians), 0.0f, std::cos(radians)) * radius);
}

void SampleReporter::Start()
{
    StartTask(Report());
}

engine::Task SampleReporter::Report()
{
    for (;;)
    {
        co_await engine::Seconds{interval > 0.0f ? interval : 1.0f};
        if (engine::Transform* t = watched.Get())
        {
            engine::Vector3 p = t->GetPosition();
            engine::Vector3 e = t->GetEulerAngles();
            engine::Log::Info("Sample: {} at ({:.2f}, {:.2f}, {:.2f}) facing {:.1f} deg, frame {}",
                              t->GetSceneObject()->GetName(), p.x, p.y, p.z, e.y, engine::Time::frame);
        }
        // The limit is tested once per wait, so with interval 2 and quitAfter 3 the quit comes at
        // about 4 s. A watched object that is gone stops the log lines but not this test.
        if (quitAfter > 0.0f && engine::Time::time >= quitAfter - 1e-6)
        {
            engine::Log::Info("Sample: done after {:.1f} s", engine::Time::time);
            GetWorld()->RequestQuit(0);
            co_return;
        }
    }
}

TESSARY_REFLECT(SampleComponents)
{
    using namespace engine::reflect;
    Register<SampleBox>("SampleBox")
        .Base<engine::Component>()
        .Doc("Sample: a box of a size and colour for the cameras to draw.")
        .Field("size", &SampleBox::size)
        .Field("color", &SampleBox::color);
    Register<SampleSpinner>("SampleSpinner")
        .Base<engine::Component>()
        .Doc("Sample: turns its object about its up axis.")
        .Field("degreesPerSecond", &SampleSpinner::degreesPerSecond);
    Register<SampleOrbiter>("SampleOrbiter")
        .Base<engine::Component>()
        .Doc("Sample: moves its object around a centre point.")
        .Field("center", &SampleOrbiter::center)
        .Field("radius", &SampleOrbiter::radius)
        .Field("period", &SampleOrbiter::period);
    Register<SampleReporter>("SampleReporter")
        .Base<engine::Component>()
        .Doc("Sample: logs a watched object's pose at an interval and may end the run.")
        .Field("watched", &SampleReporter::watched)
        .Field("interval", &SampleReporter::interval)
        .Field("quitAfter", &SampleReporter::quitAfter);
}

} // namespace Tessary
