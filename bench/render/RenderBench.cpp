// Visibility and curve evaluation against their floors, ratios printed (the GPU renderer's
// measurements are in GpuRenderBench).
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
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::PrintRatio;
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

void BM_Visibility(benchmark::State& state)
{
    BoxField field(static_cast<int>(state.range(0)), 60.0f, -20.0f, 80.0f);
    RenderSystem& system = field.world->GetSystem<RenderSystem>();
    for (auto _ : state)
        system.UpdateVisibility();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the same box-in-frustum test over boxes already in world space.
void BM_FrustumFloor(benchmark::State& state)
{
    BoxField field(static_cast<int>(state.range(0)), 60.0f, -20.0f, 80.0f);
    std::vector<Bounds> boxes;
    for (Renderer* r : field.world->GetSystem<RenderSystem>().Renderers())
        boxes.push_back(r->bounds());
    const auto planes = field.camera->FrustumPlanes();
    for (auto _ : state)
    {
        int seen = 0;
        for (const Bounds& b : boxes)
            seen += Camera::BoxInPlanes(planes, b) ? 1 : 0;
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::vector<Keyframe> EightKeys()
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < 8; ++i)
        keys.emplace_back(static_cast<float>(i) * 0.5f, static_cast<float>((i * 37) % 11), 0.3f * i,
                          -0.2f * i);
    return keys;
}

void BM_CurveEvaluate(benchmark::State& state)
{
    const KeyframeCurve curve(EightKeys());
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state)
    {
        sum += curve.Evaluate(t);
        t += 0.0137f;
        if (t > 3.5f)
            t -= 3.5f;
    }
    benchmark::DoNotOptimize(sum);
}

// The floor: a hand-written piecewise cubic over the same keys (segment scan, Hermite inline).
void BM_HandCubic(benchmark::State& state)
{
    const std::vector<Keyframe> k = EightKeys();
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state)
    {
        size_t i = 0;
        while (i + 2 < k.size() && t >= k[i + 1].time)
            ++i;
        const Keyframe& a = k[i];
        const Keyframe& b = k[i + 1];
        const float dt = b.time - a.time;
        const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
        sum += (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent +
               (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * dt * b.inTangent;
        t += 0.0137f;
        if (t > 3.5f)
            t -= 3.5f;
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_Visibility)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrustumFloor)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveEvaluate);
BENCHMARK(BM_HandCubic);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "visibility of 10k renderers / frustum test of ready boxes", "BM_Visibility/10000",
               "BM_FrustumFloor/10000", "bounds and notices on top of the test");
    PrintRatio(reporter, "8-key curve evaluation / hand-written cubic", "BM_CurveEvaluate", "BM_HandCubic",
               "target <= 1.5");
    benchmark::Shutdown();
    return 0;
}
