// Path searches on a mesh built from the scene's colliders: a path around an obstacle, failures,
// one result per search on the main thread, destroyed seekers, and baked mesh assets.
#include "engine/core/MainThreadDispatcher.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBaker.h"
#include "engine/nav/PathResult.h"
#include "engine/nav/PathSeeker.h"
#include "engine/nav/PathService.h"
#include "engine/nav/WalkableMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "support/TestWorld.h"

#include "engine/reflect/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <random>
#include <thread>

using namespace engine;

namespace
{

struct Delivery
{
    uint64_t id;
    bool error;
    std::vector<Vector3> points;
    std::thread::id thread;
};

struct PathFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    PathSeeker* seeker = nullptr;
    std::vector<Delivery> got;

    void SetUp() override
    {
        Box({0, -0.5f, 0}, {20, 1, 20}, true); // walkable ground, top at y = 0
        Box({0, 1, 0}, {2, 2, 8}, false);      // a wall across the direct way, z from -4 to 4
        Box({30, -0.5f, 0}, {4, 1, 4}, true);  // an island nothing leads to
        seeker = w.Create("Seeker")->AddComponent<PathSeeker>();
        seeker->RegisterCallback(
            [this](PathResult& r)
            {
                r.Claim();
                got.push_back({r.SearchId(), r.IsError(), r.Points(), std::this_thread::get_id()});
                r.Release();
            });
        std::string error;
        ASSERT_TRUE(w->GetSystem<PathService>().BuildFromScene({}, error)) << error;
    }
    void Box(Vector3 pos, Vector3 size, bool walkable)
    {
        SceneObject* o = w.Create("Box");
        o->GetTransform()->SetPosition(pos);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->walkable = walkable;
    }
    // Lets the workers finish and the frame loop hand the results over.
    void Settle()
    {
        w->GetSystem<PathService>().WaitIdle();
        w.Step();
    }
};

// Whether the segment a-b passes through the rectangle [min, max] in x and z.
bool SegmentCrossesRect(Vector3 a, Vector3 b, Vector2 mn, Vector2 mx)
{
    float t0 = 0, t1 = 1;
    const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z}, lo[2] = {mn.x, mn.y}, hi[2] = {mx.x, mx.y};
    for (int i = 0; i < 2; ++i)
    {
        if (std::fabs(d[i]) < 1e-9f)
        {
            if (p[i] <= lo[i] || p[i] >= hi[i])
                return false;
            continue;
        }
        float ta = (lo[i] - p[i]) / d[i], tb = (hi[i] - p[i]) / d[i];
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
    }
    return t0 < t1;
}

TEST_F(PathFixture, PathGoesAroundTheObstacleOnTheMesh)
{
    const Vector3 start(-6, 0, 0), end(6, 0, 0.5f);
    uint64_t id = seeker->StartPath(start, end);
    EXPECT_TRUE(got.empty()); // returns at once; nothing arrives before the frame loop hands it over
    Settle();
    ASSERT_EQ(got.size(), 1u);
    const Delivery& d = got[0];
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    ASSERT_FALSE(d.error);
    ASSERT_GE(d.points.size(), 3u); // the straight line is blocked
    EXPECT_LT(glm::distance(d.points.front(), start), 0.3f);
    EXPECT_LT(glm::distance(d.points.back(), end), 0.3f);
    for (const Vector3& p : d.points)
    {
        EXPECT_NEAR(p.y, 0.0f, 0.3f);
        EXPECT_LE(std::fabs(p.x), 10.0f);
        EXPECT_LE(std::fabs(p.z), 10.0f);
    }
    // No leg cuts through the wall (kept off by the agent's radius, 0.5).
    for (size_t i = 1; i < d.points.size(); ++i)
        EXPECT_FALSE(SegmentCrossesRect(d.points[i - 1], d.points[i], {-1.4f, -4.4f}, {1.4f, 4.4f}))
            << "leg " << i;
    EXPECT_EQ(seeker->PendingCount(), 0);
}

TEST_F(PathFixture, SearchesThatCannotSucceedFail)
{
    struct Case
    {
        const char* what;
        Vector3 start, end;
    };
    const Case cases[] = {
        {"end far off the mesh", {-6, 0, 0}, {6, 0, 40}},
        {"start far below", {-6, -20, 0}, {6, 0, 0}},
        {"an island", {-6, 0, 0}, {30, 0, 0}},
        {"beyond the tolerance inside the wall", {-6, 0, 0}, {0, 1, 0}},
        {"not a number", {NAN, 0, 0}, {6, 0, 0}},
    };
    // The mesh keeps about 1.5 m from the wall's middle; with 0.5 m tolerance that point is off it.
    w->GetSystem<PathService>().snapTolerance = 0.5f;
    for (const Case& c : cases)
        seeker->StartPath(c.start, c.end);
    // Slightly off the mesh snaps to it.
    seeker->StartPath({-6, 0.4f, 0}, {9.8f, 0, 0});
    Settle();
    ASSERT_EQ(got.size(), std::size(cases) + 1);
    std::sort(got.begin(), got.end(), [](const Delivery& a, const Delivery& b) { return a.id < b.id; });
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_TRUE(got[i].error) << cases[i].what;
        EXPECT_TRUE(got[i].points.empty()) << cases[i].what;
    }
    EXPECT_FALSE(got.back().error);
    EXPECT_NEAR(got.back().points.back().x, 9.5f, 0.3f); // the mesh ends a radius inside the ground
}

TEST_F(PathFixture, OneResultPerSearchWithSeveralInFlight)
{
    auto& service = w->GetSystem<PathService>();
    service.SetWorkerCount(2);
    uint64_t a = seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    uint64_t b = seeker->StartPath({-6, 0, 5}, {6, 0, -5});
    EXPECT_NE(a, b);
    EXPECT_EQ(seeker->PendingCount(), 2);
    Settle();
    w.Step(3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].id, got[1].id);
    EXPECT_TRUE((got[0].id == a || got[0].id == b) && (got[1].id == a || got[1].id == b));
    EXPECT_EQ(seeker->PendingCount(), 0);

    // A disabled seeker still answers each request once, with a failure.
    seeker->SetEnabled(false);
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    Settle();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[2].error);
}

// A headless run plays the same every time only if no result's frame depends on how fast the
// workers are: on the deterministic clock each search answers in the frame after its request, and
// a frame's answers come in request order.
TEST_F(PathFixture, OnTheDeterministicClockResultsComeInTheNextFrameInRequestOrder)
{
    w->GetSystem<PathService>().SetWorkerCount(2);
    std::vector<uint64_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(seeker->StartPath({-6, 0, float(i % 5) - 2}, {6, 0, float(4 - i % 7)}));
    // However long the workers are given, nothing reaches the main thread within the frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MainThreadDispatcher::Instance().Drain();
    EXPECT_TRUE(got.empty());
    w.Step();
    ASSERT_EQ(got.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(got[i].id, ids[i]) << i;
}

TEST_F(PathFixture, RegisteringReplacesTheCallbackAndUnclaimedResultsGoBack)
{
    int second = 0;
    seeker->RegisterCallback(
        [&](PathResult& r)
        {
            ++second;
            EXPECT_FALSE(r.IsError());
        }); // never claims: the service takes the result back
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    Settle();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(second, 1);

    // A callback may keep a result past its return and release it later.
    PathResult* kept = nullptr;
    seeker->RegisterCallback(
        [&](PathResult& r)
        {
            r.Claim();
            kept = &r;
        });
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    Settle();
    ASSERT_NE(kept, nullptr);
    EXPECT_GE(kept->Count(), 3);
    kept->Release();
    kept->Release(); // one release too many is reported, not a crash
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "released more often than claimed"));
}

TEST_F(PathFixture, ADestroyedSeekerHearsNothing)
{
    int heard = 0;
    seeker->RegisterCallback([&](PathResult&) { ++heard; });
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    w->DestroyNow(seeker->GetSceneObject());
    Settle();
    w.Step(2);
    EXPECT_EQ(heard, 0);
}

TEST_F(PathFixture, ABakedMeshAssetSearchesLikeTheSceneBuild)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(NavMeshBaker::Bake(NavMeshBaker::CollectScene(w.world()), {}, bytes, error)) << error;
    auto& service = w->GetSystem<PathService>();
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    Settle();
    ASSERT_TRUE(service.LoadNavMesh(bytes, error)) << error;
    seeker->StartPath({-6, 0, 0}, {6, 0, 0});
    Settle();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_FALSE(got[1].error);
    EXPECT_EQ(got[0].points, got[1].points);
    EXPECT_NEAR(service.GetNavMesh()->AgentRadius(), 0.5f, 1e-6f);
}

TEST(NavMeshAsset, DamagedBytesAreRefusedOrStaySafe)
{
    NavMeshInput input;
    input.AddBox(Mat4::TRS({0, -0.5f, 0}, Quaternion(1, 0, 0, 0), {10, 1, 10}), true);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(NavMeshBaker::Bake(input, {}, bytes, error)) << error;
    ASSERT_NE(NavMesh::Load(bytes, error), nullptr) << error;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        const char* expected;
    };
    auto with = [&](size_t at, uint8_t v)
    {
        auto copy = bytes;
        copy[at] = v;
        return copy;
    };
    auto withLastInt = [&](int32_t v)
    {
        auto copy = bytes;
        std::memcpy(copy.data() + copy.size() - 4, &v, 4);
        return copy;
    };
    const Case cases[] = {
        {"empty", {}, "not a baked mesh asset"},
        {"other magic", with(0, 'X'), "not a baked mesh asset"},
        {"newer version", with(4, 9), "unsupported version 9"},
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "truncated"},
        {"tile count changed", with(24 + 24, 0xff), "navigation mesh:"},
        // The last search-tree node's escape index (the file's last four bytes) at the lowest int.
        {"escape index -2^31", withLastInt(INT32_MIN), "bad search tree"},
    };
    for (const Case& c : cases)
    {
        error.clear();
        EXPECT_EQ(NavMesh::Load(c.data, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }

    // Random damage to the tile: either refused, or a mesh that searches without harm.
    engine::testing::TestWorld w;
    auto* seeker = w.Create("S")->AddComponent<PathSeeker>();
    int answers = 0;
    seeker->RegisterCallback([&](PathResult&) { ++answers; });
    std::mt19937 rng(7);
    int accepted = 0;
    for (int i = 0; i < 300; ++i)
    {
        auto copy = bytes;
        for (int k = 0; k < 4; ++k)
            copy[24 + rng() % (copy.size() - 24)] = uint8_t(rng());
        auto mesh = NavMesh::Load(copy, error);
        if (!mesh)
            continue;
        ++accepted;
        w->GetSystem<PathService>().SetNavMesh(mesh);
        seeker->StartPath({-3, 0, -3}, {3, 0, 3});
        w->GetSystem<PathService>().WaitIdle();
        w.Step();
    }
    EXPECT_EQ(answers, accepted);
}

TEST(NavMeshBaker, RefusesBadTriangles)
{
    struct Case
    {
        const char* what;
        NavMeshInput input;
        const char* expected;
    };
    NavMeshInput outOfRange;
    outOfRange.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    outOfRange.indices = {0, 1, 3};
    NavMeshInput notFinite = outOfRange;
    notFinite.indices = {0, 1, 2};
    notFinite.vertices[1].x = INFINITY;
    NavMeshInput allWalls;
    allWalls.AddBox(Mat4::TRS({0, 0, 0}, Quaternion(1, 0, 0, 0), {10, 1, 10}), false);
    const Case cases[] = {
        {"no triangles", NavMeshInput{}, "no triangles"},
        {"index out of range", outOfRange, "index out of range"},
        {"infinite vertex", notFinite, "finite"},
        {"nothing walkable", allWalls, "nothing walkable"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(NavMeshBaker::Bake(c.input, {}, bytes, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace

namespace
{
TEST(PathServiceSceneMesh, TheFirstSearchBuildsFromTheSceneAndAnUnloadDropsIt)
{
    engine::testing::TestWorld w;
    SceneObject* ground = w.Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {10, 1, 10};
    box->walkable = true;
    auto* seeker = w.Create("Seeker")->AddComponent<PathSeeker>();
    std::vector<bool> errors;
    seeker->RegisterCallback([&](PathResult& r) { errors.push_back(r.IsError()); });
    auto& service = w->GetSystem<PathService>();
    seeker->StartPath({-3, 0, 0}, {3, 0, 0});
    service.WaitIdle();
    w.Step();
    ASSERT_EQ(errors, std::vector<bool>{false});
    EXPECT_TRUE(w.log().Contains(LogLevel::Info, "navigation mesh built from the scene"));

    w->UnloadScene(); // nothing walkable is left: searches fail, with one warning
    EXPECT_EQ(service.GetNavMesh(), nullptr);
    seeker = w.Create("Seeker")->AddComponent<PathSeeker>();
    seeker->RegisterCallback([&](PathResult& r) { errors.push_back(r.IsError()); });
    seeker->StartPath({-3, 0, 0}, {3, 0, 0});
    seeker->StartPath({-3, 0, 0}, {3, 0, 0});
    service.WaitIdle();
    w.Step();
    EXPECT_EQ(errors, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "no navigation mesh from the scene"));
}
} // namespace

namespace
{
// A floor a script builds, or marks walkable, after the first search is walked on by the next one;
// scripts reach the mark as a property.
TEST(PathServiceSceneMesh, MarkingGroundLaterBuildsTheSceneMeshAgain)
{
    const engine::reflect::FieldInfo* field = engine::reflect::ClassOf<BoxCollider>()->FindField("walkable");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->ScriptReadable() && field->ScriptWritable() && field->InScene());

    engine::testing::TestWorld w;
    SceneObject* ground = w.Create("Floor");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {10, 1, 10};
    auto* seeker = w.Create("Seeker")->AddComponent<PathSeeker>();
    std::vector<bool> errors;
    seeker->RegisterCallback([&](PathResult& r) { errors.push_back(r.IsError()); });
    auto& service = w->GetSystem<PathService>();
    auto search = [&]
    {
        seeker->StartPath({-3, 0, 0}, {3, 0, 0});
        service.WaitIdle();
        w.Step();
    };
    search(); // nothing walkable yet
    box->SetWalkable(true);
    search();
    box->SetWalkable(false);
    search();
    EXPECT_EQ(errors, (std::vector<bool>{true, false, true}));
}

TEST(PathServiceSceneMesh, MeshesMarkedWalkableAreGround)
{
    engine::testing::TestWorld w;
    SceneObject* floor = w.Create("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<MeshFilter>()->SetOwnedMesh(Mesh::CreateBox({12, 1, 12}));
    auto* marker = floor->AddComponent<WalkableMesh>();
    NavMeshInput input = NavMeshBaker::CollectScene(w.world());
    ASSERT_EQ(input.indices.size(), 36u);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(NavMeshBaker::Bake(input, {}, bytes, error)) << error;
    auto mesh = NavMesh::Load(bytes, error);
    ASSERT_NE(mesh, nullptr) << error;
    auto* seeker = w.Create("Seeker")->AddComponent<PathSeeker>();
    std::vector<Vector3> points;
    seeker->RegisterCallback([&](PathResult& r) { points = r.Points(); });
    w->GetSystem<PathService>().SetNavMesh(mesh);
    seeker->StartPath({-3, 0, 0}, {3, 0, 0});
    w->GetSystem<PathService>().WaitIdle();
    w.Step();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].y, 0.0f, 0.3f); // on the top of the box

    marker->walkable = false; // an obstacle only: nothing to walk on
    EXPECT_FALSE(NavMeshBaker::Bake(NavMeshBaker::CollectScene(w.world()), {}, bytes, error));
    marker->SetEnabled(false);
    EXPECT_TRUE(NavMeshBaker::CollectScene(w.world()).indices.empty());
}
} // namespace
