#include "SerialTestClasses.h"
#include "support/TestWorld.h"

#include "engine/core/Error.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace serialtest;
using engine::testing::TestWorld;

namespace
{

// Root and gun refer to each other by paths that start at the root's name. One reference points
// down the tree and one up, so neither can be resolved by building order alone.
const char* ENEMY = R"({"objects": [{
  "name": "Enemy", "transform": {"position": [0, 1, 0]},
  "components": [{"type": "SerialLinker", "fields": {"speed": 2, "peer": {"ref": "Enemy/Body/Gun"}}}],
  "children": [{"name": "Body", "children": [
      {"name": "Gun", "components": [{"type": "SerialLinker", "fields": {"peer": {"ref": "Enemy"}}}]}]}]
}]})";

} // namespace

TEST(Instantiate, TemplateCopiesPointInsideThemselves)
{
    TestWorld w;
    auto tpl = LoadTemplate(ENEMY, "Enemy");
    EXPECT_EQ(tpl->ObjectCount(), 3u);
    Transform* spawn = w.Create("Spawn")->GetTransform();
    spawn->SetPosition(Vector3(10, 0, 0));

    SceneObject* a = Instantiate(*tpl, spawn);
    SceneObject* b = Instantiate(*tpl);
    for (SceneObject* copy : {a, b})
    {
        auto* root = copy->GetComponent<Linker>();
        auto* gun = copy->GetTransform()->Find("Body/Gun")->GetSceneObject()->GetComponent<Linker>();
        EXPECT_EQ(root->peer.Get(), gun);
        EXPECT_EQ(gun->peer.Get(), root);
        // The component records this when it wakes, so it proves that the peer was linked before
        // waking, not merely by the time Instantiate returned.
        EXPECT_TRUE(root->sawPeerOnAwake);
        EXPECT_FLOAT_EQ(root->speedOnAwake, 2.0f);
    }
    // Both copies come from one template, yet each must link to its own gun.
    EXPECT_NE(a->GetComponent<Linker>()->peer.Get(), b->GetComponent<Linker>()->peer.Get());
    EXPECT_EQ(a->GetTransform()->GetParent(), spawn);
    EXPECT_EQ(a->GetTransform()->GetPosition(), Vector3(10, 1, 0)); // template values are local to the parent
    EXPECT_EQ(b->GetTransform()->GetPosition(), Vector3(0, 1, 0));
}

TEST(Instantiate, LiveCopyRemapsInsideReferencesAndKeepsOutsideOnes)
{
    TestWorld w;
    SceneObject* outside = w.Create("Outside");
    SceneObject* original = w.Create("Original");
    SceneObject* child = w.Create("Child", original->GetTransform());
    child->SetActive(false);
    child->SetTag("Part");
    auto* top = original->AddComponent<Linker>();
    auto* inner = child->AddComponent<Linker>();
    top->speed = 6;
    top->peer = inner;
    top->outside = outside;
    inner->peer = top;
    inner->outside = child; // an object inside the copy, through a scene-object reference
    inner->SetEnabled(false);
    auto* probe = original->AddComponent<Probe>();
    // One owner lies inside the copied tree and one outside, so remapping has to decide for each
    // list element: the first becomes the copied child, the second stays as it is.
    probe->statsList = {Stats{1, 1, child}, Stats{2, 2, outside}};
    // A plain transform pointer rather than a handle, and it has to be remapped to the copied
    // child all the same.
    probe->targetTransform = child->GetTransform();
    probe->secret = 9; // not scene data: not copied
    original->GetTransform()->SetPosition(Vector3(4, 5, 6));

    SceneObject* copy = Instantiate(*original);
    SceneObject* copyChild = copy->GetTransform()->Find("Child")->GetSceneObject();
    auto* copyTop = copy->GetComponent<Linker>();
    auto* copyInner = copyChild->GetComponent<Linker>();
    auto* copyProbe = copy->GetComponent<Probe>();

    EXPECT_FLOAT_EQ(copyTop->speed, 6.0f);
    EXPECT_EQ(copyTop->peer.Get(), copyInner);
    EXPECT_EQ(copyTop->outside.Get(), outside);
    EXPECT_EQ(copyInner->peer.Get(), copyTop);
    EXPECT_EQ(copyInner->outside.Get(), copyChild);
    EXPECT_FALSE(copyInner->IsEnabled());
    EXPECT_FALSE(copyChild->activeSelf());
    EXPECT_EQ(copyChild->GetTag(), "Part");
    EXPECT_EQ(copyProbe->statsList[0].owner.Get(), copyChild);
    EXPECT_EQ(copyProbe->statsList[1].owner.Get(), outside);
    EXPECT_EQ(copyProbe->targetTransform, copyChild->GetTransform());
    // The copy has the member's default and not the 9 set on the original.
    EXPECT_EQ(copyProbe->secret, 0);
    EXPECT_EQ(copy->GetTransform()->GetPosition(), Vector3(4, 5, 6));
    EXPECT_TRUE(copyTop->sawPeerOnAwake);
    EXPECT_EQ(top->peer.Get(), inner); // the original is untouched
}

TEST(Instantiate, TemplateNeedsExactlyOneRoot)
{
    // Instantiate returns a single object, the copy of the root, so two roots or none are refused
    // already at loading.
    EXPECT_THROW(LoadTemplate(R"({"objects": [{"name": "A"}, {"name": "B"}]})", "two"), Error);
    EXPECT_THROW(LoadTemplate(R"({"objects": []})", "none"), Error);
}

// A UI element placed under a canvas keeps every rectangle field it was saved (or made) with; the
// local position follows them against the real parent, not the other way round.
TEST(Instantiate, RectangleFieldsSurviveBeingPlacedUnderACanvas)
{
    TestWorld w;
    SceneObject* canvasObject = w.Create("Canvas");
    // The canvas gets its size here, before the badge is placed, because the corner checks below
    // depend on it.
    canvasObject->AddComponent<Canvas>()->UpdateScreenRect();
    Transform* canvas = canvasObject->GetTransform();
    auto tpl =
        LoadTemplate(R"({"objects": [{"name": "Badge", "components": [{"type": "RectTransform", "fields": {
        "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "anchoredPosition": [-20, -30], "sizeDelta": [200, 80]}}]}]})",
                     "Badge");

    SceneObject* fromTemplate = Instantiate(*tpl, canvas);
    // Copies the live badge, which already has a position under the canvas. That position must not
    // be turned back into new rectangle values.
    SceneObject* fromCopy = Instantiate(*fromTemplate, canvas);
    for (SceneObject* badge : {fromTemplate, fromCopy})
    {
        auto* r = badge->GetComponent<RectTransform>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetAnchoredPosition(), Vector2(-20, -30));
        EXPECT_EQ(r->GetSizeDelta(), Vector2(200, 80));
        EXPECT_EQ(r->GetAnchorMin(), Vector2(1, 1));
        EXPECT_EQ(r->GetPivot(), Vector2(1, 1));
        // The top-right corner of a 1280 x 720 canvas, 20 left and 30 down.
        Vector3 corners[4];
        r->GetWorldCorners(corners);
        // Positions are measured from the canvas centre, so its right edge is at 640 and its top
        // edge at 360. Anchor and pivot are both (1, 1), so the badge's own top-right corner sits
        // at the offset (-20, -30): x = 620 and y = 330, whatever its size.
        EXPECT_NEAR(corners[2].x - canvas->GetPosition().x, 640 - 20, 1e-3);
        EXPECT_NEAR(corners[2].y - canvas->GetPosition().y, 360 - 30, 1e-3);
    }
}

// A copy placed inside the tree being copied was copied again, without end.
TEST(Instantiate, RefusesToCopyAnObjectIntoItsOwnSubtree)
{
    TestWorld w;
    SceneObject* root = w.Create("Root");
    SceneObject* child = w.Create("Child", root->GetTransform());
    SceneObject* grandchild = w.Create("Grandchild", child->GetTransform());
    for (SceneObject* into : {root, child, grandchild})
    {
        EXPECT_THROW(Instantiate(*root, into->GetTransform()), Error) << into->GetName();
        EXPECT_EQ(w->ObjectCount(), 3u);
    }
    // Beside itself is fine.
    SceneObject* copy = Instantiate(*child, root->GetTransform());
    EXPECT_EQ(copy->GetTransform()->childCount(), 1);
    EXPECT_EQ(w->ObjectCount(), 5u);
}

// Chains as deep as the limit live through every hierarchy walk (matrices, rectangles, activation,
// finding, copying, destruction); one level more is refused where it would be made.
TEST(Instantiate, DeepChainsReachTheLimitAndNoFurther)
{
    TestWorld w;
    SceneObject* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>()->UpdateScreenRect();
    Transform* top = canvas->GetTransform();
    Transform* bottom = top;
    std::string path;
    for (int depth = 1; depth <= Transform::MAX_DEPTH; ++depth)
    {
        SceneObject* o = w.Create("L", bottom);
        o->AddComponent<RectTransform>();
        bottom = o->GetTransform();
        path += depth == 1 ? "L" : "/L";
    }
    EXPECT_EQ(bottom->GetDepth(), Transform::MAX_DEPTH);
    EXPECT_THROW(w.Create("TooDeep", bottom), Error);
    top->SetPosition({1, 2, 3});
    EXPECT_NEAR(bottom->GetPosition().x, 1, 1e-3);
    EXPECT_EQ(top->Find(path), bottom);
    canvas->SetActive(false);
    canvas->SetActive(true);
    w.Step();
    EXPECT_TRUE(bottom->GetSceneObject()->activeInHierarchy());

    // Moving the chain under one more level is refused and leaves it where it was; so is its copy.
    SceneObject* holder = w.Create("Holder");
    Transform* shelf = w.Create("Shelf", holder->GetTransform())->GetTransform();
    Transform* chain = top->GetChild(0);
    EXPECT_THROW(chain->SetParent(shelf), Error);
    EXPECT_EQ(chain->parent(), top);
    EXPECT_EQ(bottom->GetDepth(), Transform::MAX_DEPTH);
    const size_t before = w->ObjectCount();
    EXPECT_THROW(Instantiate(*chain->GetSceneObject(), shelf), Error);
    EXPECT_EQ(w->ObjectCount(), before);
    // A level up, the rest of the chain fits under the holder, and its depths follow it.
    chain->GetChild(0)->SetParent(holder->GetTransform());
    EXPECT_EQ(bottom->GetDepth(), Transform::MAX_DEPTH - 1);
    SceneObject* copy = Instantiate(*holder, nullptr);
    EXPECT_EQ(w->ObjectCount(), before + Transform::MAX_DEPTH + 1); // the holder, its shelf, 999 levels
    w->DestroyNow(copy);
    w->DestroyNow(canvas);
    w->DestroyNow(holder);
    EXPECT_EQ(w->ObjectCount(), 0u);
}
