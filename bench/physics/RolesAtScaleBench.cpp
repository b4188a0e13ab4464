// Roles walking found paths at one density, 100 of them on a 100 m square against 1,000 on a
// 316 m square: the frame's physics (the controllers' moves and the fixed steps) should grow with
// the roles, not faster. Each side is its own world; frames of the two alternate, each frame's
// physics time is read from the profiler, and the ratio of every pair (of three frames each) is
// kept. Roles that arrive
// are sent to a new goal, so the crowd keeps walking and meeting the walls and each other.
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/PathService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "scene/GRole.h"
#include "support/PairedRuns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using game::GRole;

namespace
{

// 100 roles and 80 obstacles per 100 m square.
constexpr float ROLES_PER_SQUARE_METRE = 100.0f / (100.0f * 100.0f);
constexpr float OBSTACLES_PER_SQUARE_METRE = 80.0f / (100.0f * 100.0f);

// What a game's per-frame callback does for a role, in C++ so the scripts' cost stays out.
struct Walker : Component
{
    GRole* role = nullptr;
    float half = 50.0f;
    void Update() override
    {
        float x, y, z;
        role->MovePath(4.0f, x, y, z);
        if (x == 0.0f && z == 0.0f && !role->PathPoints().empty() && role->IsCloseTo())
            role->SearchPath(Random::Range(-half, half), 0.0f, Random::Range(-half, half));
    }
};

struct Crowd
{
    std::unique_ptr<World> world;
    int roles = 0;
    float side = 0.0f;

    Crowd(int count, uint32_t seed) : roles(count)
    {
        side = std::sqrt(static_cast<float>(count) / ROLES_PER_SQUARE_METRE);
        const float half = side * 0.5f;
        Random::Seed(seed);
        world = std::make_unique<World>();
        auto box = [&](Vector3 pos, Vector3 size, float yaw, bool walkable)
        {
            SceneObject* o = world->CreateObject(walkable ? "Ground" : "Obstacle");
            o->GetTransform()->SetPosition(pos);
            o->GetTransform()->SetRotation(Quat::Euler(0, yaw, 0));
            auto* b = o->AddComponent<BoxCollider>();
            b->size = size;
            b->walkable = walkable;
        };
        box({0, -0.5f, 0}, {side, 1, side}, 0, true);
        const int obstacles = static_cast<int>(std::lround(OBSTACLES_PER_SQUARE_METRE * side * side));
        for (int i = 0; i < obstacles; ++i)
            box({Random::Range(-half + 5, half - 5), 1, Random::Range(-half + 5, half - 5)},
                {Random::Range(1.0f, 6.0f), 2, Random::Range(1.0f, 6.0f)}, Random::Range(0.0f, 90.0f), false);
        auto& service = world->GetSystem<PathService>();
        NavAgentSettings settings;
        settings.cellSize = 0.3f;
        std::string error;
        if (!service.BuildFromScene(settings, error))
        {
            std::fprintf(stderr, "bake failed: %s\n", error.c_str());
            std::exit(1);
        }
        for (int i = 0; i < count; ++i)
        {
            SceneObject* o = world->CreateObject("Role");
            o->GetTransform()->SetPosition(
                {Random::Range(-half + 1, half - 1), 0.05f, Random::Range(-half + 1, half - 1)});
            GRole* role = o->AddComponent<GRole>();
            role->InitRole(world->CreateObject("Model"), 1.0f, true);
            role->InitCharCtrl(0.4f, 1.8f);
            auto* walker = o->AddComponent<Walker>();
            walker->role = role;
            walker->half = half - 2;
            role->SearchPath(Random::Range(-half, half), 0.0f, Random::Range(-half, half));
        }
        // Let the first searches come back and the crowd spread out before measuring.
        for (int i = 0; i < 60; ++i)
            Frame();
    }

    // One frame; its physics and whole time in seconds.
    std::pair<double, double> Frame()
    {
        world->Step();
        const Profiler::Frame& f = Profiler::Frames().back();
        return {f.ns[static_cast<int>(ProfilePart::Physics)] * 1e-9, f.Total() * 1e-9};
    }
    // Three frames, a tenth of a second, which hold exactly five fixed steps: a single frame has
    // one or two, and the pairs would compare those. Per frame.
    std::pair<double, double> Frames()
    {
        std::pair<double, double> sum{0.0, 0.0};
        for (int i = 0; i < 3; ++i)
        {
            const auto f = Frame();
            sum.first += f.first / 3;
            sum.second += f.second / 3;
        }
        return sum;
    }
};

} // namespace

int main()
{
    using namespace tessary::bench;
    Log::SetConsoleEnabled(false);
    Profiler::Enable(true);
    Crowd small(100, 3), large(1000, 4);
    if (const char* only = std::getenv("ONLY"))
    {
        Crowd& c = std::string(only) == "large" ? large : small;
        for (int i = 0; i < (c.roles == 1000 ? 300 : 3000); ++i)
            c.Frames();
        return 0;
    }
    std::printf(
        "roles at one density: 100 on %.0f m square, 1,000 on %.0f m square (%zu and %zu colliders)\n",
        small.side, large.side, small.world->GetSystem<PhysicsWorld>().ColliderCount(),
        large.world->GetSystem<PhysicsWorld>().ColliderCount());

    constexpr int PAIRS = 150;
    std::vector<double> ratios, wholeRatios, largePhysics, smallPhysics, largeWhole, smallWhole;
    for (int i = 0; i < PAIRS; ++i)
    {
        std::pair<double, double> a, b;
        if (i % 2 == 0)
        {
            a = large.Frames();
            b = small.Frames();
        }
        else
        {
            b = small.Frames();
            a = large.Frames();
        }
        largePhysics.push_back(a.first);
        smallPhysics.push_back(b.first);
        largeWhole.push_back(a.second);
        smallWhole.push_back(b.second);
        ratios.push_back(b.first > 0 ? a.first / b.first : 0.0);
        wholeRatios.push_back(b.second > 0 ? a.second / b.second : 0.0);
        // The profiler keeps every frame; only the last is read.
        if (Profiler::Frames().size() > 4096)
            Profiler::Enable(true);
    }
    auto spread = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return std::make_pair(v.front(), v.back());
    };
    const auto [lo, hi] = spread(ratios);
    const auto [wlo, whi] = spread(wholeRatios);
    std::printf("ratio %-60s %7.2fx  (target: at most 12x)  [min %.2f, max %.2f; median of %d alternated "
                "pairs of 3 frames]\n",
                "frame physics, 1,000 roles / 100 roles", Median(ratios), lo, hi, PAIRS);
    std::printf("ratio %-60s %7.2fx  [min %.2f, max %.2f]\n", "whole frame, 1,000 roles / 100 roles",
                Median(wholeRatios), wlo, whi);
    std::printf("physics a frame: 1,000 roles %.2f ms (target: at most 3 ms), 100 roles %.3f ms\n",
                Median(largePhysics) * 1e3, Median(smallPhysics) * 1e3);
    std::printf("physics per role a frame: 1,000 roles %.2f us, 100 roles %.2f us\n",
                Median(largePhysics) / 1000 * 1e6, Median(smallPhysics) / 100 * 1e6);
    std::printf("whole frame: 1,000 roles %.2f ms, 100 roles %.3f ms\n", Median(largeWhole) * 1e3,
                Median(smallWhole) * 1e3);
    return 0;
}
