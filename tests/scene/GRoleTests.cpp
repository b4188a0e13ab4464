// Roles: loading found paths, passing waypoints, arriving, turning, the view and the controller,
// and walking a real baked scene around an obstacle; failed and late results change nothing.
#include "scene/GRole.h"

#include "engine/nav/PathResult.h"
#include "engine/nav/PathResultPool.h"
#include "engine/nav/PathSeeker.h"
#include "engine/nav/PathService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using game::GRole;

namespace
{

// Gives each test a fresh role, a Lua state that counts onPathComplete calls in the global loaded,
// and a result pool of its own. Paths can so be handed to the role's seeker directly, without a
// baked mesh or a search.
struct RoleFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;
    GRole* role = nullptr;
    PathResultPool pool;

    void SetUp() override
    {
        role = w.Create("Hero")->AddComponent<GRole>();
        lua.SetObject("role", role);
        ASSERT_TRUE(lua.Run("loaded = 0; role.onPathComplete = function() loaded = loaded + 1 end"));
    }
    // Hands the role's seeker a finished result with these points, as the service would.
    void Deliver(const std::vector<Vector3>& points, bool error = false)
    {
        PathResult* r = pool.Acquire();
        r->Assign(error, points);
        role->Seeker()->Deliver(*r);
        // Gives back the hold taken by Acquire. Tests then compare FreeCount with Size: the two
        // are equal only if the seeker and the role kept no result.
        r->Release();
    }
    int Loaded() { return static_cast<int>(lua.Number("loaded")); }
    Vector3 Move(float speed)
    {
        Vector3 v;
        // MovePath writes its answer through the last three arguments: the unit direction to the
        // waypoint times the speed, or zero without a path or after arrival.
        role->MovePath(speed, v.x, v.y, v.z);
        return v;
    }
};

TEST_F(RoleFixture, CreationFindsOrAddsTheControllerAndADisabledSeeker)
{
    ASSERT_NE(role->Controller(), nullptr);
    ASSERT_NE(role->Seeker(), nullptr);
    EXPECT_FALSE(role->Seeker()->IsEnabled());
    // A squared distance: 0.25 means that the role arrives within 0.5 units.
    EXPECT_FLOAT_EQ(role->sqrDisPickNextWayPoint, 0.25f);
    EXPECT_FALSE(role->IsCloseTo()); // no path yet
    EXPECT_EQ(Move(3.0f), Vector3(0.0f));

    // A template's own components are used as they are.
    SceneObject* o = w.Create("Template");
    auto* seeker = o->AddComponent<PathSeeker>();
    auto* controller = o->AddComponent<CharacterController>();
    // Added after the seeker and the controller, so that it finds them as it is created. The
    // seeker it finds stays enabled, unlike the one it adds itself.
    GRole* r = o->AddComponent<GRole>();
    EXPECT_EQ(r->Seeker(), seeker);
    EXPECT_TRUE(seeker->IsEnabled());
    EXPECT_EQ(r->Controller(), controller);
}

TEST_F(RoleFixture, LoadingAResult)
{
    // Away from the origin, so that the point put in front of a one-point path can be told from a
    // default position.
    role->GetTransform()->SetPosition({1, 0, 2});
    struct Case
    {
        const char* what;
        std::vector<Vector3> points;
        std::vector<Vector3> path;
    } cases[] = {
        {"one point: the role's position starts it", {{5, 0, 5}}, {{1, 0, 2}, {5, 0, 5}}},
        {"several points as they came", {{1, 0, 2}, {3, 0, 2}, {3, 0, 6}}, {{1, 0, 2}, {3, 0, 2}, {3, 0, 6}}},
        {"no points: an empty path", {}, {}},
    };
    int calls = 0;
    for (const Case& c : cases)
    {
        Deliver(c.points);
        EXPECT_EQ(role->PathPoints(), c.path) << c.what;
        EXPECT_EQ(role->PathIndex(), 0) << c.what;
        // The empty result counts as well: a result without an error is loaded and calls the
        // script, however few points it has.
        EXPECT_EQ(Loaded(), ++calls) << c.what;
    }
    EXPECT_EQ(pool.FreeCount(), pool.Size()); // every result went back
}

TEST_F(RoleFixture, AFailedResultChangesNothingAndCallsNoScript)
{
    Deliver({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}});
    // Moves the heading from the start of the path to index 1. If the failed result reset the
    // index to 0, the comparison below would show it.
    Move(1.0f);
    const auto path = role->PathPoints();
    const int index = role->PathIndex();
    Deliver({{9, 0, 9}, {8, 0, 8}}, true);
    EXPECT_EQ(role->PathPoints(), path);
    EXPECT_EQ(role->PathIndex(), index);
    EXPECT_EQ(Loaded(), 1);
    EXPECT_EQ(pool.FreeCount(), pool.Size());
}

// The first point is the start of the path and is passed at any distance. After it, waypoints are
// passed while their squared horizontal distance is below 3, but never the last one. Standing at x
// 1 on points 0 to 4, the squares for indices 1, 2 and 3 are 0, 1 and 4, so the role heads for 3.
// 1.73 squared is 2.9929 and is passed, 1.74 squared is 3.0276 and is not.
TEST_F(RoleFixture, WaypointsArePassedWithinRootThreeHorizontally)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3> path;
        Vector3 at;
        int heading;
    } cases[] = {
        {"1 unit apart: the first at least sqrt 3 away",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
         {1, 0, 0},
         3},
        {"the last is never skipped", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 0, 0}, 2},
        {"a waypoint straight above is passed", {{0, 0, 0}, {0, 3, 0}, {5, 0, 0}}, {0, 0, 0}, 2},
        {"a waypoint straight below is passed", {{0, 0, 0}, {0, -3, 0}, {5, 0, 0}}, {0, 0, 0}, 2},
        {"one straight above that is the last is kept", {{2, 0, 0}, {0, 3, 0}}, {0, 0, 0}, 1},
        {"1.73 away is passed", {{0, 0, 0}, {1.73f, 0, 0}, {9, 0, 0}}, {0, 0, 0}, 2},
        {"1.74 away is not", {{0, 0, 0}, {1.74f, 0, 0}, {9, 0, 0}}, {0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        role->GetTransform()->SetPosition(c.at);
        Deliver(c.path);
        // Speed 0 still passes waypoints, so the index can be checked without the role leaving the
        // position of the case.
        Move(0.0f);
        EXPECT_EQ(role->PathIndex(), c.heading) << c.what;
    }
}

TEST_F(RoleFixture, ArrivalIsWithinTheThresholdOfTheLastWaypoint)
{
    struct Case
    {
        float distance;
        bool arrived;
    } cases[] = {{0.5f, true}, {0.51f, false}, {0.0f, true}, {3.0f, false}};
    for (const Case& c : cases)
    {
        role->GetTransform()->SetPosition({0, 0, 0});
        // The start lies 5 units behind the role and is passed all the same, which leaves the last
        // waypoint as the heading from the first call on.
        Deliver({{-5, 0, 0}, {c.distance, 0, 0}});
        // 0.5 squared equals the threshold of 0.25 and counts as arrived. 0.51 squared is 0.2601,
        // so the role goes on at full speed, with no slowing down near the goal.
        const Vector3 v = Move(2.0f);
        // True even at 3 units: IsCloseTo tells that the last waypoint is the one headed for, not
        // that the role is near it. Code that needs the arrival must check the distance too.
        EXPECT_TRUE(role->IsCloseTo()) << c.distance;
        if (c.arrived)
            EXPECT_EQ(v, Vector3(0.0f)) << c.distance;
        else
            EXPECT_EQ(v, Vector3(2, 0, 0)) << c.distance;
    }
    // A raised threshold counts from further away.
    role->sqrDisPickNextWayPoint = 9.0f;
    role->GetTransform()->SetPosition({0, 0, 0});
    // 3 squared is exactly the raised threshold of 9, which is included. The same distance was
    // still walked in the table above.
    Deliver({{-5, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(Move(2.0f), Vector3(0.0f));
}

TEST_F(RoleFixture, TurningTowardTheWay)
{
    // A leg exactly along x moves the role without turning it.
    Deliver({{0, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(Move(1.0f), Vector3(1, 0, 0));
    Vector3 f = role->GetTransform()->Forward();
    EXPECT_NEAR(f.z, 1.0f, 1e-6f);

    // Speed 0 goes nowhere but still faces the next waypoint; y of the way is reported, not used.
    role->GetTransform()->SetPosition({0, 0, 0});
    Deliver({{0, 0, 0}, {3, 0, 4}});
    EXPECT_EQ(Move(0.0f), Vector3(0.0f));
    f = role->GetTransform()->Forward();
    // The way (3, 0, 4) is 5 long, so the role faces (3/5, 0, 4/5).
    EXPECT_NEAR(f.x, 0.6f, 1e-5f);
    EXPECT_NEAR(f.z, 0.8f, 1e-5f);
    role->GetTransform()->SetPosition({0, 0, 0});
    Deliver({{0, 0, 0}, {0, 3, 4}});
    const Vector3 v = Move(5.0f);
    // The way (0, 3, 4) is 5 long as well, so speed 5 gives it back unchanged, height included.
    EXPECT_NEAR(v.y, 3.0f, 1e-5f);
    EXPECT_NEAR(v.z, 4.0f, 1e-5f);
}

TEST_F(RoleFixture, InitRoleAttachesTheView)
{
    struct Case
    {
        float scale;
        // At scale 1 the model keeps its own scale of 2. The 0.5 replaces that scale and is not
        // multiplied with it, which would give 1.
        Vector3 expected;
    } cases[] = {{1.0f, {2, 2, 2}}, {0.5f, {0.5f, 0.5f, 0.5f}}};
    for (const Case& c : cases)
    {
        SceneObject* view = w.Create("Model");
        view->GetTransform()->SetPosition({4, 5, 6});
        view->GetTransform()->SetRotation(Quat::Euler(0, 40, 0));
        view->GetTransform()->SetLocalScale({2, 2, 2});
        role->GetTransform()->SetPosition({1, 0, 1});
        // The last argument switches the seeker on. It is false in these passes, so the seeker
        // must still be disabled after the loop.
        role->InitRole(view, c.scale, false);
        EXPECT_EQ(view->GetName(), "View");
        EXPECT_EQ(view->GetTransform()->GetParent(), role->GetTransform());
        EXPECT_EQ(view->GetTransform()->GetLocalPosition(), Vector3(0.0f));
        EXPECT_TRUE(Quat::Approximately(view->GetTransform()->GetLocalRotation(), Quat::Identity()));
        EXPECT_EQ(view->GetTransform()->GetLocalScale(), c.expected) << c.scale;
        w->DestroyNow(view);
    }
    EXPECT_FALSE(role->Seeker()->IsEnabled());
    role->InitRole(w.Create("Model"), 1.0f, true);
    EXPECT_TRUE(role->Seeker()->IsEnabled());

    role->InitCharCtrl(0.3f, 1.6f);
    // The center is half the height, 1.6 / 2 = 0.8, which puts the foot of the capsule at the
    // role's origin.
    EXPECT_EQ(role->Controller()->center, Vector3(0, 0.8f, 0));
    EXPECT_FLOAT_EQ(role->Controller()->radius, 0.3f);
    EXPECT_FLOAT_EQ(role->Controller()->height, 1.6f);
}

TEST_F(RoleFixture, ResultsAfterDisposeAreReleasedWithoutLoading)
{
    Deliver({{0, 0, 0}, {1, 0, 0}});
    role->Dispose();
    EXPECT_TRUE(role->IsDisposed());
    EXPECT_TRUE(role->PathPoints().empty());
    // The seeker is still on the object until the end of the frame, and a result may come in.
    PathSeeker* seeker = role->GetSceneObject()->GetComponent<PathSeeker>();
    ASSERT_NE(seeker, nullptr);
    PathResult* r = pool.Acquire();
    r->Assign(false, {{0, 0, 0}, {7, 0, 7}});
    seeker->Deliver(*r);
    r->Release();
    EXPECT_TRUE(role->PathPoints().empty());
    // The 1 comes from the delivery before Dispose. The late result is not loaded, yet it still
    // has to go back to the pool.
    EXPECT_EQ(Loaded(), 1);
    EXPECT_EQ(pool.FreeCount(), pool.Size());
    // What a script still calls on it does nothing.
    EXPECT_EQ(Move(3.0f), Vector3(0.0f));
    role->SearchPath(1, 0, 1);
    w.Step();
    EXPECT_FALSE(w.log().Contains(LogLevel::Warning, "released more often"));
}

// A real scene: ground, a wall across the straight way, an island nothing leads to; the mesh is
// baked from the colliders and the role walks with its capsule controller.
struct BakedSceneFixture : RoleFixture
{
    void SetUp() override
    {
        // Center -0.5 and height 1 put the top of the ground at y 0, and it reaches from -10 to 10
        // in x and z. The island starts at x 28, which leaves a gap of 18 units that no path can
        // cross.
        Box({0, -0.5f, 0}, {20, 1, 20}, true);
        Box({0, 1, 0}, {2, 2, 8}, false); // x -1..1, z -4..4
        Box({30, -0.5f, 0}, {4, 1, 4}, true);
        // Called by hand because this override replaces the base version. It creates the role and
        // the Lua state's objects, which the lines below need.
        RoleFixture::SetUp();
        role->GetTransform()->SetPosition({-6, 0.05f, 0});
        role->InitRole(w.Create("Model"), 1.0f, true);
        role->InitCharCtrl(0.4f, 1.8f);
        std::string error;
        // Runs after the boxes are placed, since the mesh is made from their colliders. A failed
        // bake is fatal here, and googletest then skips the test body.
        ASSERT_TRUE(w->GetSystem<PathService>().BuildFromScene({}, error)) << error;
    }
    void Box(Vector3 pos, Vector3 size, bool walkable)
    {
        SceneObject* o = w.Create(walkable ? "Ground" : "Wall");
        o->GetTransform()->SetPosition(pos);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->walkable = walkable;
    }
    void Settle()
    {
        // Waiting lets the searches finish, but their results are handed to the seekers only in
        // the following step. Without the wait, the frame in which a result arrives would depend
        // on thread timing.
        w->GetSystem<PathService>().WaitIdle();
        w.Step();
    }
};

TEST_F(BakedSceneFixture, WalksAroundTheWallToItsGoal)
{
    const Vector3 goal(6, 0, 0.5f);
    ASSERT_TRUE(lua.Run("role.onUpdate = function() role:MovePath(4) end"));
    role->SearchPath(goal.x, goal.y, goal.z);
    EXPECT_EQ(Loaded(), 0); // the result comes in a later frame
    Settle();
    ASSERT_EQ(Loaded(), 1);
    // The wall cuts the straight way, so the path needs at least one corner between its start and
    // its end.
    ASSERT_GE(role->PathPoints().size(), 3u);
    int frames = 0;
    for (; frames < 300; ++frames)
    {
        const Vector3 p = role->GetTransform()->GetPosition();
        // The capsule (radius 0.4) never overlaps the wall, x -1..1 and z -4..4.
        const float gap =
            std::hypot(std::max(std::fabs(p.x) - 1.0f, 0.0f), std::max(std::fabs(p.z) - 4.0f, 0.0f));
        // Beside the wall at x -1.5, z 0 the gap is 0.5; past a corner it is the diagonal
        // distance, and inside the wall both parts clamp to 0. The 0.01 below the radius is room
        // for contact tolerance.
        EXPECT_GE(gap, 0.39f) << "frame " << frames << " at " << p.x << ", " << p.z;
        const Vector3 d = p - role->PathPoints().back();
        // Both conditions are needed: the role heads for the last waypoint, and it is within the
        // arrival distance of it. The path may pass close to its end earlier.
        if (role->IsCloseTo() && glm::dot(d, d) <= role->sqrDisPickNextWayPoint)
            break;
        w.Step();
    }
    // 300 frames are ten seconds, or 40 units at speed 4, far more than the way around the wall.
    // Reaching the limit means that the role got stuck.
    EXPECT_LT(frames, 300);
    const Vector3 p = role->GetTransform()->GetPosition();
    EXPECT_LE(glm::distance(p, role->PathPoints().back()), 0.5f);
    // Height is left out because the goal lies at y 0 and the role may rest slightly above it. The
    // limit is the arrival distance of 0.5 plus 0.1 for a path that ends a little beside the goal.
    EXPECT_LT(glm::distance(Vector3(p.x, 0, p.z), goal), 0.6f);
    EXPECT_TRUE(role->Controller()->IsGrounded());
    // Arrived: MovePath keeps answering zero.
    w.Step(5);
    EXPECT_EQ(Move(4.0f), Vector3(0.0f));
}

TEST_F(BakedSceneFixture, SearchesThatCannotSucceedLoadNothing)
{
    Deliver({{-6, 0, 0}, {-5, 0, 0}}); // a path to keep
    const auto path = role->PathPoints();
    const Vector3 goals[] = {
        {30, 0, 0},  // the island: no way there
        {60, 0, 60}, // off the mesh
        {0, 40, 0},  // far above it
        {NAN, 0, 0}, // not a point at all
    };
    for (const Vector3& g : goals)
    {
        role->SearchPath(g.x, g.y, g.z);
        Settle();
        EXPECT_EQ(role->PathPoints(), path);
        // The 1 is the path delivered by hand at the top. A failed search neither replaces that
        // path nor calls the script.
        EXPECT_EQ(Loaded(), 1);
    }
    // Each search was answered, the failed ones too, so none is left waiting in the seeker.
    EXPECT_EQ(role->Seeker()->PendingCount(), 0);

    // A switched-off seeker answers too, with a failure.
    role->Seeker()->SetEnabled(false);
    role->SearchPath(6, 0, 0);
    Settle();
    EXPECT_EQ(role->PathPoints(), path);
    EXPECT_EQ(Loaded(), 1);
}

TEST_F(BakedSceneFixture, ARealResultArrivingAfterDisposeIsNotLoaded)
{
    role->SearchPath(6, 0, 0.5f);
    // Finishes the search without handing over its result, so the result is still on its way when
    // the role is disposed.
    w->GetSystem<PathService>().WaitIdle();
    role->Dispose();
    // The step below destroys the object, after which the raw role pointer must not be used. The
    // handle can still be asked whether the role lives.
    const Handle<GRole> kept(role);
    w.Step(); // the result comes in this frame, the object goes at its end
    EXPECT_FALSE(kept.IsAlive());
    EXPECT_EQ(Loaded(), 0);
    w.Step();
    EXPECT_FALSE(w.log().Contains(LogLevel::Warning, "released more often"));
}

// Roles on a walkable floor box with a baked mesh, each walking its found path from its own
// per-frame callback, as a game drives them.
struct FloorFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;
    std::vector<GRole*> roles;

    void Box(Vector3 pos, Vector3 size, bool walkable)
    {
        SceneObject* o = w.Create(walkable ? "Ground" : "Wall");
        o->GetTransform()->SetPosition(pos);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->walkable = walkable;
    }
    void Bake()
    {
        std::string error;
        ASSERT_TRUE(w->GetSystem<PathService>().BuildFromScene({}, error)) << error;
    }
    GRole* Role(Vector3 at, float radius)
    {
        SceneObject* o = w.Create("Role");
        o->GetTransform()->SetPosition(at);
        GRole* r = o->AddComponent<GRole>();
        r->InitRole(w.Create("Model"), 1.0f, true);
        r->InitCharCtrl(radius, 1.8f);
        // The position in the list names the Lua global: r0, r1 and so on. Once a test clears the
        // list, the names start again at r0.
        const std::string name = "r" + std::to_string(roles.size());
        lua.SetObject(name.c_str(), r);
        // Lua looks the global up at each call, not when the function is made. An old role must
        // therefore be destroyed before its name is used again, or its callback would move the new
        // role.
        EXPECT_TRUE(lua.Run(name + ".onUpdate = function() " + name + ":MovePath(4) end"));
        roles.push_back(r);
        return r;
    }
    static bool Arrived(const GRole* r)
    {
        // Before a result has been loaded there is no last point, and back() on an empty vector is
        // undefined.
        if (r->PathPoints().empty())
            return false;
        const Vector3 d = r->GetTransform()->GetPosition() - r->PathPoints().back();
        return r->IsCloseTo() && glm::dot(d, d) <= r->sqrDisPickNextWayPoint;
    }
    // Steps until every role has arrived or the frames run out; the lowest height any role had.
    float WalkAll(int frames)
    {
        float lowest = 1e9f;
        for (int i = 0; i < frames; ++i)
        {
            // Stays true when there are no roles: the loop then ends before its first step and 1e9
            // is returned. Heights are read before each step, so the state after the very last
            // step is not measured.
            bool all = true;
            for (const GRole* r : roles)
            {
                lowest = std::min(lowest, r->GetTransform()->GetPosition().y);
                all = all && Arrived(r);
            }
            if (all)
                break;
            w.Step();
        }
        return lowest;
    }
};

TEST_F(FloorFixture, RolesMadeAtOneSpotArePushedApartSidewaysNeverThroughTheFloor)
{
    Box({0, -0.1f, 0}, {20, 0.2f, 20}, true); // a thin floor: a push down goes through it
    Bake();
    struct Case
    {
        const char* what;
        // Height 0.8 with radius 0.4 is a plain sphere, its axis shrunk to a point at y 0.4.
        // Height 1.8 with radius 0.6 has its axis from y 0.6 to 1.2. The shortest line between the
        // two is vertical, so pushing along it would drive one role into the floor.
        float radiusA, heightA, radiusB, heightB;
    } cases[] = {
        {"unequal, one short: their axes lie one above the other", 0.4f, 0.8f, 0.6f, 1.8f},
        {"unequal, the same height", 0.4f, 1.8f, 0.6f, 1.8f},
        {"equal", 0.5f, 1.8f, 0.5f, 1.8f},
    };
    for (const Case& c : cases)
    {
        const Vector3 start(-5, 0, 0), goal(5, 0, 3);
        GRole* a = Role(start, c.radiusA);
        GRole* b = Role(start, c.radiusB);
        // Role() makes every capsule 1.8 high, so the heights of the case are set here, before the
        // first step.
        a->InitCharCtrl(c.radiusA, c.heightA);
        b->InitCharCtrl(c.radiusB, c.heightB);
        a->SearchPath(goal.x, goal.y, goal.z);
        b->SearchPath(goal.x, goal.y, goal.z);
        w->GetSystem<PathService>().WaitIdle();
        for (int frame = 0; frame < 200; ++frame)
        {
            w.Step();
            const Vector3 pa = a->GetTransform()->GetPosition(), pb = b->GetTransform()->GetPosition();
            // Summing the absolute heights catches a role that sinks through the floor as well as
            // one that is lifted onto the other.
            ASSERT_LT(std::fabs(pa.y) + std::fabs(pb.y), 0.05f) << c.what << ", frame " << frame;
            // Never standing in each other after the first move.
            ASSERT_GT(std::hypot(pa.x - pb.x, pa.z - pb.z), c.radiusA + c.radiusB - 0.02f)
                << c.what << ", frame " << frame;
        }
        // Both walked the path; one stands on the goal, the other as near as the first allows.
        for (GRole* r : {a, b})
        {
            EXPECT_LT(glm::distance(r->GetTransform()->GetPosition(), goal), c.radiusA + c.radiusB + 0.1f)
                << c.what;
            EXPECT_TRUE(r->Controller()->IsGrounded()) << c.what;
            // Destroyed before the next case, which starts at the same spot and reuses the names.
            // The list is cleared below because its pointers are dead by then.
            w->DestroyNow(r->GetSceneObject());
        }
        roles.clear();
    }
}

TEST_F(FloorFixture, ARoleGoesRoundAWallsEndToItsGoal)
{
    // A wall 8 long, 1.2 high, 0.6 thick straight across the way; the path turns at its ends.
    Box({0, -0.5f, 0}, {24, 1, 24}, true);
    // Spans x -4 to 4 and z -0.3 to 0.3, standing on the ground. Each start and goal lie on
    // opposite sides in z, so each way leads around an end.
    Box({0, 0.6f, 0}, {8, 1.2f, 0.6f}, false);
    Bake();
    struct Case
    {
        Vector3 start, goal;
        // The mesh is baked once for all cases, so the same corners have to work for a capsule of
        // 0.4 and for one of 0.6.
        float radius;
    } cases[] = {
        {{0.5f, 0.05f, -4}, {0, 0, 4}, 0.4f},
        {{0.5f, 0.05f, -4}, {0, 0, 4}, 0.6f},
        {{-2, 0.05f, -1.5f}, {-1, 0, 1.5f}, 0.4f},
        {{3, 0.05f, 2}, {2, 0, -1.2f}, 0.5f},
    };
    for (const Case& c : cases)
    {
        GRole* r = Role(c.start, c.radius);
        r->SearchPath(c.goal.x, c.goal.y, c.goal.z);
        w->GetSystem<PathService>().WaitIdle();
        // Hands over the path found above. WalkAll would otherwise start with an empty path.
        w.Step();
        ASSERT_GE(r->PathPoints().size(), 3u);
        WalkAll(600);
        const Vector3 p = r->GetTransform()->GetPosition();
        EXPECT_TRUE(Arrived(r)) << "radius " << c.radius << " from " << c.start.x << ", " << c.start.z
                                << " stopped at " << p.x << ", " << p.z;
        w->DestroyNow(r->GetSceneObject());
        roles.clear();
    }
}

TEST_F(RoleFixture, ScriptsSeeTheRole)
{
    EXPECT_DOUBLE_EQ(lua.Number("role.sqrDisPickNextWayPoint"), 0.25);
    ASSERT_TRUE(lua.Run("role.sqrDisPickNextWayPoint = 1"));
    EXPECT_FLOAT_EQ(role->sqrDisPickNextWayPoint, 1.0f);
    EXPECT_FALSE(lua.Bool("role:IsCloseTo()"));
    Deliver({{0, 0, 0}, {0, 0, 5}});
    // In Lua the three output arguments become return values. The waypoint is 5 units along z, 25
    // squared and beyond the threshold of 1 set above, so speed 2 gives vz 2.
    EXPECT_TRUE(lua.Run("vx, vy, vz = role:MovePath(2)"));
    EXPECT_DOUBLE_EQ(lua.Number("vz"), 2.0);
    EXPECT_NE(lua.Error("role:InitRole(nil, 1, true)").find("GRole.InitRole"), std::string::npos);
    // Called with a dot, so nil takes the place of the role itself. The error has to name the
    // method, so that a script's author can find the call.
    EXPECT_NE(lua.Error("role.MovePath(nil, 1)").find("MovePath"), std::string::npos);
}

} // namespace
