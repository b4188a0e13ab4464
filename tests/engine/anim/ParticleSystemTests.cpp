#include "engine/anim/ParticleRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine
{
namespace
{

// Gives ten particles a second that live for one second, which the counts in the tests build on.
ParticleSystem* MakeSystem(testing::TestWorld& w, const char* name, Transform* parent = nullptr)
{
    SceneObject* o = w.Create(name, parent);
    // The object stays inactive while the fields are set, so playOnAwake is already false when it
    // becomes active and the system does not start by itself.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->emissionRate = 10;
    ps->startLifetime = 1;
    ps->duration = 5;
    ps->playOnAwake = false;
    o->SetActive(true);
    return ps;
}

TEST(ParticleSystem, CountFollowsEmissionLifetimeAndTheLimit)
{
    testing::TestWorld w;
    ParticleSystem* ps = MakeSystem(w, "Fx");
    EXPECT_TRUE(ps->isStopped());
    ps->Play(false);
    ps->Simulate(0.5f);
    // Ten a second for half a second makes 5.
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(1.0f); // the first half second's particles have died
    EXPECT_EQ(ps->particleCount(), 10);
    // Lowering the limit removes living particles at once, from 10 down to 4, without waiting for
    // the next simulation step.
    ps->SetMaxParticles(4);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Simulate(0.5f);
    EXPECT_LE(ps->particleCount(), 4);

    ps->SetMaxParticles(100);
    ps->simulationSpeed = 2.0f;
    // Clearing matters here: particles left from the first run would be added to the 5 expected
    // below.
    ps->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    ps->Play(false);
    ps->Simulate(0.25f); // half a second of simulated time
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST(ParticleSystem, PauseFreezesStopLetsThemDieAndChildrenFollow)
{
    testing::TestWorld w;
    ParticleSystem* root = MakeSystem(w, "Root");
    ParticleSystem* child = MakeSystem(w, "Child", root->GetTransform());
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    root->Simulate(0.5f);
    root->Pause();
    EXPECT_TRUE(child->isPaused());
    EXPECT_FALSE(root->isPlaying());
    const int frozen = root->particleCount();
    root->Simulate(3.0f);
    EXPECT_EQ(root->particleCount(), frozen);
    // The child resumes as well, which is why it is still playing after the root alone is stopped
    // below.
    root->Play(); // resumes
    EXPECT_TRUE(root->isPlaying());

    root->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(root->isPlaying());
    root->Simulate(0.5f);
    EXPECT_GT(root->particleCount(), 0); // stopped emitting, still alive
    // The youngest particle was already half a second old, so another second takes it past its
    // lifetime. Only with the last one gone does the system count as stopped.
    root->Simulate(1.0f);
    EXPECT_TRUE(root->isStopped());

    // A system that does not loop ends by itself; the world's steps drive it.
    child->loop = false;
    child->duration = 0.2f;
    child->Stop(false);
    child->Play(false);
    // Emission ends after 0.2 s but its particles live for a second, so isPlaying turns false
    // without waiting for them to die.
    w.StepSeconds(0.5);
    EXPECT_FALSE(child->isPlaying());
    // The count includes the starting object itself: root and child.
    EXPECT_EQ(ParticleSystem::InSubtree(*root->GetSceneObject()).size(), 2u);
}

TEST(ParticleSystem, RendererSortingOrderAndBounds)
{
    testing::TestWorld w;
    ParticleSystem* ps = MakeSystem(w, "Fx");
    EXPECT_EQ(ps->renderer(), nullptr);
    auto* r = ps->GetSceneObject()->AddComponent<ParticleRenderer>();
    r->sortingOrder = 7;
    EXPECT_EQ(ps->renderer()->sortingOrder, 7);
    EXPECT_EQ(r->bounds().extents, Vector3(0.0f));
    ps->burstCount = 3;
    ps->Play(false);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_GT(r->bounds().extents.x, 0.0f);
}

TEST(ParticleSystem, ParticlesMoveInTheConeFallAndChangeOverTheirLife)
{
    testing::TestWorld w;
    ParticleSystem* ps = MakeSystem(w, "Fx");
    ps->GetTransform()->SetPosition({0, 0, 10});
    ps->startSpeed = 2.0f;
    ps->shapeAngle = 10.0f;
    ps->startLifetime = 2.0f;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->endColor = Color(1, 0.5f, 1, 0); // fades out, greens down by half
    ps->startSize = 0.5f;
    ps->endSize = 3.0f;
    ps->burstCount = 20;
    ps->emissionRate = 0;
    ps->Play(false);
    ASSERT_EQ(ps->particleCount(), 20);
    ps->Simulate(1.0f);
    for (const ParticleSystem::Particle& p : ps->particles())
    {
        // Two metres along +z within ten degrees, measured from the emitter.
        EXPECT_NEAR(Vec3::Magnitude(p.position), 2.0f, 1e-3f);
        EXPECT_LE(Vec3::Angle(p.position, {0, 0, 1}), 10.01f);
        EXPECT_NEAR(ps->WorldPositionOf(p).z, 10.0f + p.position.z, 1e-4f);
        EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-4f);
        // After one of two seconds the particle is at half its life. The end colour and end size
        // are factors on the start values, reached gradually from 1: green is 0.5 * 0.75 = 0.375
        // and size is 0.5 * 2 = 1.
        EXPECT_NEAR(ps->ColorOf(p).g, 0.5f * 0.75f, 1e-4f);
        EXPECT_NEAR(ps->SizeOf(p), 0.5f * 2.0f, 1e-4f);
    }

    // Pausing freezes them where they are; gravity pulls a world-space system's particles down
    // while the emitter moving away leaves them behind.
    const Vector3 before = ps->particles().front().position;
    ps->Pause(false);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particles().front().position, before);

    ParticleSystem* drop = MakeSystem(w, "Drop");
    drop->simulationSpace = ParticleSystem::SimulationSpace::World;
    drop->gravityModifier = 1.0f;
    drop->startSpeed = 0.0f;
    drop->burstCount = 1;
    drop->emissionRate = 0;
    drop->startLifetime = 5;
    drop->Play(false);
    // The emitter moves only after the burst has been placed at the origin, so x staying 0 proves
    // that the particle does not follow it.
    drop->GetTransform()->SetPosition({5, 0, 0});
    drop->Simulate(1.0f);
    const Vector3 fallen = drop->WorldPositionOf(drop->particles().front());
    EXPECT_NEAR(fallen.x, 0.0f, 1e-4f);
    EXPECT_LT(fallen.y, -9.0f);
}

// The renderer draws each particle as a quad facing the camera, in the particle's colour.
TEST(ParticleSystem, RendererDrawsCameraFacingQuadsInTheParticleColour)
{
    testing::TestWorld w;
    Screen::SetResolution(64, 48);
    SceneObject* eye = w.Create("Camera");
    auto* camera = eye->AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 0, 1);
    eye->GetTransform()->SetEulerAngles({0, 30, 0}); // looking a little to the right

    ParticleSystem* ps = MakeSystem(w, "Fx");
    ps->GetTransform()->SetPosition(eye->GetTransform()->GetRotation() * Vector3(0, 0, 8));
    ps->GetTransform()->SetEulerAngles({-90, 0, 0}); // emits upwards
    ps->startSpeed = 0.0f;
    ps->startSize = 2.0f;
    ps->startColor = Color(0, 1, 0, 1);
    ps->burstCount = 1;
    ps->emissionRate = 0;
    auto* r = ps->GetSceneObject()->AddComponent<ParticleRenderer>();

    RenderTexture image;
    camera->Render(image);
    EXPECT_EQ(image.GetPixel32(32, 24), (Color32{0, 0, 0, 255})); // nothing alive yet
    ps->Play(false);
    camera->Render(image);
    EXPECT_EQ(image.GetPixel32(32, 24), (Color32{0, 255, 0, 255}));

    // One quad, square to the camera's forward axis, with the particle's colour at every corner.
    const Mesh* quad = r->DrawMesh();
    ASSERT_EQ(quad->vertexCount(), 4);
    const Matrix4x4& toWorld = ps->GetTransform()->LocalToWorldMatrix();
    const Vector3 forward = eye->GetTransform()->Forward();
    const Vector3 a = Mat4::MultiplyPoint3x4(toWorld, quad->vertices[0]);
    const Vector3 b = Mat4::MultiplyPoint3x4(toWorld, quad->vertices[1]);
    const Vector3 c = Mat4::MultiplyPoint3x4(toWorld, quad->vertices[3]);
    EXPECT_NEAR(Vec3::Dot(b - a, forward), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Dot(c - a, forward), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(a, b), 2.0f, 1e-4f);
    for (const Color& colour : quad->colors)
        EXPECT_EQ(colour, Color(0, 1, 0, 1));
    EXPECT_TRUE(r->bounds().Contains(ps->GetTransform()->GetPosition()));

    // Once the particle dies the quad goes.
    ps->Simulate(10.0f);
    camera->Render(image);
    EXPECT_EQ(image.GetPixel32(32, 24), (Color32{0, 0, 0, 255}));
    Screen::ResetResolution();
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{
// A burst of 2^31 from content took 14 GB before the kernel ended the run.
TEST(ParticleSystem, CountsPastTheLimitAreRefusedAndEveryEmissionStaysWithinTheMaximum)
{
    testing::TestWorld w;
    ParticleSystem* ps = MakeSystem(w, "Fx");
    for (int count : {ParticleSystem::MAX_PARTICLES + 1, 2147483647})
    {
        EXPECT_THROW(ps->SetBurstCount(count), Error) << count;
        EXPECT_THROW(ps->SetMaxParticles(count), Error) << count;
    }
    EXPECT_EQ(ps->GetBurstCount(), 0);
    EXPECT_EQ(ps->GetMaxParticles(), 1000);

    ps->SetBurstCount(ParticleSystem::MAX_PARTICLES);
    ps->SetMaxParticles(50);
    ps->Play(false);
    EXPECT_EQ(ps->particleCount(), 50);

    // A rate without bound fills the system and no more (the count it would make is no int).
    for (float rate : {1e30f, std::numeric_limits<float>::infinity()})
    {
        ps->Clear(false);
        ps->emissionRate = rate;
        ps->Simulate(0.1f);
        EXPECT_EQ(ps->particleCount(), 50) << rate;
    }
}
} // namespace
} // namespace engine
