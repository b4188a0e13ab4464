/*
 * Scrolls a content rectangle inside a view and shows a long list through a small pool of item
 * copies. Pointer handlers and the normalised setters move the content; LateUpdate then applies
 * spring, glide and centring, and on a change recycles pool lines before it tells the listeners.
 * RefreshList must run first, since it builds the pool, and until then recycling, centring and
 * paging do nothing. Position and index are tied by one pair of formulas, and curTopIndex, the
 * first pooled entry, is the state the recycling steps share. Entries count from 0 inside and from
 * 1 in the callbacks.
 */
#include "ui/KvScrollRect.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/LayoutRootRebuild.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectConversions.h"
#include "ui/UIPointerEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

using engine::Bounds;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace
{

// The largest finite float: it seeds the minimum and maximum search over the content corners, so
// the first corner replaces both seeds.
constexpr float BIG = 3.4028235e38f;
// HeadToTail stops curTopIndex here, which leaves room in an int for adding the pool size to it.
constexpr long long MAX_TOP_INDEX = 1000000000;

// Round half away from zero, as the index lookup wants, kept inside the int range so a point far
// outside the list (or a degenerate pitch) gives a far index instead of undefined behaviour.
int RoundAway(float v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::trunc(double(v) + (v < 0.0f ? -0.5 : 0.5));
    return static_cast<int>(std::clamp(r, -1.0e9, 1.0e9));
}

// Cuts towards zero, so 1.9 gives 1 and -0.4 gives 0. Like RoundAway it turns a non-finite value
// into 0 and limits the rest before the cast.
int Truncate(float v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(double(v)), -1.0e9, 1.0e9));
}

int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The partner of FloorDiv for a positive b: -1 with b = 3 gives 2, so line * b + slot is again -1.
// The result can be used as an array position even for negative indices.
int FloorMod(int a, int b)
{
    const int m = a % b;
    return m < 0 ? m + b : m;
}

} // namespace

KvScrollRect::KvScrollRect()
{
    SetName("KvScrollRect");
}

// ---- properties ----

void KvScrollRect::SetViewport(engine::RectTransform* r)
{
    m_Viewport = engine::Handle<engine::RectTransform>(r);
    // The cached view rectangle follows, or a list given its viewport after its first frame
    // would keep measuring its own rectangle.
    m_ViewRect = {};
    SetDirtyCaching();
}

// The lookup is kept in m_ViewRect: the assigned viewport if there is one, otherwise this object's
// own rectangle.
engine::RectTransform* KvScrollRect::viewRect() const
{
    if (!m_ViewRect)
        m_ViewRect = m_Viewport;
    if (!m_ViewRect)
        m_ViewRect = engine::Handle<engine::RectTransform>(rectTransform());
    return m_ViewRect.Get();
}

Vector2 KvScrollRect::ContentAnchoredPosition() const
{
    const engine::RectTransform* c = m_Content.Get();
    return c ? c->GetAnchoredPosition() : Vector2(0.0f);
}

// Content is part of being active: without it, drags, the wheel and the dirty marks are ignored.
bool KvScrollRect::IsActive() const
{
    return UiComponent::IsActive() && m_Content;
}

// ---- bounds ----

void KvScrollRect::UpdateBoundsWithoutAdjust()
{
    engine::RectTransform* view = viewRect();
    const engine::Rect r = view ? view->GetRect() : engine::Rect();
    m_ViewBounds = Bounds(Vector3(r.center(), 0.0f), Vector3(r.size(), 0.0f));
    engine::RectTransform* content = m_Content.Get();
    if (!content || !view)
    {
        m_ContentBounds = Bounds();
        return;
    }
    // Both bounds are kept in the view's local space so that they can be compared directly. Taking
    // the extremes of all corners gives an enclosing box even when the content is rotated or
    // scaled.
    content->GetWorldCorners(m_Corners.data());
    const engine::Matrix4x4 toView = view->GetTransform()->WorldToLocalMatrix();
    Vector3 lo(BIG), hi(-BIG);
    for (const Vector3& c : m_Corners)
    {
        const Vector3 v = Vector3(toView * engine::Vector4(c, 1.0f));
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // A box of no size at the lowest corner, stretched to the highest one, spans exactly lo to hi.
    m_ContentBounds = Bounds(lo, Vector3(0.0f));
    m_ContentBounds.Encapsulate(hi);
}

void KvScrollRect::UpdateBounds()
{
    UpdateBoundsWithoutAdjust();
    engine::RectTransform* content = m_Content.Get();
    if (!content)
        return;
    // Content smaller than the view counts as view-sized, extended away from its pivot.
    Vector3 size = m_ContentBounds.size();
    Vector3 centre = m_ContentBounds.center;
    const Vector2 pivot = content->GetPivot();
    // Positive where the content is smaller than the view. With a view 100 wide, content from 0 to
    // 60 and pivot 0, the excess of 40 moves the centre from 30 to 50, and the size of 100 then
    // spans 0 to 100, so the pivot's edge stays in place.
    const Vector3 excess = m_ViewBounds.size() - size;
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0.0f)
        {
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = m_ViewBounds.size()[axis];
        }
    m_ContentBounds = Bounds(centre, size);
}

// The snapshot LateUpdate compares with to see whether anything moved, and from which it takes the
// drag velocity.
void KvScrollRect::UpdatePrevData()
{
    m_PrevPosition = ContentAnchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void KvScrollRect::EnsureLayoutHasRebuilt()
{
    // Forces the layout at most until Rebuild has run once, because sizes read earlier may not be
    // final. During a running rebuild it is skipped, as forcing another would enter the layout
    // from within itself.
    if (!m_HasRebuiltLayout && !engine::LayoutRebuildRegistry::IsRebuildingLayout())
        engine::Canvas::ForceUpdateCanvases();
}

// The correction the content needs after a move by delta: first back to the edges, then the
// centring or paging pull. Unrestricted movement leaves before the hook, so it gets no pull from
// here and no report of the centred entry.
Vector2 KvScrollRect::CalculateOffset(const Vector2& delta)
{
    if (m_MovementType == MovementType::Unrestricted)
        return Vector2(0.0f);
    Vector2 offset = BoundsOffset(delta);
    CenterHook(offset);
    return offset;
}

// The edge part alone, without centring or callbacks. With a view from 0 to 100 and content from 0
// to 300, a delta of 20 opens a gap on the left and gives -20; a delta of -250 puts the right end
// at 50 and gives 50. UpdateBounds widens small content to the view, so both sides cannot show a
// gap at once.
Vector2 KvScrollRect::BoundsOffset(const Vector2& delta) const
{
    Vector2 offset(0.0f);
    const Vector2 min = Vector2(m_ContentBounds.min()) + delta;
    const Vector2 max = Vector2(m_ContentBounds.max()) + delta;
    const Vector2 viewMin(m_ViewBounds.min()), viewMax(m_ViewBounds.max());
    if (m_Horizontal)
    {
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

// Resistance past an edge: the further the pull, the less the content follows, and it stays below
// one view size. In a view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5. The sign
// of the pull is kept, and a view without size gives 0 because it would be a divisor.
float KvScrollRect::RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f)
        return 0.0f;
    return (1.0f - (1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f))) * viewSize *
           engine::Math::Sign(overStretching);
}

// The one path by which drags, the wheel and LateUpdate move the content. An axis that may not
// scroll keeps its present value whatever is asked, and the bounds are measured again after a real
// move because later steps of the same frame use them.
void KvScrollRect::SetContentAnchoredPosition(const Vector2& position)
{
    engine::RectTransform* content = m_Content.Get();
    if (!content)
        return;
    Vector2 p = position;
    const Vector2 current = content->GetAnchoredPosition();
    if (!m_Horizontal)
        p.x = current.x;
    if (!m_Vertical)
        p.y = current.y;
    if (p != current)
    {
        content->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

// ---- events ----

void KvScrollRect::OnInitializePotentialDrag(engine::PointerEvent& event)
{
    // A left press ends a glide at once, before it is known whether a drag follows.
    if (event.button != engine::InputButton::Left)
        return;
    m_Velocity = Vector2(0.0f);
}

void KvScrollRect::OnBeginDrag(engine::PointerEvent& event)
{
    if (event.button != engine::InputButton::Left || !IsActive())
        return;
    // Both start points are stored together, and OnDrag works from the whole distance since then.
    // Adding up single steps instead would let the content drift away from the pointer once an
    // edge had held it back.
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2(0.0f);
    engine::RectConversions::ScreenPointToRectangle(viewRect(), event.position, event.pressEventCamera(),
                                                    m_PointerStartLocalCursor);
    m_ContentStartPosition = ContentAnchoredPosition();
    m_Dragging = true;
}

void KvScrollRect::OnDrag(engine::PointerEvent& event)
{
    if (event.button != engine::InputButton::Left || !IsActive())
        return;
    Vector2 local;
    if (!engine::RectConversions::ScreenPointToRectangle(viewRect(), event.position, event.pressEventCamera(),
                                                         local))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocalCursor);
    // The bounds were measured at the present position, so the delta must be counted from there
    // and not from the start of the drag.
    const Vector2 offset = CalculateOffset(position - ContentAnchoredPosition());
    position += offset;
    if (m_MovementType == MovementType::Elastic)
    {
        // The offset has already put the content back on the edge; taking off the rubber delta
        // lets it hang over by the damped amount. Pulled 100 past the left edge of a view of 100,
        // the offset is -100 and the content ends about 35.5 past it.
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void KvScrollRect::OnEndDrag(engine::PointerEvent& event)
{
    // There is no test for being active here, so a list that lost its content during the drag
    // still stops counting as dragged.
    if (event.button != engine::InputButton::Left)
        return;
    m_Dragging = false;
}

void KvScrollRect::OnScroll(engine::PointerEvent& event)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = event.scrollDelta;
    // Wheel down is positive; the UI's up is positive.
    delta.y *= -1.0f;
    // A list that scrolls one way takes the stronger wheel axis, so a sideways wheel also moves a
    // vertical list: (5, -1) becomes (0, 5). With both directions allowed, the two values stay
    // separate.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = ContentAnchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    // Only clamped movement is held at the edge here. Elastic movement may pass it, and the spring
    // in LateUpdate brings it back.
    if (m_MovementType == MovementType::Clamped)
        position += CalculateOffset(position - anchored);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// Adapts a pointer handler for scripts, which pass the event in a wrapper; a null wrapper is
// ignored. The handler is a template argument, so each one yields its own method to register.
template <void (KvScrollRect::*H)(engine::PointerEvent&)> void KvScrollRect::CallHandler(UIPointerEvent* e)
{
    if (e)
        (this->*H)(e->event());
}

// ---- the frame ----

void KvScrollRect::LateUpdate()
{
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Unscaled time keeps the list moving while the game time is slowed or paused.
    const float dt = engine::Time::unscaledDelta;
    // Script callbacks (the centred entry, rebinding) may destroy the list at any point.
    const engine::Handle<KvScrollRect> self(this);
    // With no delta this is the pull on the content where it now rests: an edge gap, or the
    // distance to a centred or paged entry.
    Vector2 offset = CalculateOffset(Vector2(0.0f));
    if (!self)
        return;
    // A drag sets the position itself, so spring and glide wait until it ends. A list at rest with
    // nothing to correct skips the whole step.
    if (!m_Dragging && (offset != Vector2(0.0f) || m_Velocity != Vector2(0.0f)))
    {
        const Vector2 anchored = ContentAnchoredPosition();
        Vector2 position = anchored;
        for (int axis = 0; axis < 2; ++axis)
        {
            // Each axis is handled alone: one can spring back from an edge while the other still
            // glides. The spring aims at the present position plus the offset and carries its
            // speed over to the next frame.
            if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f)
            {
                float speed = m_Velocity[axis];
                position[axis] =
                    engine::Math::SmoothDamp(anchored[axis], anchored[axis] + offset[axis], speed,
                                             m_Elasticity, std::numeric_limits<float>::infinity(), dt);
                m_Velocity[axis] = speed;
            }
            else if (m_Inertia)
            {
                // Raising the rate to the elapsed time makes the decay independent of the frame
                // rate: with a rate of 0.1, a tenth of the speed is left after one second. Below 1
                // unit per second the axis is stopped, as the decay alone would never reach zero.
                m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
                if (std::abs(m_Velocity[axis]) < 1.0f)
                    m_Velocity[axis] = 0.0f;
                position[axis] += m_Velocity[axis] * dt;
            }
            else
                m_Velocity[axis] = 0.0f;
        }
        if (m_Velocity != Vector2(0.0f))
        {
            // The glide has changed the position since the first offset was taken, so clamped
            // movement needs a new one for the place it is about to go.
            if (m_MovementType == MovementType::Clamped)
            {
                offset = CalculateOffset(position - anchored);
                position += offset;
            }
            if (!self)
                return;
            // The centring snap: slow enough and close enough, so land exactly on the entry.
            if (isInit && centerOnChild && glm::length(offset) < 0.5f && glm::length(m_Velocity) < 0.5f)
            {
                m_Velocity = Vector2(0.0f);
                offset = Vector2(0.0f);
                const Vector2 centre = ViewCentre();
                const Vector3 p = getLocalPositionByIndex(getIndexByLocalPosition(centre.x, centre.y));
                const Vector2 snap = centre - Vector2(p);
                // BoundsOffset is used here because CalculateOffset would enter the centring hook
                // again and add the same snap a second time.
                position =
                    anchored + snap +
                    (m_MovementType == MovementType::Unrestricted ? Vector2(0.0f) : BoundsOffset(snap));
            }
            SetContentAnchoredPosition(position);
        }
        else if (position != anchored)
        {
            // The spring's last step lands on its goal and ends its speed: keep that step, or the
            // content would creep towards the edge for ever, a little short of it every frame.
            SetContentAnchoredPosition(position);
        }
    }
    if (!self)
        return;
    // Follows the pointer's speed during a drag, so that letting go continues as a glide. The
    // blend smooths uneven frames: at 0.02 seconds a fifth of the new speed is taken, from 0.1
    // seconds on all of it. A frame without elapsed time is left out because it would divide by
    // zero.
    if (m_Dragging && m_Inertia && dt > 0.0f)
    {
        const Vector2 newVelocity = (ContentAnchoredPosition() - m_PrevPosition) / dt;
        m_Velocity = glm::mix(m_Velocity, newVelocity, std::min(1.0f, dt * 10.0f));
    }
    // Position alone is not enough: a resized view or content also changes which entries are
    // visible and the normalised value.
    if (m_ViewBounds.center != m_PrevViewBounds.center || m_ViewBounds.extents != m_PrevViewBounds.extents ||
        m_ContentBounds.center != m_PrevContentBounds.center ||
        m_ContentBounds.extents != m_PrevContentBounds.extents || ContentAnchoredPosition() != m_PrevPosition)
    {
        const Vector2 value = GetNormalizedPosition();
        // The recycling step is this list's own listener of the event, called first and directly:
        // the event's listener snapshot would allocate on every moving frame.
        if (isInit)
            handleScrollRectValueChange(value);
        if (!self)
            return;
        if (m_OnValueChanged.ListenerCount() > 0)
            m_OnValueChanged.Invoke(value);
        if (!self)
            return;
        // Taken after the callbacks, so the position they leave behind is the base for the next
        // frame's velocity and change test.
        UpdatePrevData();
    }
}

// ---- normalised position ----

float KvScrollRect::NormalizedPosition(int axis)
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.size()[axis];
    const float viewSize = m_ViewBounds.size()[axis];
    const float contentMin = m_ContentBounds.min()[axis];
    const float viewMin = m_ViewBounds.min()[axis];
    // Nothing is hidden when the content fits, and the division below would have no positive
    // divisor, so the answer is just one end or the other.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    // The share of the hidden length lying before the view's lower bound. Content of 300 in a view
    // of 100 whose minimum is 50 below the view's gives 50 / 200 = 0.25. Vertically, 1 is
    // therefore the top and 0 the bottom.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float KvScrollRect::GetHorizontalNormalizedPosition()
{
    return NormalizedPosition(0);
}

float KvScrollRect::GetVerticalNormalizedPosition()
{
    return NormalizedPosition(1);
}

Vector2 KvScrollRect::GetNormalizedPosition()
{
    return {NormalizedPosition(0), NormalizedPosition(1)};
}

void KvScrollRect::SetNormalizedPosition(const Vector2& v)
{
    SetNormalizedAxis(v.x, 0);
    SetNormalizedAxis(v.y, 1);
}

void KvScrollRect::SetNormalizedAxis(float value, int axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    engine::RectTransform* content = m_Content.Get();
    if (!content)
        return;
    // The reverse of NormalizedPosition: with 200 hidden, a value of 0.25 wants the content's
    // minimum 50 below the view's. The value is not limited to 0 to 1, so others place the content
    // past an edge.
    const float hidden = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
    const float wantedMin = m_ViewBounds.min()[axis] - value * hidden;
    Vector3 local = content->GetTransform()->GetLocalPosition();
    const float target = local[axis] + wantedMin - m_ContentBounds.min()[axis];
    // Differences of up to 0.01 are ignored, which also spares the velocity; a real move ends the
    // glide on this axis, as it would carry the content away from the place just set.
    if (std::abs(local[axis] - target) > 0.01f)
    {
        local[axis] = target;
        content->GetTransform()->SetLocalPosition(local);
        m_Velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

// ---- rebuilds and lifecycle ----

void KvScrollRect::Rebuild(engine::CanvasUpdateStage stage)
{
    // Sizes are final only after the layout stage. Storing the snapshot here keeps changes made by
    // the layout from being reported as scrolling, and the flag ends the forced updates.
    if (stage != engine::CanvasUpdateStage::PostLayout)
        return;
    UpdateBounds();
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void KvScrollRect::SetLayoutVertical()
{
    // A plain measurement during layout; the widening of small content waits for the next
    // UpdateBounds.
    UpdateBoundsWithoutAdjust();
}

void KvScrollRect::SetDirty()
{
    if (!IsActive())
        return;
    engine::LayoutRootRebuild::MarkLayoutForRebuild(rectTransform());
}

void KvScrollRect::SetDirtyCaching()
{
    // Goes further than SetDirty: it also queues the list itself, so that Rebuild runs and
    // measures everything again.
    if (!IsActive())
        return;
    engine::LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(this);
    engine::LayoutRootRebuild::MarkLayoutForRebuild(rectTransform());
}

void KvScrollRect::OnEnable()
{
    engine::LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void KvScrollRect::OnDisable()
{
    engine::LayoutRebuildRegistry::UnRegisterCanvasElementForRebuild(this);
    // Clearing the flag makes the first use after enabling force a layout again. The velocity is
    // dropped so that an old glide does not resume then.
    m_HasRebuiltLayout = false;
    m_Tracker.Clear();
    m_Velocity = Vector2(0.0f);
    engine::LayoutRootRebuild::MarkLayoutForRebuild(rectTransform());
}

// ---- the pool ----

Vector3 KvScrollRect::getLocalPositionByIndex(int index) const
{
    const int per = std::max(1, itemNumber);
    const int line = FloorDiv(index, per);
    const int slot = FloorMod(index, per);
    const int c = Horizontal() ? line : slot;
    const int r = Horizontal() ? slot : line;
    const float w = itemRect.width, h = itemRect.height;
    return {padding.x + (float(c) + 0.5f) * w + float(c) * itemSpace.x,
            -padding.y - (float(r) + 0.5f) * h - float(r) * itemSpace.y, 0.0f};
}

// The inverse of getLocalPositionByIndex: with the same sizes, (160, -85) gives 1 on both axes and
// 1 * 3 + 1 = 4. Along the scroll axis the nearest line is taken, across it the fraction is cut
// off. The result is not limited to existing entries, so it can be negative or beyond the last
// one.
int KvScrollRect::getIndexByLocalPosition(float x, float y) const
{
    const float w = itemRect.width, h = itemRect.height;
    const float fx = (x - padding.x - w / 2.0f) / (w + itemSpace.x);
    const float fy = (padding.y + y + h / 2.0f) / (-h - itemSpace.y);
    const float main = Horizontal() ? fx : fy;
    const float cross = Horizontal() ? fy : fx;
    // The product of a far line and the entries per line can exceed an int, so it is formed in
    // double and limited before the cast.
    const double index = double(RoundAway(main)) * double(std::max(1, itemNumber)) + double(Truncate(cross));
    return static_cast<int>(std::clamp(index, -1.0e9, 1.0e9));
}

// The middle of the view in content coordinates, which relies on the top-left pivots set by Init.
// In a view 300 high with the content moved up by 120, y is -150 - 120 = -270.
Vector2 KvScrollRect::ViewCentre() const
{
    const engine::RectTransform* view = viewRect();
    const engine::Rect r = view ? view->GetRect() : engine::Rect();
    const Vector2 anchored = ContentAnchoredPosition();
    return {Horizontal() ? r.width / 2.0f - anchored.x : r.width / 2.0f,
            VerticalList() ? -r.height / 2.0f - anchored.y : -r.height / 2.0f};
}

float KvScrollRect::FirstLineCentre() const
{
    const float line = float(FloorDiv(curTopIndex, std::max(1, itemNumber)));
    if (Horizontal())
        return padding.x + (line + 0.5f) * itemRect.width + line * itemSpace.x;
    return padding.y + (line + 0.5f) * itemRect.height + line * itemSpace.y;
}

// An entry's slot is its index modulo the pool size: in a pool of 18, entries 3 and 21 share slot
// 3. Recycling relies on this and never reorders the array.
SceneObject* KvScrollRect::Slot(int index) const
{
    if (itemCount <= 0 || itemArray.empty())
        return nullptr;
    return itemArray[static_cast<size_t>(FloorMod(index, itemCount))].Get();
}

// Finds the first reason why a pool cannot be built. It is logged once and then kept quiet until a
// RefreshList gets through, so repeated attempts do not fill the log.
bool KvScrollRect::CheckSettings()
{
    const char* problem = nullptr;
    SceneObject* tmpl = itemTemplate.Get();
    engine::RectTransform* tmplRect = tmpl ? engine::RectTransform::Of(tmpl->GetTransform()) : nullptr;
    if (!tmpl)
        problem = "no item template";
    else if (!tmplRect)
        problem = "the item template is not a UI element";
    else if (!m_Content)
        problem = "no content";
    else if (!m_Viewport)
        problem = "no viewport";
    else if (itemNumber < 1)
        problem = "itemNumber below 1";
    else
    {
        const engine::Rect r = tmplRect->GetRect();
        const float pitch = m_Horizontal ? r.width + itemSpace.x : r.height + itemSpace.y;
        const engine::Rect view = m_Viewport->GetRect();
        // Written as a negated comparison so that NaN is refused too. The count tested next is
        // formed like the one in Init, in double, so that a tiny pitch cannot overflow it.
        if (!(pitch > 0.0f) || !std::isfinite(pitch))
            problem = "the items have no size or spacing along the scroll axis";
        else if (double(itemNumber) * (std::ceil((m_Horizontal ? view.width : view.height) / pitch) + 1.0) >
                 double(MAX_POOL_ITEMS))
            problem = "the view holds more than 4096 items";
    }
    if (!problem)
        return true;
    if (!m_SettingsReported)
        engine::Log::Error("KvScrollRect " + GetObjectName() + ": cannot build the list: " + problem);
    m_SettingsReported = true;
    return false;
}

bool KvScrollRect::Init()
{
    if (!CheckSettings())
        return false;
    SceneObject* tmpl = itemTemplate.Get();
    // Only the copies are meant to show, so a template placed under a parent is hidden; the copies
    // are switched on one by one below.
    if (tmpl->Parent())
        tmpl->SetActive(false);
    itemRect = engine::RectTransform::Of(tmpl->GetTransform())->GetRect();
    engine::RectTransform* view = m_Viewport.Get();
    engine::RectTransform* content = m_Content.Get();
    // The index and position formulas count from the top-left corner, so both pivots must be there
    // before any item is placed.
    view->SetPivot(Vector2(0.0f, 1.0f));
    content->SetPivot(Vector2(0.0f, 1.0f));
    const engine::Rect vr = view->GetRect();
    const float w = itemRect.width, h = itemRect.height;
    int visibleLines;
    if (Horizontal())
    {
        visibleLines = static_cast<int>(std::ceil(vr.width / (w + itemSpace.x)));
        // Centres the line across the scroll direction and overwrites the padding set for that
        // axis. The other branch does the same for x: in a view 340 wide, three items of 100 with
        // spacing 10 leave (340 - 300 - 20) / 2 = 10 on each side.
        padding.y = (vr.height - h * float(itemNumber) - itemSpace.y * float(itemNumber - 1)) / 2.0f;
    }
    else
    {
        visibleLines = static_cast<int>(std::ceil(vr.height / (h + itemSpace.y)));
        padding.x = (vr.width - w * float(itemNumber) - itemSpace.x * float(itemNumber - 1)) / 2.0f;
    }
    // One line more than fits, because a scrolled view cuts a line at both ends. A height of 300
    // with a pitch of 60 shows 5 lines, so three per line need 3 * 6 = 18 copies.
    itemCount = itemNumber * (std::max(0, visibleLines) + 1);
    itemArray.assign(static_cast<size_t>(itemCount), {});
    const engine::Handle<KvScrollRect> self(this);
    for (int k = 0; k < itemCount; ++k)
    {
        SceneObject* copy = nullptr;
        try
        {
            copy = engine::Instantiate(*tmpl, content->GetTransform());
        }
        catch (const std::exception& e)
        {
            engine::Log::Error("KvScrollRect " + GetObjectName() +
                               ": cannot copy the item template: " + e.what());
            return false;
        }
        copy->SetName(copy->GetName() + std::to_string(k + 1));
        copy->GetTransform()->SetLocalPosition(getLocalPositionByIndex(k));
        copy->SetActive(true);
        itemArray[static_cast<size_t>(k)] = engine::Handle<SceneObject>(copy);
        if (createCallback)
        {
            // The number passed here is the copy's place in the pool, counted from 1, not a list
            // entry; entries arrive later through changeCallback.
            createCallback.Call(copy, k + 1);
            if (!self)
                return false;
        }
    }
    // Set only after the last copy, so recycling, paging and centring never work on a half-filled
    // pool.
    isInit = true;
    return true;
}

void KvScrollRect::ResetContent()
{
    engine::RectTransform* content = m_Content.Get();
    if (!content)
        return;
    // A partly filled last line counts as a whole one: 10 entries at three per line make 4 lines,
    // and a pitch of 60 gives 240 plus the padding at both ends. A negative total counts as an
    // empty list.
    const double lines = std::ceil(double(std::max(0, totalCount)) / double(std::max(1, itemNumber)));
    Vector2 size = content->GetSizeDelta();
    if (Horizontal())
        size.x = float((itemRect.width + itemSpace.x) * lines + 2.0 * padding.x);
    else
        size.y = float((itemRect.height + itemSpace.y) * lines + 2.0 * padding.y);
    content->SetSizeDelta(size);
}

// Puts one pooled item in the place of an entry and lets the script fill it. False means that the
// callback destroyed the list, and the caller must return without touching a member; an empty slot
// is passed over and gives true.
bool KvScrollRect::Bind(SceneObject* item, int index)
{
    if (!item)
        return true;
    item->GetTransform()->SetLocalPosition(getLocalPositionByIndex(index));
    if (!item->activeSelf())
        item->SetActive(true);
    if (!changeCallback)
        return true;
    const engine::Handle<KvScrollRect> self(this);
    // The argument list is a member that is cleared and filled anew, so scrolling need not build
    // one for each item.
    m_CallArgs.Clear();
    m_CallArgs.AddObject(item);
    m_CallArgs.Add(index + 1);
    changeCallback.Call(m_CallArgs);
    return static_cast<bool>(self);
}

void KvScrollRect::Hide(SceneObject* item)
{
    if (item && item->activeSelf())
        item->SetActive(false);
}

void KvScrollRect::RefreshList(int topIdx)
{
    // The first call builds the pool. When that fails, the list stays unbuilt and a later call
    // tries again.
    if (!isInit && !Init())
        return;
    if (!m_Content)
        return;
    m_SettingsReported = false;
    // A negative index refreshes the data where the list stands. Otherwise the index, counted from
    // 0, becomes the first pooled entry and its line is put at the view's leading edge: entry 6 in
    // the example of FirstLineCentre gives 145 - 25 = 120.
    if (topIdx >= 0)
    {
        curTopIndex = topIdx;
        engine::Transform* t = m_Content->GetTransform();
        Vector3 local = t->GetLocalPosition();
        if (Horizontal())
            local.x = -(FirstLineCentre() - itemRect.width / 2.0f);
        else
            local.y = FirstLineCentre() - itemRect.height / 2.0f;
        t->SetLocalPosition(local);
    }
    ResetContent();
    const engine::Handle<KvScrollRect> self(this);
    for (int i = 0; i < itemCount; ++i)
    {
        const int d = curTopIndex + i;
        // Each slot is visited once, since the loop covers as many successive entries as the pool
        // has slots. Those past the end of the list are hidden but kept for later.
        SceneObject* item = Slot(d);
        if (d < totalCount)
        {
            // The callback fills the item before it shows: move, bind, then show.
            if (item)
                item->GetTransform()->SetLocalPosition(getLocalPositionByIndex(d));
            if (changeCallback && item)
            {
                m_CallArgs.Clear();
                m_CallArgs.AddObject(item);
                m_CallArgs.Add(d + 1);
                changeCallback.Call(m_CallArgs);
                if (!self)
                    return;
            }
            if (item && !item->activeSelf())
                item->SetActive(true);
        }
        else
        {
            if (item)
                item->GetTransform()->SetLocalPosition(getLocalPositionByIndex(d));
            Hide(item);
        }
        if (itemCount != static_cast<int>(itemArray.size()))
            return;
    }
    // Forgetting the reported entry makes NotifyCenter report it again even if it is still in the
    // centre, as its data may have changed.
    m_curCenterIndex = -1;
    NotifyCenter();
}

void KvScrollRect::handleScrollRectValueChange(const Vector2&)
{
    // The argument is not used: the content's own position decides. The first pooled line may be
    // up to half a pitch from the leading edge on either side; beyond that, lines change ends.
    if (!isInit || !m_Content)
        return;
    const float pitch = Horizontal() ? itemRect.width + itemSpace.x : itemRect.height + itemSpace.y;
    if (!(pitch > 0.0f))
        return;
    const Vector3 local = m_Content->GetTransform()->GetLocalPosition();
    // Lines to move, as the distance of the first pooled line's centre from the leading edge.
    auto lines = [pitch](float distance)
    { return static_cast<int>(std::min(std::ceil(double(distance) / pitch), 1.0e8)); };
    if (Horizontal())
    {
        const float a = local.x + FirstLineCentre();
        if (a < -pitch / 2.0f)
            HeadToTail(lines(-a));
        else if (a > pitch / 2.0f)
            TailToHead(lines(a));
    }
    else
    {
        // With height 50, spacing 10 and no padding, the first line's centre starts at 25.
        // Scrolled up by 56, a is 31, more than half the pitch of 60, so one line goes to the
        // tail; the next centre is 85 and a falls to -29.
        const float a = local.y - FirstLineCentre();
        if (a > pitch / 2.0f)
            HeadToTail(lines(a));
        else if (a < -pitch / 2.0f)
            TailToHead(lines(-a));
    }
}

void KvScrollRect::HeadToTail(int lines)
{
    // Lines become single entries here, in a wide type because the product can exceed an int.
    long long rounds = static_cast<long long>(lines) * itemNumber;
    if (rounds < 1 || itemCount <= 0)
        return;
    // A jump past the whole pool: the entries it skips over are never seen, so only the last
    // pool's worth of rebinds is made (every slot is rebound once, to where it ends up anyway).
    // An endless unrestricted fling keeps the index far inside the int range.
    rounds = std::min<long long>(rounds, MAX_TOP_INDEX - static_cast<long long>(curTopIndex));
    // With a pool of 18, top entry 0 and 60 rounds, the top jumps to 42, and the last 18 rounds
    // bind entries 60 to 77.
    if (rounds > itemCount)
    {
        curTopIndex += static_cast<int>(rounds - itemCount);
        rounds = itemCount;
    }
    for (long long k = 0; k < rounds; ++k)
    {
        // The first entry and the one a pool size further on share a slot, so the item that leaves
        // at the front is the very one needed at the back. The top index advances even when the
        // item is only hidden, which keeps slots and entries in step.
        SceneObject* item = Slot(curTopIndex);
        const int target = curTopIndex + itemCount;
        if (target < totalCount)
        {
            if (!Bind(item, target))
                return;
        }
        else
            Hide(item);
        ++curTopIndex;
    }
}

void KvScrollRect::TailToHead(double lines)
{
    long long rounds = static_cast<long long>(double(itemNumber) * lines);
    if (rounds <= 0 || itemCount <= 0)
        return;
    // Rounds end at the first entry; past a whole pool only the last pool's worth shows.
    rounds = std::min<long long>(rounds, curTopIndex);
    if (rounds > itemCount)
    {
        curTopIndex -= static_cast<int>(rounds - itemCount);
        rounds = itemCount;
    }
    for (long long k = 0; k < rounds; ++k)
    {
        // The mirror of HeadToTail: in a pool of 18 with top entry 18, entry 17 takes the item
        // that showed entry 35. Targets past the end, met on the way back from beyond it, stay
        // hidden.
        const int target = curTopIndex - 1;
        SceneObject* item = Slot(target);
        if (target < 0)
            return;
        if (target < totalCount)
        {
            if (!Bind(item, target))
                return;
        }
        else
            Hide(item);
        --curTopIndex;
    }
}

// Tells the script which entry is in the centre, counted from 1, and only when it differs from the
// last one reported.
void KvScrollRect::NotifyCenter()
{
    if (!isInit)
        return;
    const Vector2 c = ViewCentre();
    const int i = getIndexByLocalPosition(c.x, c.y);
    if (i != m_curCenterIndex && onCenter)
    {
        // Stored before the call, so a callback that leads back here does not report the same
        // entry again.
        m_curCenterIndex = i;
        onCenter.Call(i + 1);
    }
}

void KvScrollRect::CenterHook(Vector2& offset)
{
    if (!isInit)
        return;
    // A drag or an edge correction has priority: the centred entry is still reported, but no pull
    // is added that would work against the finger or the spring.
    if (m_Dragging || offset != Vector2(0.0f))
    {
        NotifyCenter();
        return;
    }
    // A destination of (0, 0) stands for no page request, and the list then only settles on the
    // nearest entry.
    if (m_destPos == Vector2(0.0f))
    {
        CenterToChild(offset);
        return;
    }
    // Paging moves along the scroll axis only: the list cannot move across it, and an offset left
    // there would keep the destination from ever being reached.
    // A destination past an edge is given up at the edge; chasing it would fight the spring back.
    const Vector2 c = ViewCentre();
    // The move that brings the destination to the centre: with the centre at y = -270 and the
    // destination at -330, the offset is 60 and the content goes up by that much.
    offset = Horizontal() ? Vector2(c.x - m_destPos.x, 0.0f) : Vector2(0.0f, c.y - m_destPos.y);
    offset += BoundsOffset(offset);
    // Less than 0.1 left counts as arrived, and ordinary centring takes over from the next call.
    if (glm::length(offset) < 0.1f)
        m_destPos = Vector2(0.0f);
}

void KvScrollRect::CenterToChild(Vector2& offset)
{
    if (!centerOnChild)
        return;
    NotifyCenter();
    // Measured along the scroll axis only, since a pull across it could never be satisfied.
    const Vector2 c = ViewCentre();
    const Vector3 p = getLocalPositionByIndex(getIndexByLocalPosition(c.x, c.y));
    if (VerticalList())
        offset.y = c.y - p.y;
    else
        offset.x = c.x - p.x;
    // An entry that cannot reach the centre (near an edge, or in a margin) is left at the edge.
    offset += BoundsOffset(offset);
}

// Only sets the destination; CenterHook produces the pull and LateUpdate the movement. From the
// last entry on, the target stays the last one. The return value counts from 1, and 0 means that
// the list is not built.
int KvScrollRect::Next()
{
    if (!isInit)
        return 0;
    const Vector2 c = ViewCentre();
    const int i = getIndexByLocalPosition(c.x, c.y);
    const int target = i < totalCount - 1 ? i + 1 : totalCount - 1;
    m_destPos = Vector2(getLocalPositionByIndex(target));
    return target + 1;
}

// The counterpart of Next: with entry 5 in the centre the target is entry 4 and the result is 5,
// while from entry 0 or before it the target stays entry 0.
int KvScrollRect::Previous()
{
    if (!isInit)
        return 0;
    const Vector2 c = ViewCentre();
    const int i = getIndexByLocalPosition(c.x, c.y);
    const int target = i > 0 ? i - 1 : 0;
    m_destPos = Vector2(getLocalPositionByIndex(target));
    return target + 1;
}

} // namespace game

TESSARY_REFLECT(KvScrollRect)
{
    using namespace engine::reflect;
    using game::KvScrollRect;
    using E = KvScrollRect::MovementType;
    // The scroll settings are registered twice, under their member names for scenes and under
    // plain names for scripts. Content and viewport go through their setters for scripts, and a
    // viewport written straight to its field would miss the reset of the cached view rectangle.
    Register<KvScrollRect>("KvScrollRect")
        .Base<engine::UiComponent>()
        .Enum<E>("MovementType",
                 {{"Unrestricted", E::Unrestricted}, {"Elastic", E::Elastic}, {"Clamped", E::Clamped}})
        .Field("m_Content", &KvScrollRect::m_Content, Access::Scene)
        .Field("m_Horizontal", &KvScrollRect::m_Horizontal, Access::Scene)
        .Field("m_Vertical", &KvScrollRect::m_Vertical, Access::Scene)
        .Field("m_MovementType", &KvScrollRect::m_MovementType, Access::Scene)
        .Field("m_Elasticity", &KvScrollRect::m_Elasticity, Access::Scene)
        .Field("m_Inertia", &KvScrollRect::m_Inertia, Access::Scene)
        .Field("m_DecelerationRate", &KvScrollRect::m_DecelerationRate, Access::Scene)
        .Field("m_ScrollSensitivity", &KvScrollRect::m_ScrollSensitivity, Access::Scene)
        .Field("m_Viewport", &KvScrollRect::m_Viewport, Access::Scene)
        .Property("content", &KvScrollRect::GetContent, &KvScrollRect::SetContent)
        .Field("horizontal", &KvScrollRect::m_Horizontal, Access::Script)
        .Field("vertical", &KvScrollRect::m_Vertical, Access::Script)
        .Field("movementType", &KvScrollRect::m_MovementType, Access::Script)
        .Field("elasticity", &KvScrollRect::m_Elasticity, Access::Script)
        .Field("inertia", &KvScrollRect::m_Inertia, Access::Script)
        .Field("decelerationRate", &KvScrollRect::m_DecelerationRate, Access::Script)
        .Field("scrollSensitivity", &KvScrollRect::m_ScrollSensitivity, Access::Script)
        .Property("viewport", &KvScrollRect::GetViewport, &KvScrollRect::SetViewport)
        .Property("velocity", &KvScrollRect::GetVelocity, &KvScrollRect::SetVelocity)
        .Property("normalizedPosition", &KvScrollRect::GetNormalizedPosition,
                  &KvScrollRect::SetNormalizedPosition)
        .Property("horizontalNormalizedPosition", &KvScrollRect::GetHorizontalNormalizedPosition,
                  &KvScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &KvScrollRect::GetVerticalNormalizedPosition,
                  &KvScrollRect::SetVerticalNormalizedPosition)
        .Property("viewRect", &KvScrollRect::viewRect)
        .Field("onCenter", &KvScrollRect::onCenter, Access::Script)
        .Field("createCallback", &KvScrollRect::createCallback, Access::Script)
        .Field("changeCallback", &KvScrollRect::changeCallback, Access::Script)
        .Field("itemTemplate", &KvScrollRect::itemTemplate)
        .Field("itemSpace", &KvScrollRect::itemSpace)
        .Field("totalCount", &KvScrollRect::totalCount)
        .Field("itemNumber", &KvScrollRect::itemNumber)
        .Field("centerOnChild", &KvScrollRect::centerOnChild)
        .Field("padding", &KvScrollRect::padding)
        .Method("StopMovement", &KvScrollRect::StopMovement)
        .Method("RefreshList", static_cast<void (KvScrollRect::*)()>(&KvScrollRect::RefreshList))
        .Method("RefreshList", static_cast<void (KvScrollRect::*)(int)>(&KvScrollRect::RefreshList),
                {"topIdx"})
        .Method("Next", &KvScrollRect::Next)
        .Method("Previous", &KvScrollRect::Previous)
        .Method("handleScrollRectValueChange", &KvScrollRect::handleScrollRectValueChange, {"ignored"})
        .Method("OnInitializePotentialDrag",
                &KvScrollRect::CallHandler<&KvScrollRect::OnInitializePotentialDrag>, {"event"})
        .Method("OnBeginDrag", &KvScrollRect::CallHandler<&KvScrollRect::OnBeginDrag>, {"event"})
        .Method("OnDrag", &KvScrollRect::CallHandler<&KvScrollRect::OnDrag>, {"event"})
        .Method("OnEndDrag", &KvScrollRect::CallHandler<&KvScrollRect::OnEndDrag>, {"event"})
        .Method("OnScroll", &KvScrollRect::CallHandler<&KvScrollRect::OnScroll>, {"event"})
        .FieldType("onCenter", "fun(index: integer)")
        .FieldType("createCallback", "fun(item: SceneObject, index: integer)")
        .FieldType("changeCallback", "fun(item: SceneObject, index: integer)");
}
