/*
 * Checks how RectTransform turns anchors, pivot, size delta and anchored position into a
 * rectangle, a local position, offsets and corners, against numbers worked out by hand. The
 * parent-and-child tests hang elements under one 400 x 300 parent, so the expected values can be
 * read against that parent's edges. Data is also driven the other way, by writing the transform's
 * local position or resizing the parent and reading back what follows. The last two tests go on to
 * world space, through a turned and scaled element and through the fixture's overlay canvas.
 */
#include "UiFixture.h"

#include "engine/ui/UiComponent.h"

namespace engine::testing
{
namespace
{

// One arrangement: the values given to the setters, then the two results expected from them. In
// the top-right row the anchor is the parent's corner (200, 150), and adding the anchored position
// (-60, -30) gives local (140, 120).
struct RectCase
{
    // Serves as both the failure trace and the name of the element created for the row.
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;     // in the element's own space
    Vector2 local; // the pivot in the parent's space
};

// The parent is a 400 x 300 rectangle with its pivot in the middle: its own space runs from
// (-200, -150) to (200, 150).
const RectCase CASES[] = {
    {"centre point, centre pivot",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {10, 20},
     {100, 50},
     {-50, -25, 100, 50},
     {10, 20}},
    {"bottom-left point, bottom-left pivot",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     {0, 0, 100, 50},
     {-190, -130}},
    {"top-left point, top-left pivot",
     {0, 1},
     {0, 1},
     {0, 1},
     {0, 0},
     {100, 50},
     {0, -50, 100, 50},
     {-200, 150}},
    {"top-right point, centre pivot",
     {1, 1},
     {1, 1},
     {0.5f, 0.5f},
     {-60, -30},
     {100, 50},
     {-50, -25, 100, 50},
     {140, 120}},
    {"full stretch with margins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -10},
     {-190, -145, 380, 290},
     {0, 0}},
    {"horizontal stretch, left pivot",
     {0, 0.5f},
     {1, 0.5f},
     {0, 0.5f},
     {5, 0},
     {0, 40},
     {0, -20, 400, 40},
     {-195, 0}},
    {"vertical stretch, top pivot",
     {0.5f, 0},
     {0.5f, 1},
     {0.5f, 1},
     {0, -10},
     {30, 0},
     {-15, -300, 30, 300},
     {0, 140}},
};

class RectTransformTest : public UiFixture
{
protected:
    // Sets the size only. The centred pivot that the table's numbers rest on is the one a new
    // RectTransform starts with, and the object has no parent of its own, so its size delta is its
    // size.
    SceneObject* Parent()
    {
        SceneObject* p = w.Create("Parent");
        auto* r = RectTransform::Ensure(p);
        r->SetSizeDelta({400, 300});
        return p;
    }
};

TEST_F(RectTransformTest, RectangleAndLocalPositionForEachAnchorAndPivotArrangement)
{
    SceneObject* parent = Parent();
    for (const RectCase& c : CASES)
    {
        SCOPED_TRACE(c.what);
        SceneObject* o = w.Create(c.what, parent->GetTransform());
        auto* r = RectTransform::Ensure(o);
        r->SetAnchorMin(c.anchorMin);
        r->SetAnchorMax(c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        r->SetAnchoredPosition(c.anchoredPosition);
        // Size is the anchor span times the parent's size plus the size delta, and the lower-left
        // corner is minus pivot times size. Full stretch gives 400 - 20 = 380 by 300 - 10 = 290,
        // starting at (-190, -145).
        EXPECT_EQ(r->GetRect(), c.rect);
        Vector3 local = o->GetTransform()->GetLocalPosition();
        // With anchors apart, the reference point lies between them in proportion to the pivot.
        // For the vertical stretch with pivot y 1 that is the top edge, 150, and the anchored -10
        // brings it to 140.
        EXPECT_FLOAT_EQ(local.x, c.local.x);
        EXPECT_FLOAT_EQ(local.y, c.local.y);
        // Offsets are the corners relative to their anchors.
        Rect p(-200, -150, 400, 300);
        Vector2 amin = p.min() + c.anchorMin * p.size();
        Vector2 amax = p.min() + c.anchorMax * p.size();
        // The rectangle is in the element's own space, so adding the local position brings its
        // corners into the parent's space, where the anchors are. Full stretch gives (-190, -145)
        // less (-200, -150), an offset of (10, 5), and (-10, -5) at the upper right.
        Vector2 lowerLeft = Vector2(local) + c.rect.min();
        Vector2 upperRight = Vector2(local) + c.rect.max();
        EXPECT_EQ(r->GetOffsetMin(), lowerLeft - amin);
        EXPECT_EQ(r->GetOffsetMax(), upperRight - amax);
    }
}

TEST_F(RectTransformTest, OffsetsMoveOneEdgeOnly)
{
    SceneObject* o = w.Create("Stretch", Parent()->GetTransform());
    auto* r = RectTransform::Ensure(o);
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetSizeDelta({0, 0});
    // Moves the lower-left corner and leaves the upper-right one on its anchor, so the size
    // becomes 390 x 280 and the pivot shifts with it. The next call does the same for the opposite
    // corner.
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    // 400 - 10 - 30 = 360 and 300 - 20 - 40 = 240, halved about the centred pivot.
    EXPECT_EQ(r->GetRect(), Rect(-180, -120, 360, 240));
    Vector3 corners[4];
    r->GetLocalCorners(corners);
    // Local corners are measured from the pivot. The pivot is now at (-10, -10) in the parent, so
    // corner 0, the lower left at (-180, -120), lands on (-190, -130).
    Vector3 l = o->GetTransform()->GetLocalPosition();
    EXPECT_FLOAT_EQ(l.x + corners[0].x, -190.0f); // left edge 10 in from the parent's
    EXPECT_FLOAT_EQ(l.y + corners[0].y, -130.0f);
    EXPECT_FLOAT_EQ(l.x + corners[2].x, 170.0f); // right edge 30 in
    EXPECT_FLOAT_EQ(l.y + corners[2].y, 110.0f);
}

TEST_F(RectTransformTest, LocalPositionSetThroughTheTransformIsTheNewAnchoredPosition)
{
    // The scroll list's arrangement: the viewport's pivot at its top-left corner, the content
    // anchored and pivoted there too, so local and anchored positions coincide.
    SceneObject* viewport = Parent();
    auto* vr = RectTransform::Of(viewport->GetTransform());
    // The viewport's own space now runs from (0, -300) to (400, 0), which puts the top-left anchor
    // at its origin.
    vr->SetPivot({0, 1});
    SceneObject* content = w.Create("Content", viewport->GetTransform());
    auto* cr = RectTransform::Ensure(content);
    cr->SetAnchorMin({0, 1});
    cr->SetAnchorMax({0, 1});
    cr->SetPivot({0, 1});
    cr->SetAnchoredPosition({0, 0});
    // Goes round the RectTransform setters, so the anchored position has to be derived from the
    // transform; the second half of the check goes the opposite way.
    content->GetTransform()->SetLocalPosition({0, 250, 0});
    EXPECT_EQ(cr->GetAnchoredPosition(), Vector2(0, 250));
    cr->SetAnchoredPosition({-40, 120});
    EXPECT_EQ(Vector2(content->GetTransform()->GetLocalPosition()), Vector2(-40, 120));

    // With the anchor elsewhere the two differ by the anchor reference point.
    SceneObject* other = w.Create("Other", viewport->GetTransform());
    auto* orr = RectTransform::Ensure(other);
    orr->SetAnchorMin({1, 0});
    orr->SetAnchorMax({1, 0});
    other->GetTransform()->SetLocalPosition({390, -290, 0});
    EXPECT_EQ(orr->AnchorReferencePoint(), Vector2(400, -300));
    // (390, -290) less the reference point (400, -300). The two anchors coincide, so the pivot has
    // no part in it.
    EXPECT_EQ(orr->GetAnchoredPosition(), Vector2(-10, 10));
}

// Counts the notices an element gets when the size of its rectangle changes.
struct SizeListener : UiComponent
{
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

TEST_F(RectTransformTest, ParentResizeKeepsAnchoredPositionsAndTellsStretchedChildren)
{
    SceneObject* parent = Parent();
    auto* pr = RectTransform::Of(parent->GetTransform());
    SceneObject* corner = w.Create("Corner", parent->GetTransform());
    auto* cr = RectTransform::Ensure(corner);
    cr->SetAnchorMin({1, 1});
    cr->SetAnchorMax({1, 1});
    cr->SetAnchoredPosition({-10, -10});
    SceneObject* fill = w.Create("Fill", parent->GetTransform());
    auto* fr = RectTransform::Ensure(fill);
    fr->SetAnchorMin({0, 0});
    fr->SetAnchorMax({1, 1});
    fr->SetSizeDelta({0, 0});
    // The listeners are added after the layout is set up, so the counts start from zero at the
    // parent's resize.
    auto* cornerListener = corner->AddComponent<SizeListener>();
    auto* fillListener = fill->AddComponent<SizeListener>();

    // Widening about the centre moves the parent's right edge from 200 to 300, so the corner
    // element goes to x 300 - 10 = 290 while its y stays at 150 - 10 = 140.
    pr->SetSizeDelta({600, 300});
    EXPECT_EQ(cr->GetAnchoredPosition(), Vector2(-10, -10));
    EXPECT_EQ(Vector2(corner->GetTransform()->GetLocalPosition()), Vector2(290, 140));
    EXPECT_EQ(fr->GetRect(), Rect(-300, -150, 600, 300));
    EXPECT_EQ(fillListener->changes, 1);
    // The corner element moved but kept its size, and a move alone is not a change of dimensions.
    EXPECT_EQ(cornerListener->changes, 0);
    pr->SetSizeDelta({600, 300}); // no change, no notice
    EXPECT_EQ(fillListener->changes, 1);
}

TEST_F(RectTransformTest, WorldCornersFollowRotationAndScale)
{
    SceneObject* o = w.Create("Turned");
    auto* r = RectTransform::Ensure(o);
    r->SetSizeDelta({100, 50});
    o->GetTransform()->SetLocalPosition({100, 50, 0});
    o->GetTransform()->SetLocalScale({2, 2, 1});
    // Roll +90 turns +x to +y (as yaw +90 turns forward into right).
    o->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    Vector3 c[4];
    // Each corner is scaled, then turned, then moved by the position (100, 50), so the turned
    // points worked out below still need that added: (50, -100) becomes (150, -50). The tolerance
    // allows for rounding in the rotation.
    r->GetWorldCorners(c);
    // Local bottom-left (-50, -25) scaled to (-100, -50), turned to (50, -100).
    EXPECT_NEAR(c[0].x, 150.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, -50.0f, 1e-3f);
    // Local top-right (50, 25) -> (100, 50) -> (-50, 100).
    EXPECT_NEAR(c[2].x, 50.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 150.0f, 1e-3f);
    // Top-left (-50, 25) -> (-100, 50) -> (-50, -100).
    EXPECT_NEAR(c[1].x, 50.0f, 1e-3f);
    EXPECT_NEAR(c[1].y, -50.0f, 1e-3f);
    // The rectangle itself stays in the element's own space.
    EXPECT_EQ(r->GetRect(), Rect(-50, -25, 100, 50));
}

TEST_F(RectTransformTest, OverlayCanvasCoversTheScreenInPixels)
{
    auto* cr = RectTransform::Of(canvasObject->GetTransform());
    EXPECT_EQ(cr->GetRect(), Rect(-640, -360, 1280, 720));
    Vector3 c[4];
    cr->GetWorldCorners(c);
    EXPECT_EQ(c[0], Vector3(0, 0, 0));
    EXPECT_EQ(c[2], Vector3(1280, 720, 0));
    canvas->SetScaleFactor(2.0f);
    // The canvas shrinks in its own units as the scale factor grows: 1280 / 2 = 640 by 720 / 2 =
    // 360. Scaled up again it still covers the same pixels, which the world corner confirms.
    EXPECT_EQ(cr->GetRect(), Rect(-320, -180, 640, 360));
    cr->GetWorldCorners(c);
    EXPECT_EQ(c[2], Vector3(1280, 720, 0));
}

} // namespace
} // namespace engine::testing
