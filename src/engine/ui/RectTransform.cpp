/*
 * Computes a UI element's rectangle from its anchors, pivot and size delta, and keeps the
 * Transform's local x and y in step with the anchored position. Sync pulls changes made through
 * the Transform into the anchored position, and WriteLocal pushes the other way, so Sync has to
 * run before a field changes. The rectangle is cached and recomputed on demand once marked dirty.
 * RectChanged carries a new rectangle down to the direct children, which repeat the process for
 * theirs, and then tells the object's own active UI components.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/UiComponent.h"

namespace engine
{

RectTransform::RectTransform()
{
    SetName("RectTransform");
}

RectTransform* RectTransform::Of(const Transform* transform)
{
    if (!transform || !transform->GetSceneObject())
        return nullptr;
    return transform->GetSceneObject()->GetComponent<RectTransform>();
}

RectTransform* RectTransform::Ensure(SceneObject* object)
{
    if (!object)
        return nullptr;
    if (auto* r = object->GetComponent<RectTransform>())
        return r;
    return object->AddComponent<RectTransform>();
}

// Looks at the direct parent only. Under a plain parent the rectangle is empty, so anchors have no
// effect and the size is just the size delta.
Rect RectTransform::ParentRect() const
{
    const Transform* t = GetTransform();
    if (RectTransform* parent = Of(t ? t->GetParent() : nullptr))
        return parent->GetRect();
    return Rect();
}

// Places both anchors in the parent's rectangle, then picks the point between them at the pivot's
// fraction. With a parent from x = -400 to 400, anchors 0 and 1 and pivot 0.25, the result is
// -200.
Vector2 RectTransform::AnchorReferencePoint() const
{
    Rect p = ParentRect();
    Vector2 amin = p.min() + m_AnchorMin * p.size();
    Vector2 amax = p.min() + m_AnchorMax * p.size();
    return amin + (amax - amin) * m_Pivot;
}

// Detects outside changes by comparing the Transform with what was last written or seen. It is
// const and works on mutable fields so that getters can call it.
void RectTransform::Sync() const
{
    const Transform* t = GetTransform();
    if (!t)
        return;
    if (t->GetParent() != m_CachedParent)
    {
        // A new parent: the local position the Transform kept (or recomputed) is read against the
        // new parent's rectangle.
        m_CachedParent = t->GetParent();
        m_WrittenRef = AnchorReferencePoint();
        m_HasWritten = false;
        m_RectDirty = true;
    }
    Vector2 local(t->GetLocalPosition());
    if (!m_HasWritten || local != m_Written)
    {
        if (!m_HasWritten)
            m_WrittenRef = AnchorReferencePoint();
        // Measured against the reference of the last write, not a fresh one: with reference 100
        // and written x 130, a move to 150 turns anchored x from 30 into 50.
        m_AnchoredPosition = local - m_WrittenRef;
        m_Written = local;
        m_HasWritten = true;
    }
}

// Call Sync first, or a position set through the Transform since the last write is overwritten
// here.
void RectTransform::WriteLocal()
{
    Transform* t = GetTransform();
    if (!t)
        return;
    m_WrittenRef = AnchorReferencePoint();
    Vector2 xy = m_WrittenRef + m_AnchoredPosition;
    Vector3 local = t->GetLocalPosition();
    // Skips the Transform call when nothing moves; z is not governed by anchors and is kept.
    if (local.x != xy.x || local.y != xy.y)
        t->SetLocalPosition(Vector3(xy, local.z));
    m_Written = xy;
    m_HasWritten = true;
}

Rect RectTransform::ComputeRect() const
{
    ++s_RectComputations;
    Rect p = ParentRect();
    // The anchors' span supplies the stretched part and the size delta adds to it. The pivot is
    // the origin: width 100 with pivot 0.25 runs from -25 to 75.
    Vector2 size = (m_AnchorMax - m_AnchorMin) * p.size() + m_SizeDelta;
    Vector2 min = -m_Pivot * size;
    return Rect(min.x, min.y, size.x, size.y);
}

Rect RectTransform::GetRect() const
{
    // Sync comes first because a changed parent marks the rectangle dirty.
    Sync();
    if (m_RectDirty)
    {
        m_Rect = ComputeRect();
        m_RectDirty = false;
    }
    return m_Rect;
}

void RectTransform::RectChanged()
{
    Rect old = m_Rect;
    // A dirty cache holds an outdated rectangle, so comparing with it proves nothing and the
    // change is passed on regardless.
    bool wasDirty = m_RectDirty;
    m_RectDirty = true;
    Rect now = GetRect();
    if (!wasDirty && now == old)
        return;
    // Iterates over a copy of the child list, since callbacks run further down may alter the
    // original.
    if (Transform* t = GetTransform())
        for (Transform* child : std::vector<Transform*>(t->Children()))
            if (RectTransform* r = Of(child))
                r->ParentRectChanged();
    if (wasDirty || now.width != old.width || now.height != old.height || now.x != old.x || now.y != old.y)
        if (SceneObject* o = GetSceneObject())
            for (const auto& c : o->Components())
                if (auto* ui = dynamic_cast<UiComponent*>(c.get()); ui && ui->IsActive())
                    World::Guard(ui, [&] { ui->OnRectTransformDimensionsChange(); });
}

// Sync still uses the old anchor reference here, so an outside move is kept; WriteLocal then
// places the same anchored position against the parent's new rectangle.
void RectTransform::ParentRectChanged()
{
    Sync();
    WriteLocal();
    RectChanged();
}

void RectTransform::ForceUpdateRectTransforms()
{
    Sync();
    m_CachedParent = nullptr; // makes the next Sync re-read the parent
    // With a parent present this marks the rectangle dirty, so RectChanged below notifies children
    // and components even if the size comes out the same.
    Sync();
    WriteLocal();
    RectChanged();
}

Vector2 RectTransform::GetAnchoredPosition() const
{
    Sync();
    return m_AnchoredPosition;
}

// The rectangle is relative to the pivot and doesn't depend on this position, so RectChanged isn't
// needed.
void RectTransform::SetAnchoredPosition(const Vector2& v)
{
    Sync();
    m_AnchoredPosition = v;
    WriteLocal();
}

// Moving an anchor shifts the reference point as well as the size, hence both WriteLocal and
// RectChanged. The other setters follow the same order.
void RectTransform::SetAnchorMin(const Vector2& v)
{
    Sync();
    m_AnchorMin = v;
    WriteLocal();
    RectChanged();
}

void RectTransform::SetAnchorMax(const Vector2& v)
{
    Sync();
    m_AnchorMax = v;
    WriteLocal();
    RectChanged();
}

void RectTransform::SetPivot(const Vector2& v)
{
    Sync();
    m_Pivot = v;
    WriteLocal();
    RectChanged();
}

void RectTransform::SetSizeDelta(const Vector2& v)
{
    Sync();
    m_SizeDelta = v;
    WriteLocal();
    RectChanged();
}

Vector2 RectTransform::GetOffsetMin() const
{
    return GetAnchoredPosition() - m_SizeDelta * m_Pivot;
}

Vector2 RectTransform::GetOffsetMax() const
{
    return GetAnchoredPosition() + m_SizeDelta * (Vector2(1.0f) - m_Pivot);
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size delta
// 100 and position 0, the offset goes from -50 to -70 by making the size 120 and the position -10;
// the upper offset stays 50. GetOffsetMin already runs Sync.
void RectTransform::SetOffsetMin(const Vector2& v)
{
    Vector2 offset = v - GetOffsetMin();
    m_SizeDelta -= offset;
    m_AnchoredPosition += offset * (Vector2(1.0f) - m_Pivot);
    WriteLocal();
    RectChanged();
}

// Mirror case: the lower-left corner stays, so the position moves by the pivot's share of the
// growth.
void RectTransform::SetOffsetMax(const Vector2& v)
{
    Vector2 offset = v - GetOffsetMax();
    m_SizeDelta += offset;
    m_AnchoredPosition += offset * m_Pivot;
    WriteLocal();
    RectChanged();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    int i = static_cast<int>(axis);
    Rect p = ParentRect();
    Vector2 sd = m_SizeDelta;
    // Inverts ComputeRect: for size 300 in a parent 800 wide with anchors 0.25 and 0.75, the delta
    // is 300 - 400 = -100.
    sd[i] = size - p.size()[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
    SetSizeDelta(sd);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const
{
    Rect r = GetRect();
    corners[0] = Vector3(r.xMin(), r.yMin(), 0.0f);
    corners[1] = Vector3(r.xMin(), r.yMax(), 0.0f);
    corners[2] = Vector3(r.xMax(), r.yMax(), 0.0f);
    corners[3] = Vector3(r.xMax(), r.yMin(), 0.0f);
}

// Without a Transform the corners stay in local space.
void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    GetLocalCorners(corners);
    if (const Transform* t = GetTransform())
    {
        const Matrix4x4& m = t->LocalToWorldMatrix();
        for (int i = 0; i < 4; ++i)
            corners[i] = Vector3(m * Vector4(corners[i], 1.0f));
    }
}

} // namespace engine

TESSARY_REFLECT(RectTransform)
{
    using namespace engine::reflect;
    using engine::RectTransform;
    // Both offsets are derived from the anchored position and size delta, and are registered with
    // script access only; rect has no setter.
    Register<RectTransform>("RectTransform")
        .Base<engine::Component>()
        .Property("anchorMin", &RectTransform::GetAnchorMin, &RectTransform::SetAnchorMin, Access::All)
        .Property("anchorMax", &RectTransform::GetAnchorMax, &RectTransform::SetAnchorMax, Access::All)
        .Property("pivot", &RectTransform::GetPivot, &RectTransform::SetPivot, Access::All)
        .Property("sizeDelta", &RectTransform::GetSizeDelta, &RectTransform::SetSizeDelta, Access::All)
        .Property("anchoredPosition", &RectTransform::GetAnchoredPosition,
                  &RectTransform::SetAnchoredPosition, Access::All)
        .Property("offsetMin", &RectTransform::GetOffsetMin, &RectTransform::SetOffsetMin, Access::Script)
        .Property("offsetMax", &RectTransform::GetOffsetMax, &RectTransform::SetOffsetMax, Access::Script)
        .Property("rect", &RectTransform::GetRect)
        .Method("ForceUpdateRectTransforms", &RectTransform::ForceUpdateRectTransforms);
}
