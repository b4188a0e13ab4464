#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

ParticleSystem* MakeSystem(testing::TestWorld& w, const char* name, Transform* parent = nullptr)
{
    SceneObject* o = w.Create(name, parent);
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
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(1.0f); // the first half second's particles have died
    EXPECT_EQ(ps->particleCount(), 10);
    ps->SetMaxParticles(4);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Simulate(0.5f);
    EXPECT_LE(ps->particleCount(), 4);

    ps->SetMaxParticles(100);
    ps->simulationSpeed = 2.0f;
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
    root->Play(); // resumes
    EXPECT_TRUE(root->isPlaying());

    root->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(root->isPlaying());
    root->Simulate(0.5f);
    EXPECT_GT(root->particleCount(), 0); // stopped emitting, still alive
    root->Simulate(1.0f);
    EXPECT_TRUE(root->isStopped());

    // A system that does not loop ends by itself; the world's steps drive it.
    child->loop = false;
    child->duration = 0.2f;
    child->Stop(false);
    child->Play(false);
    w.StepSeconds(0.5);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(ParticleSystem::InSubtree(*root->GetSceneObject()).size(), 2u);
}

TEST(ParticleSystem, RendererSortingOrderAndBounds)
{
    testing::TestWorld w;
    ParticleSystem* ps = MakeSystem(w, "Fx");
    EXPECT_EQ(ps->renderer(), nullptr);
    auto* r = ps->GetSceneObject()->AddComponent<ParticleSystemRenderer>();
    r->sortingOrder = 7;
    EXPECT_EQ(ps->renderer()->sortingOrder, 7);
    EXPECT_EQ(r->bounds().extents, Vector3(0.0f));
    ps->burstCount = 3;
    ps->Play(false);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_GT(r->bounds().extents.x, 0.0f);
}

} // namespace
} // namespace engine
