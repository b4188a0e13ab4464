// 500 roles on a 100 m x 100 m scene with obstacles, its navigation mesh baked from the scene's
// colliders. Searches: each role asks its seeker for a path to a reachable point and loads the
// result, against the same queries put to Detour directly on the same mesh, one searching thread on
// each side. Walking: every role steps along its path with MovePath from its Lua per-frame callback
// until all have arrived; the frame's cost per walking role.
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/PathSeeker.h"
#include "engine/nav/PathService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "lua/Convert.h"
#include "lua/State.h"
#include "scene/GRole.h"
#include "support/PairedRuns.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;
using game::GRole;

namespace
{

constexpr int ROLES = 500;
constexpr int ROLE_LAYER = 8;
constexpr int MAX_POLYS = PathService::MAX_POLYGONS;
constexpr int MAX_POINTS = PathService::MAX_POINTS;

float RandomUnit()
{
    return std::min(Random::Value(), 0.99999f);
}

// Detour called directly, as a game without the service would: snap both ends, find the corridor,
// straighten it, copy the points.
struct DirectSearch
{
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(MAX_POLYS);
    std::vector<float> straight = std::vector<float>(MAX_POINTS * 3);
    float extents[3];

    DirectSearch(const NavMesh& mesh, float tolerance)
    {
        query->init(mesh.Native(), 8192);
        filter.setIncludeFlags(1);
        extents[0] = extents[2] = tolerance;
        extents[1] = std::max(tolerance, mesh.AgentHeight());
    }
    ~DirectSearch() { dtFreeNavMeshQuery(query); }

    bool Search(const Vector3& start, const Vector3& end, std::vector<Vector3>& out)
    {
        const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
        float sp[3], ep[3];
        dtPolyRef a = 0, b = 0;
        if (dtStatusFailed(query->findNearestPoly(s, extents, &filter, &a, sp)) || !a)
            return false;
        if (dtStatusFailed(query->findNearestPoly(e, extents, &filter, &b, ep)) || !b)
            return false;
        int count = 0;
        if (dtStatusFailed(query->findPath(a, b, sp, ep, &filter, polys.data(), &count, MAX_POLYS)) ||
            count == 0 || polys[count - 1] != b)
            return false;
        int points = 0;
        if (dtStatusFailed(query->findStraightPath(sp, ep, polys.data(), count, straight.data(), nullptr,
                                                   nullptr, &points, MAX_POINTS)) ||
            points == 0)
            return false;
        out.clear();
        for (int i = 0; i < points; ++i)
            out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        return true;
    }

    Vector3 RandomPoint()
    {
        dtPolyRef ref = 0;
        float p[3] = {};
        query->findRandomPoint(&filter, RandomUnit, &ref, p);
        return {p[0], p[1], p[2]};
    }
};

struct RoleScene
{
    World world;
    PathService* service = nullptr;
    std::vector<GRole*> roles;
    std::vector<Vector3> starts, goals;
    std::unique_ptr<DirectSearch> direct;
    std::vector<std::vector<Vector3>> directPaths = std::vector<std::vector<Vector3>>(ROLES);
    lua::State lua;

    void Box(Vector3 pos, Vector3 size, float yaw, bool walkable)
    {
        SceneObject* o = world.CreateObject(walkable ? "Ground" : "Obstacle");
        o->GetTransform()->SetPosition(pos);
        o->GetTransform()->SetRotation(Quat::Euler(0, yaw, 0));
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->walkable = walkable;
    }

    RoleScene()
    {
        Log::SetConsoleEnabled(false);
        Random::Seed(18);
        Box({0, -0.5f, 0}, {100, 1, 100}, 0, true);
        for (int i = 0; i < 80; ++i)
            Box({Random::Range(-45.0f, 45.0f), 1, Random::Range(-45.0f, 45.0f)},
                {Random::Range(1.0f, 6.0f), 2, Random::Range(1.0f, 6.0f)}, Random::Range(0.0f, 90.0f), false);
        service = &world.GetSystem<PathService>();
        service->SetWorkerCount(1);
        NavAgentSettings settings;
        settings.cellSize = 0.3f;
        std::string error;
        if (!service->BuildFromScene(settings, error))
        {
            std::fprintf(stderr, "bake failed: %s\n", error.c_str());
            std::exit(1);
        }
        direct = std::make_unique<DirectSearch>(*service->GetNavMesh(), service->snapTolerance);
        // Roles walk through each other; only the scenery stops them.
        world.GetSystem<PhysicsWorld>().IgnoreLayerCollision(ROLE_LAYER, ROLE_LAYER);
        std::vector<Vector3> scratch;
        while (static_cast<int>(goals.size()) < ROLES)
        {
            Vector3 s = direct->RandomPoint(), g = direct->RandomPoint();
            if (!direct->Search(s, g, scratch) || glm::distance(s, g) < 5.0f)
                continue;
            starts.push_back(s);
            goals.push_back(g);
        }
        lua_State* L = lua.L();
        lua_newtable(L);
        for (int i = 0; i < ROLES; ++i)
        {
            SceneObject* o = world.CreateObject("Role");
            o->SetLayer(ROLE_LAYER);
            o->GetTransform()->SetPosition(starts[i] + Vector3(0, 0.05f, 0));
            GRole* role = o->AddComponent<GRole>();
            role->InitRole(world.CreateObject("Model"), 1.0f, true);
            role->InitCharCtrl(0.4f, 1.8f);
            roles.push_back(role);
            lua::PushObject(L, role, reflect::ClassOf<GRole>());
            lua_rawseti(L, -2, i + 1);
        }
        lua_setglobal(L, "roles");
        world.Step();
    }

    void SearchThroughRoles()
    {
        for (int i = 0; i < ROLES; ++i)
        {
            const Vector3& g = goals[i];
            roles[i]->SearchPath(g.x, g.y, g.z);
        }
        service->WaitIdle();
        MainThreadDispatcher::Instance().Drain();
    }

    void SetFromLua(bool on)
    {
        lua_pushboolean(lua.L(), on);
        lua_setglobal(lua.L(), "fromLua");
    }

    void SearchDirectly()
    {
        for (int i = 0; i < ROLES; ++i)
            direct->Search(roles[i]->GetTransform()->GetPosition(), goals[i], directPaths[i]);
    }
};

} // namespace

int main()
{
    using namespace tessary::bench;
    RoleScene scene;
    // Warm both sides (pools, query nodes) before measuring.
    scene.SearchThroughRoles();
    scene.SearchDirectly();
    std::vector<double> sizes;
    for (const auto& path : scene.directPaths)
        sizes.push_back(double(path.size()));
    std::printf("mesh: %d polygons; %d roles, median path %.0f points\n",
                scene.service->GetNavMesh()->PolygonCount(), ROLES, Median(sizes));
    int loaded = 0;
    for (GRole* r : scene.roles)
        loaded += r->PathPoints().size() >= 2;
    PairedResult searches = RunPairs(
        41, [&] { scene.SearchThroughRoles(); }, [&] { scene.SearchDirectly(); });
    std::printf(
        "%d of %d roles have a path; searches per second through the roles: %.0f, Detour directly: %.0f\n",
        loaded, ROLES, ROLES / searches.medianA, ROLES / searches.medianB);
    PrintPaired("500 searches: roles' seekers (1 worker) / Detour directly", searches,
                "target: at most 1.2x");
    // The service's default: two workers search while the main thread goes on.
    scene.service->SetWorkerCount(PathService::DEFAULT_WORKERS);
    PrintPaired("500 searches: roles' seekers (2 workers, the default) / Detour directly",
                RunPairs(
                    41, [&] { scene.SearchThroughRoles(); }, [&] { scene.SearchDirectly(); }),
                "below 1 when the second core is free");

    // Walking, driven the way a game drives it: each role's per-frame callback calls MovePath.
    scene.SetFromLua(true);
    scene.lua.DoString(R"(
        for i = 1, #roles do
            local role = roles[i]
            role.onUpdate = function() if fromLua then role:MovePath(4) end end
        end
    )",
                       "=walk");
    auto hasArrived = [](const GRole* r)
    {
        const Vector3 d = r->GetTransform()->GetPosition() - r->PathPoints().back();
        return r->IsCloseTo() && glm::dot(d, d) <= r->sqrDisPickNextWayPoint;
    };
    // Every role steps each frame (an arrived one still settles under gravity), so the frame is
    // divided by all of them; frames with most still on their way show the walking cost.
    std::vector<double> perRole;
    int frames = 0, arrived = 0;
    for (; frames < 3000; ++frames)
    {
        arrived = 0;
        for (const GRole* r : scene.roles)
            arrived += hasArrived(r);
        if (arrived == ROLES)
            break;
        const double s = SecondsOf([&] { scene.world.Step(); });
        if (arrived < ROLES / 10)
            perRole.push_back(s / ROLES);
    }
    std::printf("walking: %d of %d arrived in %d frames (%.1f s of game time)\n", arrived, ROLES, frames,
                frames / 30.0);
    for (int i = 0, shown = 0; i < ROLES && shown < 5; ++i)
        if (GRole* r = scene.roles[i]; !hasArrived(r))
        {
            const Vector3 p = r->GetTransform()->GetPosition(), g = r->PathPoints().back();
            std::printf("  still walking: role %d at (%.2f, %.2f, %.2f), waypoint %d of %zu, goal (%.2f, "
                        "%.2f, %.2f)\n",
                        i, p.x, p.y, p.z, r->PathIndex(), r->PathPoints().size(), g.x, g.y, g.z);
            ++shown;
        }
    std::printf(
        "frame cost per walking role (MovePath from its Lua callback, the controller's move): %.2f us, "
        "median of %zu frames with over 90%% on their way\n",
        Median(perRole) * 1e6, perRole.size());

    // The walk back, frames alternating between MovePath called from the Lua callbacks and from a
    // C++ loop (the callbacks still run and return at once): what calling it from Lua adds.
    for (int i = 0; i < ROLES; ++i)
        scene.roles[i]->SearchPath(scene.starts[i].x, scene.starts[i].y, scene.starts[i].z);
    scene.service->WaitIdle();
    scene.world.Step();
    auto luaFrame = [&]
    {
        scene.SetFromLua(true);
        return SecondsOf([&] { scene.world.Step(); });
    };
    auto hostFrame = [&]
    {
        scene.SetFromLua(false);
        return SecondsOf(
            [&]
            {
                float x, y, z;
                for (GRole* r : scene.roles)
                    r->MovePath(4, x, y, z);
                scene.world.Step();
            });
    };
    std::vector<double> ratios;
    for (int pair = 0; pair < 400; ++pair)
    {
        int back = 0;
        for (const GRole* r : scene.roles)
            back += hasArrived(r);
        if (back >= ROLES / 10)
            break;
        const bool luaFirst = pair % 2 == 0;
        const double first = luaFirst ? luaFrame() : hostFrame();
        const double second = luaFirst ? hostFrame() : luaFrame();
        ratios.push_back(luaFirst ? first / second : second / first);
    }
    std::printf("ratio %-62s %8.2fx  (%s)  [median of %zu pairs]\n",
                "walking frame: MovePath from Lua / from C++", Median(ratios),
                "small: the controller dominates", ratios.size());
    return 0;
}
