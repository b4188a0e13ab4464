// The rectangle of a UI element, placed in its parent's rectangle by anchors, a pivot, an anchored
// position and a size delta. It sits beside the object's Transform and drives its local position.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine
{

class RectTransform : public Component
{
public:
    enum class Axis
    {
        Horizontal = 0,
        Vertical = 1
    };

    RectTransform();

    // The rectangle transform of a UI element's transform; nullptr for a plain transform.
    static RectTransform* Of(const Transform* transform);
    // The object's rectangle transform, added when it has none.
    static RectTransform* Ensure(SceneObject* object);

    Vector2 GetAnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(const Vector2& v);
    Vector2 GetAnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(const Vector2& v);
    Vector2 GetPivot() const { return m_Pivot; }
    // The pivot moves inside the rectangle; the pivot's place in the parent stays, the rectangle moves.
    void SetPivot(const Vector2& v);
    Vector2 GetSizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const Vector2& v);
    // The pivot's position relative to the anchor reference point.
    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    // Lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    Vector2 GetOffsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 GetOffsetMax() const;
    void SetOffsetMax(const Vector2& v);
    // Sets the size on one axis whatever the anchors (adjusts the size delta).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // x, y, width, height in the element's own space (the pivot at the origin).
    Rect GetRect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;
    // The point of the parent's space where anchored position (0, 0) puts the pivot.
    Vector2 AnchorReferencePoint() const;
    // The parent's rectangle in the parent's space; empty at the origin for a plain parent.
    Rect ParentRect() const;

    // Re-reads the parent rectangle and re-places the element (after outside changes).
    void ForceUpdateRectTransforms();

    // Counts rectangle recomputations (tests and benchmarks of the caching).
    static inline uint64_t s_RectComputations = 0;

private:
    void Sync() const;
    void WriteLocal();
    void RectChanged();
    void ParentRectChanged();
    Rect ComputeRect() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100.0f, 100.0f};
    mutable Vector2 m_AnchoredPosition{0.0f};
    // The local x, y last written or seen, and the anchor reference it was written against: a
    // local position set through the Transform is taken up as a new anchored position.
    mutable Vector2 m_Written{0.0f};
    mutable Vector2 m_WrittenRef{0.0f};
    mutable bool m_HasWritten = false;
    mutable const Transform* m_CachedParent = nullptr;
    mutable Rect m_Rect;
    mutable bool m_RectDirty = true;
};

} // namespace engine
