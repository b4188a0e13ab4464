/*
 * Checks the transform hierarchy: how local values combine into world values, what reparenting
 * preserves, how siblings and paths are looked up, and when cached matrices are recomputed.
 * Objects are made in a fresh test world, changed through setters and read back at once, without
 * stepping a frame. The caching tests read two static counters of Transform, so they compare
 * against a value taken just before the change rather than against zero.
 */
#include "support/TestWorld.h"

#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace
{
// Compares each axis within an absolute 1e-4, since rotations leave small float errors. A failure
// is reported at a line in this helper, so the label is what tells which check failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

TEST(TransformTest, WorldValuesComposeThroughTheHierarchy)
{
    TestWorld w;
    Transform* parent = w.Create("P")->GetTransform();
    Transform* child = w.Create("C", parent)->GetTransform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quat::Euler(0, 90, 0)); // yaw: forward becomes right
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});

    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), and then
    // added to the parent's (10, 0, 0).
    ExpectNear(child->GetPosition(), {12, 0, 0}, "position");
    ExpectNear(child->Forward(), {1, 0, 0}, "forward");
    ExpectNear(child->GetLossyScale(), {2, 2, 2}, "lossy scale");
    ExpectNear(child->InverseTransformPoint(child->GetPosition()), {0, 0, 0}, "inverse point");
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0}, "direction ignores scale");
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0}, "vector keeps scale");
}

TEST(TransformTest, SetParentKeepsWorldOrLocalValues)
{
    TestWorld w;
    Transform* parent = w.Create("P")->GetTransform();
    parent->SetPosition({5, 0, 0});
    parent->SetRotation(Quat::Euler(0, 90, 0));

    Transform* a = w.Create("A")->GetTransform();
    a->SetPosition({1, 2, 3});
    a->SetParent(parent, true);
    ExpectNear(a->GetPosition(), {1, 2, 3}, "world position stays");

    Transform* b = w.Create("B")->GetTransform();
    b->SetLocalPosition({0, 0, 1});
    b->SetParent(parent, false);
    ExpectNear(b->GetLocalPosition(), {0, 0, 1}, "local position stays");
    // The yaw of 90 turns the local (0, 0, 1) into (1, 0, 0), and the parent's x of 5 makes it 6.
    ExpectNear(b->GetPosition(), {6, 0, 0}, "so the world position moves");

    // A cycle is refused.
    parent->SetParent(a, true);
    // The object a is already a child of parent, so the call must change nothing: parent stays a
    // root and the refusal shows up in the log.
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "SetParent"));
}

TEST(TransformTest, SiblingOrderAndPaths)
{
    TestWorld w;
    Transform* root = w.Create("Root")->GetTransform();
    Transform* a = w.Create("A", root)->GetTransform();
    Transform* b = w.Create("B", root)->GetTransform();
    Transform* deep = w.Create("Deep", b)->GetTransform();
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_EQ(root->Find("B/Deep"), deep);
    EXPECT_EQ(root->Find("B/Missing"), nullptr);
    EXPECT_EQ(deep->GetPath(), "Root/B/Deep");
    // An index past the two children gives null instead of failing.
    EXPECT_EQ(root->GetChild(7), nullptr);
}

TEST(TransformTest, WorldMatricesAreRecomputedOnlyAfterAChangeAbove)
{
    TestWorld w;
    std::vector<Transform*> chain{w.Create("0")->GetTransform()};
    for (int i = 1; i < 10; ++i)
        chain.push_back(w.Create(std::to_string(i), chain.back())->GetTransform());
    // Fills the caches of the whole chain, so the count taken next starts from a state with
    // nothing left to compute.
    chain.back()->GetPosition();

    uint64_t before = Transform::s_MatrixComputations;
    for (int i = 0; i < 100; ++i)
        chain.back()->GetPosition();
    EXPECT_EQ(Transform::s_MatrixComputations, before) << "clean reads are cached";

    chain[5]->SetLocalPosition({1, 0, 0});
    chain.back()->GetPosition();
    // Nodes 5 to 9 are the moved one and its four descendants, which makes 5 computations. Nodes 0
    // to 4 lie above the change and keep their matrices.
    EXPECT_EQ(Transform::s_MatrixComputations, before + 5) << "only the moved node and below recompute";
    ExpectNear(chain.back()->GetPosition(), {1, 0, 0}, "and see the move");
}

// Moving a root, alone and then with a child: the cached world values, the moved flag and the move
// count follow both times, and the child follows its parent.
TEST(TransformTest, MovingARootRefreshesWhatReadersCache)
{
    TestWorld w;
    Transform* root = w.Create("Root")->GetTransform();
    for (const bool withChild : {false, true})
    {
        SCOPED_TRACE(withChild ? "with a child" : "alone");
        Transform* child = withChild ? w.Create("Child", root)->GetTransform() : nullptr;
        if (child)
            child->SetLocalPosition({0, 1, 0});
        root->GetPosition(); // the world values are now cached
        // The flag stays set until a reader clears it, so it must be cleared here for the check
        // after the move to mean anything.
        root->hasChanged = false;
        const uint64_t moves = Transform::s_MoveCount;
        root->SetPosition({3, 0, 0});
        EXPECT_TRUE(root->hasChanged);
        EXPECT_GT(Transform::s_MoveCount, moves);
        ExpectNear(root->GetPosition(), {3, 0, 0}, "root");
        ExpectNear(root->TransformPoint({1, 0, 0}), {4, 0, 0}, "root matrix");
        if (child)
            ExpectNear(child->GetPosition(), {3, 1, 0}, "child");
        // The same root serves both rounds. Without going back to the origin, the second round
        // would set the position it already has and show no move.
        root->SetPosition({0, 0, 0});
    }
}

TEST(TransformTest, LookAtAndTranslateAlongOwnAxes)
{
    TestWorld w;
    Transform* t = w.Create("T")->GetTransform();
    t->LookAt(Vector3(5, 0, 0));
    ExpectNear(t->Forward(), {1, 0, 0}, "look at");
    // With no space given, the offset follows the object's own axes: forward is now +x, so (0, 0,
    // 2) moves it to (2, 0, 0).
    t->Translate({0, 0, 2});
    ExpectNear(t->GetPosition(), {2, 0, 0}, "translate along forward");
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->GetPosition(), {2, 0, 1}, "translate in world space");
}
