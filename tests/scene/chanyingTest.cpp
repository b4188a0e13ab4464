/*
 * Follows the frozen copies a skinned character leaves behind, from the first one to the last
 * one's removal. chuxian bakes the skin's present pose into a new root object named yingzi; jihuo
 * starts a run that makes such objects as the world steps, darkens their vertex colours and
 * removes them. The tests find the copies by that name, count them with LiveSnapshots, or hold
 * handles that tell when one has gone. Timing is counted in world steps of 1/30 s.
 */
#include "SceneTestSupport.h"

#include "scene/chanying.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using game::chanying;
using game::test::SceneFixture;

// A hero with a skinned body and the trail component as two children. The body mesh and the
// material belong to this struct, not to the world, so keep it alive while the world steps.
struct Trail
{
    std::unique_ptr<engine::Mesh> body{engine::Mesh::CreateBox()};
    engine::Material material;
    chanying* trail = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;

    explicit Trail(SceneFixture& s, float shichang = 1.0f, float jiange = 0.02f)
    {
        engine::SceneObject* hero = s.world.Create("Hero");
        hero->GetTransform()->SetPosition({2, 0, 3});
        hero->GetTransform()->SetEulerAngles({0, 45, 0});
        skin = s.world.Create("Body", hero->GetTransform())->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMesh(body.get());
        engine::SceneObject* fx = s.world.Create("Trail", hero->GetTransform());
        // Inactive until the fields are set, so the component starts with the final values.
        fx->SetActive(false);
        trail = fx->AddComponent<chanying>();
        trail->meshs = {engine::Handle<engine::SkinnedMeshRenderer>(skin)};
        trail->material = engine::Handle<engine::Material>(&material);
        trail->shichang = shichang;
        trail->jiange = jiange;
        trail->eulerAngle = {0, 10, 0};
        trail->size = {1, 2, 1};
        fx->SetActive(true);
    }
};

TEST(chanying, SnapshotsTakeThePoseAndThePlaceOfTheCharacter)
{
    SceneFixture s;
    Trail t(s);
    // 1.0 s at one per 0.02 s.
    EXPECT_EQ(t.trail->SnapshotSlots(), 50);
    engine::SceneObject* shot = t.trail->chuxian(t.skin);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetName(), "yingzi");
    // Being a root, the copy stays behind when the hero moves on.
    EXPECT_EQ(shot->GetTransform()->GetParent(), nullptr);
    EXPECT_TRUE(engine::Vec3::Approximately(shot->GetTransform()->GetPosition(), {2, 0, 3}));
    // The hero's 45 degrees plus the 10 of eulerAngle.
    EXPECT_NEAR(shot->GetTransform()->GetEulerAngles().y, 55.0f, 0.01f);
    EXPECT_EQ(shot->GetTransform()->GetLocalScale(), engine::Vector3(1, 2, 1));
    EXPECT_EQ(shot->GetComponent<engine::MeshRenderer>()->sharedMaterial(), &t.material);
    const engine::Mesh* baked = shot->GetComponent<engine::MeshFilter>()->mesh();
    ASSERT_NE(baked, nullptr);
    // The skin has no bones here, so the bake equals the shared mesh; the place is in the
    // transform alone.
    EXPECT_EQ(baked->vertices, t.body->vertices);
    // The snapshot owns its mesh.
    engine::Handle<engine::Mesh> mesh(const_cast<engine::Mesh*>(baked));
    s.world->DestroyNow(shot);
    EXPECT_FALSE(mesh.IsAlive());

    const struct
    {
        // An interval of zero or less gives no slots instead of a division; 1.0 / 0.3 = 3.33 gives
        // 3.
        float shichang, jiange;
        int slots;
    } sizes[] = {{1.0f, 0.0f, 0}, {1.0f, -1.0f, 0}, {0.5f, 0.1f, 5}, {1.0f, 0.3f, 3}};
    for (const auto& c : sizes)
        EXPECT_EQ(Trail(s, c.shichang, c.jiange).trail->SnapshotSlots(), c.slots)
            << c.shichang << "/" << c.jiange;
}

TEST(chanying, TheTrailFadesFromWhiteToBlackAndGoes)
{
    SceneFixture s;
    Trail t(s);
    s.world.Step(); // started from inside a frame, as a clip event or a button would
    t.trail->jihuo();
    // The first snapshot is made at once, on the characters' layer, white.
    EXPECT_EQ(t.trail->LiveSnapshots(), 1);
    engine::SceneObject* first = s.world->Find("yingzi");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLayer(), engine::Layers::NameToLayer("Player"));
    // Later copies share the name, so only a handle can follow this one.
    engine::Handle<engine::SceneObject> firstHandle(first);
    const engine::Mesh* mesh = first->GetComponent<engine::MeshFilter>()->mesh();
    ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
    // One frame of the half-second fade is already counted: 1 - 0.0667 = 0.933.
    EXPECT_NEAR(mesh->colors[0].r, 1.0f - (1.0f / 30.0f) / 0.5f, 1e-4f);
    s.world.Step(7); // 0.25 s in: half faded
    // The mesh goes with its snapshot, so this must hold before the colours are read again.
    ASSERT_TRUE(firstHandle.IsAlive());
    // Eight frame times, the first and seven steps: (8/30) / 0.5 = 8/15, leaving about 0.467.
    EXPECT_NEAR(mesh->colors[0].r, 1.0f - 8.0f / 15.0f, 1e-3f);
    // Only the colour darkens; alpha stays full.
    EXPECT_EQ(mesh->colors[0].a, 1.0f);
    // Gone once its half second is over; at one snapshot per 1/30 s frame about 15 are alive then
    // (25 at the 0.02 s interval on a faster clock).
    s.world.Step(9);
    EXPECT_FALSE(firstHandle.IsAlive());
    EXPECT_NEAR(t.trail->LiveSnapshots(), 15, 2);
    // Longer than the 1 s of shichang and the last copy's half second together.
    s.world.StepSeconds(2.0);
    EXPECT_EQ(t.trail->LiveSnapshots(), 0);
    EXPECT_EQ(s.world->Find("yingzi"), nullptr);
}

TEST(chanying, SnapshotsGoWithTheComponentAndAGoneMeshEndsTheTrail)
{
    SceneFixture s;
    Trail t(s);
    t.trail->jihuo();
    s.world.Step(3);
    EXPECT_GT(t.trail->LiveSnapshots(), 1);
    // The copies are roots, not children, so the component itself has to remove them.
    s.world->DestroyNow(t.trail->GetSceneObject());
    EXPECT_EQ(s.world->Find("yingzi"), nullptr);
    s.world.Step(3);

    Trail other(s);
    other.trail->jihuo();
    s.world->DestroyNow(other.skin->GetSceneObject());
    // Had the run gone on, copies younger than half a second would still be alive now.
    s.world.StepSeconds(1.0);
    EXPECT_EQ(other.trail->LiveSnapshots(), 0);
    EXPECT_EQ(s.Log().Count(engine::LogLevel::Error), 0u);
}

// A skinned character whose bone moves every frame leaves one frozen pose per frame, lit like it
// (the bake carries the posed normals).
TEST(chanying, ASkinnedCharacterLeavesTheSuccessivePosesOfItsBones)
{
    SceneFixture s;
    Trail t(s);
    // One known normal everywhere makes the turned result easy to predict.
    t.body->normals.assign(t.body->vertices.size(), engine::Vector3(0, 1, 0));
    // Each vertex hangs wholly on bone 0, and with an identity bind pose it moves exactly as the
    // arm does.
    t.body->boneWeights.assign(t.body->vertices.size(), engine::BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    t.body->bindposes = {engine::Matrix4x4(1.0f)};
    engine::SceneObject* arm = s.world.Create("Arm", t.skin->GetTransform());
    t.skin->bones = {engine::Handle<engine::Transform>(arm->GetTransform())};
    s.world.Step();
    t.trail->jihuo();
    std::vector<engine::Handle<engine::SceneObject>> shots;
    for (int frame = 1; frame <= 3; ++frame)
    {
        arm->GetTransform()->SetLocalPosition({float(frame), 0, 0});
        arm->GetTransform()->SetLocalEulerAngles({0, 0, 90.0f * float(frame)});
        s.world.Step();
    }
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* o : s.world->Roots())
        if (o->GetName() == "yingzi")
            found.push_back(o);
    // One from jihuo itself and one per step; after 3/30 s none has faded out yet.
    ASSERT_EQ(found.size(), 4u);
    // Newest last: the snapshot of frame 3 holds the bone three units along, turned 270 degrees.
    const engine::Mesh* last = found.back()->GetComponent<engine::MeshFilter>()->mesh();
    engine::Mesh expected;
    // The arm still stands as in frame 3, so baking now gives the pose to expect.
    t.skin->BakeMesh(expected);
    ASSERT_EQ(last->vertices.size(), expected.vertices.size());
    for (size_t v = 0; v < expected.vertices.size(); ++v)
        EXPECT_TRUE(engine::Vec3::Approximately(last->vertices[v], expected.vertices[v]));
    // Turning (0, 1, 0) by 270 degrees about z gives (1, 0, 0).
    EXPECT_TRUE(engine::Vec3::Approximately(last->normals[0], {1, 0, 0}));
    const engine::Mesh* first = found.front()->GetComponent<engine::MeshFilter>()->mesh();
    // Taken before the arm moved, and untouched by the later poses.
    EXPECT_TRUE(engine::Vec3::Approximately(first->vertices[0], t.body->vertices[0]));
}

} // namespace
