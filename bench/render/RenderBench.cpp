// Visibility and curve evaluation against their floors, the ratios timed in alternated pairs (the
// GPU renderer's measurements are in GpuRenderBench).
#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "support/PairedRuns.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::RatioReporter;

struct BoxField
{
    std::unique_ptr<Mesh> mesh{Mesh::CreateBox({1, 1, 1})};
    std::unique_ptr<Material> material{std::make_unique<Material>(Shader::Find(Shader::UNLIT_COLOR))};
    std::unique_ptr<World> world;
    Camera* camera = nullptr;

    // `count` boxes spread around and in front of a camera at the origin looking along +z.
    explicit BoxField(int count, float spread, float nearZ, float farZ)
    {
        Log::SetConsoleEnabled(false);
        Random::Seed(7);
        world = std::make_unique<World>();
        camera = world->CreateObject("Camera")->AddComponent<Camera>();
        for (int i = 0; i < count; ++i)
        {
            SceneObject* o = world->CreateObject("Box");
            o->GetTransform()->SetPosition({Random::Range(-spread, spread),
                                            Random::Range(-spread * 0.6f, spread * 0.6f),
                                            Random::Range(nearZ, farZ)});
            o->GetTransform()->SetEulerAngles({Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0});
            o->AddComponent<MeshFilter>()->SetMesh(mesh.get());
            auto* r = o->AddComponent<MeshRenderer>();
            r->SetSharedMaterial(material.get());
        }
        world->Step();
    }
    ~BoxField() { world.reset(); }
};

constexpr int RENDERERS = 10000;

// The field both visibility measurements look at: boxes all around the camera, some behind it.
struct VisibilityField : BoxField
{
    explicit VisibilityField(int count) : BoxField(count, 60.0f, -20.0f, 80.0f) {}
};

// The floor's data: the same field's boxes already in world space, and the camera's planes.
struct ReadyBoxes
{
    VisibilityField field;
    std::vector<Bounds> boxes;
    std::array<Plane, 6> planes;
    explicit ReadyBoxes(int count) : field(count)
    {
        for (Renderer* r : field.world->GetSystem<RenderSystem>().Renderers())
            boxes.push_back(r->bounds());
        planes = field.camera->FrustumPlanes();
    }
};

// The floor: the same box-in-frustum test over the ready boxes.
int CountInFrustum(const ReadyBoxes& ready)
{
    int seen = 0;
    for (const Bounds& b : ready.boxes)
        seen += Camera::BoxInPlanes(ready.planes, b) ? 1 : 0;
    return seen;
}

void BM_Visibility(benchmark::State& state)
{
    VisibilityField field(static_cast<int>(state.range(0)));
    RenderSystem& system = field.world->GetSystem<RenderSystem>();
    for (auto _ : state)
        system.UpdateVisibility();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrustumFloor(benchmark::State& state)
{
    ReadyBoxes ready(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        int seen = CountInFrustum(ready);
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same two, each in its own field, timed in alternation: a run is 20 passes of each (the floor's
// pass is short).
void PairedVisibility()
{
    constexpr int PAIRS = 31, PASSES = 20;
    VisibilityField field(RENDERERS);
    ReadyBoxes ready(RENDERERS);
    RenderSystem& system = field.world->GetSystem<RenderSystem>();
    const auto r = tessary::bench::MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int p = 0; p < PASSES; ++p)
                system.UpdateVisibility();
        },
        [&]
        {
            for (int p = 0; p < PASSES; ++p)
            {
                int seen = CountInFrustum(ready);
                benchmark::DoNotOptimize(seen);
            }
        });
    const double perRenderer = 1e9 / (double(RENDERERS) * PASSES);
    std::printf("visibility: %.1f ns a renderer, frustum test of a ready box %.1f ns\n",
                r.medianA * perRenderer, r.medianB * perRenderer);
    tessary::bench::PrintPaired("visibility of 10k renderers / frustum test of ready boxes", r,
                                "bounds and notices on top of the test");
}

std::vector<Keyframe> EightKeys()
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < 8; ++i)
        keys.emplace_back(static_cast<float>(i) * 0.5f, static_cast<float>((i * 37) % 11), 0.3f * i,
                          -0.2f * i);
    return keys;
}

// Where the next evaluation falls: the same walk over the keys' span for both sides.
void NextTime(float& t)
{
    t += 0.0137f;
    if (t > 3.5f)
        t -= 3.5f;
}

// The floor: a hand-written piecewise cubic over the same keys (segment scan, Hermite inline).
float HandCubic(const std::vector<Keyframe>& k, float t)
{
    size_t i = 0;
    while (i + 2 < k.size() && t >= k[i + 1].time)
        ++i;
    const Keyframe& a = k[i];
    const Keyframe& b = k[i + 1];
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * dt * b.inTangent;
}

void BM_CurveEvaluate(benchmark::State& state)
{
    const KeyframeCurve curve(EightKeys());
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state)
    {
        sum += curve.Evaluate(t);
        NextTime(t);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_HandCubic(benchmark::State& state)
{
    const std::vector<Keyframe> k = EightKeys();
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state)
    {
        sum += HandCubic(k, t);
        NextTime(t);
    }
    benchmark::DoNotOptimize(sum);
}

// The same two timed in alternation: a run is 250,000 evaluations of each, along the same times.
// Each run walks in locals, as the loops above do, and hands its place on to the next run.
void PairedCurve()
{
    constexpr int PAIRS = 51, EVALUATIONS = 250000;
    const KeyframeCurve curve(EightKeys());
    const std::vector<Keyframe> k = EightKeys();
    float curveAt = 0.0f, handAt = 0.0f;
    const auto r = tessary::bench::MedianOfPairs(
        PAIRS,
        [&]
        {
            float t = curveAt, sum = 0.0f;
            for (int e = 0; e < EVALUATIONS; ++e)
            {
                sum += curve.Evaluate(t);
                NextTime(t);
            }
            benchmark::DoNotOptimize(sum);
            curveAt = t;
        },
        [&]
        {
            float t = handAt, sum = 0.0f;
            for (int e = 0; e < EVALUATIONS; ++e)
            {
                sum += HandCubic(k, t);
                NextTime(t);
            }
            benchmark::DoNotOptimize(sum);
            handAt = t;
        });
    std::printf("8-key curve: %.2f ns an evaluation, hand-written cubic %.2f ns\n",
                r.medianA * 1e9 / EVALUATIONS, r.medianB * 1e9 / EVALUATIONS);
    tessary::bench::PrintPaired("8-key curve evaluation / hand-written cubic", r, "target <= 1.5");
}

BENCHMARK(BM_Visibility)->Arg(RENDERERS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrustumFloor)->Arg(RENDERERS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveEvaluate);
BENCHMARK(BM_HandCubic);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Filtered to other benchmarks, the run leaves their paired comparison out too.
    if (reporter.times.count("BM_Visibility/10000") && reporter.times.count("BM_FrustumFloor/10000"))
        PairedVisibility();
    if (reporter.times.count("BM_CurveEvaluate") && reporter.times.count("BM_HandCubic"))
        PairedCurve();
    benchmark::Shutdown();
    return 0;
}
