// Character controllers among static colliders against one raw capsule sweep per controller, and
// trigger contact steps from 1,000 to 5,000 colliders (growth should be near linear), with ratios.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "support/PairedRuns.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::RatioReporter;

// 2,000 static boxes scattered over a 200 m square on a ground, and the controllers among them.
struct ControllerScene
{
    World world;
    std::vector<CharacterController*> controllers;
    std::vector<Vector3> velocities;
    explicit ControllerScene(int count)
    {
        Log::SetConsoleEnabled(false);
        Random::Seed(1);
        auto box = [&](Vector3 pos, Vector3 size)
        {
            SceneObject* o = world.CreateObject("Box");
            o->GetTransform()->SetPosition(pos);
            o->AddComponent<BoxCollider>()->size = size;
        };
        box({0, -0.5f, 0}, {220, 1, 220});
        for (int i = 0; i < 1999; ++i)
            box({Random::Range(-100.0f, 100.0f), 0.5f, Random::Range(-100.0f, 100.0f)},
                {Random::Range(0.5f, 3.0f), 1.0f, Random::Range(0.5f, 3.0f)});
        for (int i = 0; i < count; ++i)
        {
            SceneObject* o = world.CreateObject("Hero");
            o->GetTransform()->SetPosition(
                {Random::Range(-95.0f, 95.0f), 0.0f, Random::Range(-95.0f, 95.0f)});
            auto* cc = o->AddComponent<CharacterController>();
            cc->radius = 0.4f;
            cc->height = 1.8f;
            cc->center = {0, 0.9f, 0};
            controllers.push_back(cc);
            float a = Random::Range(0.0f, 6.28f);
            velocities.emplace_back(3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a));
        }
        world.Step();
    }
};

// One frame of every controller walking; they turn around now and then so that they keep meeting
// walls instead of settling.
void MoveFrame(ControllerScene& scene, size_t frame)
{
    const float sign = (frame / 60) % 2 ? -1.0f : 1.0f;
    for (size_t i = 0; i < scene.controllers.size(); ++i)
        scene.controllers[i]->SimpleMove(scene.velocities[i] * sign);
}

// The floor: one raw capsule sweep of the same length per controller in the same collision world.
// A move is an up, a sideways and a down sweep plus a penetration check, so ~4 is the ideal ratio.
void RawSweeps(ControllerScene& scene, const btCapsuleShape& capsule)
{
    btCollisionWorld& native = scene.world.GetSystem<PhysicsWorld>().Native();
    for (size_t i = 0; i < scene.controllers.size(); ++i)
    {
        // The sideways sweep of a move: lifted by the step offset, clear of the ground.
        Vector3 p = scene.controllers[i]->WorldCenter() + Vector3(0, 0.3f, 0);
        Vector3 d = scene.velocities[i] * (1.0f / 30.0f);
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin({p.x, p.y, p.z});
        b.setOrigin({p.x + d.x, p.y, p.z + d.z});
        // Like the controller's own sweep, it passes over its own capsule.
        struct NotSelf : btCollisionWorld::ClosestConvexResultCallback
        {
            using ClosestConvexResultCallback::ClosestConvexResultCallback;
            const btCollisionObject* self = nullptr;
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
            }
        } cb(a.getOrigin(), b.getOrigin());
        cb.self = scene.controllers[i]->NativeObject();
        native.convexSweepTest(&capsule, a, b, cb);
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
}

constexpr int CONTROLLERS = 1000;

void BM_ControllersSimpleMove(benchmark::State& state)
{
    ControllerScene scene(static_cast<int>(state.range(0)));
    Time::delta = 1.0f / 30.0f;
    size_t frame = 0;
    for (auto _ : state)
        MoveFrame(scene, frame++);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawCapsuleSweep(benchmark::State& state)
{
    ControllerScene scene(static_cast<int>(state.range(0)));
    btCapsuleShape capsule(0.4f, 1.0f);
    for (auto _ : state)
        RawSweeps(scene, capsule);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same two, each in its own scene, timed in alternation: a run is a few frames of each.
void PairedControllers()
{
    constexpr int PAIRS = 31, FRAMES = 4;
    ControllerScene moving(CONTROLLERS), swept(CONTROLLERS);
    btCapsuleShape capsule(0.4f, 1.0f);
    Time::delta = 1.0f / 30.0f;
    size_t frame = 0;
    const auto r = tessary::bench::MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int f = 0; f < FRAMES; ++f)
                MoveFrame(moving, frame++);
        },
        [&]
        {
            for (int f = 0; f < FRAMES; ++f)
                RawSweeps(swept, capsule);
        });
    const double perController = 1e6 / (double(CONTROLLERS) * FRAMES);
    std::printf("controller SimpleMove: %.2f us per controller per frame, one raw sweep %.2f us\n",
                r.medianA * perController, r.medianB * perController);
    tessary::bench::PrintPaired("SimpleMove per controller / one raw capsule sweep", r,
                                "a move is 3 sweeps + 1 overlap test: ~4");
}

// Spheres moving through a field of the same density at every size: a third carry kinematic bodies,
// half are triggers, so each collider has a similar number of neighbours.
struct TriggerScene
{
    World world;
    std::vector<Transform*> movers;
    PhysicsWorld* physics;
    explicit TriggerScene(int count)
    {
        Log::SetConsoleEnabled(false);
        Random::Seed(2);
        const float side = std::sqrt(float(count)) * 2.0f; // 4 m² per collider
        for (int i = 0; i < count; ++i)
        {
            SceneObject* o = world.CreateObject("C");
            o->GetTransform()->SetPosition({Random::Range(0.0f, side), 0.0f, Random::Range(0.0f, side)});
            if (i % 3 == 0)
            {
                o->AddComponent<PhysicsBody>()->isKinematic = true;
                movers.push_back(o->GetTransform());
            }
            auto* s = o->AddComponent<SphereCollider>();
            s->radius = 0.6f;
            s->isTrigger = i % 2 == 0;
        }
        physics = &world.GetSystem<PhysicsWorld>();
        physics->FixedStep();
    }
};

// One fixed step with the movers shifted along a slow circle.
void StepTriggers(TriggerScene& scene, float& t)
{
    t += 0.02f;
    const Vector3 step(0.05f * std::sin(t), 0.0f, 0.05f * std::cos(t));
    for (Transform* m : scene.movers)
        m->SetPosition(m->GetPosition() + step);
    scene.physics->FixedStep();
}

// The reference: Bullet's own detection on the same world (the movers' boxes updated directly), with
// no syncing of transforms, no pair bookkeeping and no notices.
struct DetectionOnly
{
    TriggerScene scene;
    std::vector<btCollisionObject*> objects;
    float t = 0;
    explicit DetectionOnly(int count) : scene(count)
    {
        for (Transform* m : scene.movers)
            objects.push_back(m->GetSceneObject()->GetComponent<SphereCollider>()->NativeObject());
    }
    void Step()
    {
        t += 0.02f;
        const btVector3 step(0.05f * std::sin(t), 0.0f, 0.05f * std::cos(t));
        for (btCollisionObject* o : objects)
            o->getWorldTransform().setOrigin(o->getWorldTransform().getOrigin() + step);
        scene.physics->Native().performDiscreteCollisionDetection();
    }
};

void BM_TriggerStep(benchmark::State& state)
{
    TriggerScene scene(static_cast<int>(state.range(0)));
    float t = 0;
    for (auto _ : state)
        StepTriggers(scene, t);
    state.counters["contacts"] = double(scene.physics->ContactCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BulletDetectionOnly(benchmark::State& state)
{
    DetectionOnly detection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        detection.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The growth of the trigger step and of Bullet's detection, and our step against that detection,
// in alternated pairs; a run is a few steps of one world.
void PairedTriggers()
{
    using tessary::bench::MedianOfPairs;
    using tessary::bench::PairedResult;
    using tessary::bench::PrintPaired;
    constexpr int PAIRS = 31, STEPS = 4;
    struct Stepping
    {
        TriggerScene scene;
        float t = 0;
        explicit Stepping(int count) : scene(count) {}
        void operator()()
        {
            for (int i = 0; i < STEPS; ++i)
                StepTriggers(scene, t);
        }
    };
    Stepping small(1000), medium(2000), large(5000);
    DetectionOnly detectSmall(1000), detectLarge(5000);
    auto detect = [](DetectionOnly& d)
    {
        return [&d]
        {
            for (int i = 0; i < STEPS; ++i)
                d.Step();
        };
    };
    // A ratio of runs of different sizes, per collider.
    auto perCollider = [](PairedResult r, double scale)
    {
        r.ratio /= scale;
        return r;
    };
    const PairedResult growth = MedianOfPairs(PAIRS, std::ref(large), std::ref(small));
    const PairedResult growth2 = MedianOfPairs(PAIRS, std::ref(medium), std::ref(small));
    const PairedResult bulletGrowth = MedianOfPairs(PAIRS, detect(detectLarge), detect(detectSmall));
    const PairedResult overDetection = MedianOfPairs(PAIRS, std::ref(large), detect(detectLarge));
    std::printf(
        "trigger step: %.1f us at 1,000 colliders, %.1f us at 5,000; Bullet's detection alone %.1f us "
        "and %.1f us\n",
        growth.medianB * 1e6 / STEPS, growth.medianA * 1e6 / STEPS, bulletGrowth.medianB * 1e6 / STEPS,
        bulletGrowth.medianA * 1e6 / STEPS);
    PrintPaired("trigger step 5,000 colliders / 1,000", growth, "linear: ~5, quadratic: 25");
    PrintPaired("per-collider step cost at 5,000 / at 1,000", perCollider(growth, 5.0), "linear: ~1");
    PrintPaired("Bullet's own detection 5,000 / 1,000 (the same growth?)", bulletGrowth,
                "reference for the line above");
    PrintPaired("trigger step / Bullet's detection alone, 5,000 colliders", overDetection,
                "our bookkeeping on top: small");
    PrintPaired("per-collider step cost at 2,000 / at 1,000", perCollider(growth2, 2.0), "linear: ~1");
}

BENCHMARK(BM_ControllersSimpleMove)->Arg(CONTROLLERS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCapsuleSweep)->Arg(CONTROLLERS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerStep)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletDetectionOnly)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Filtered to other benchmarks, the run leaves the paired comparison out too.
    if (reporter.times.count("BM_ControllersSimpleMove/1000") &&
        reporter.times.count("BM_RawCapsuleSweep/1000"))
        PairedControllers();
    if (reporter.times.count("BM_TriggerStep/5000") && reporter.times.count("BM_BulletDetectionOnly/5000"))
        PairedTriggers();
    benchmark::Shutdown();
    return 0;
}
