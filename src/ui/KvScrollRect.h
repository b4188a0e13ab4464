// The screens' scroll list: a viewport over a larger content rectangle that follows drags, wheel
// turns, keeps gliding after a fling and springs back from its edges; on top of that a small pool
// of item objects (one line more than the view shows) that are moved from one end to the other and
// rebound to other entries through script callbacks as the content scrolls, so a list of 100,000
// entries costs as much as a list of one screenful. It can bring the entry nearest the view
// centre into the centre, report which entry is centred and page to the next or previous one.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/ui/CanvasElement.h"
#include "engine/ui/DrivenRectRecord.h"
#include "engine/ui/EventReceivers.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"
#include "lua/Args.h"
#include "lua/Function.h"

#include <array>
#include <vector>

namespace game
{

class UIPointerEvent;

class KvScrollRect : public engine::UiComponent,
                     public engine::PotentialDragReceiver,
                     public engine::BeginDragReceiver,
                     public engine::DragReceiver,
                     public engine::EndDragReceiver,
                     public engine::ScrollReceiver,
                     public engine::CanvasElement,
                     public engine::LayoutElement,
                     public engine::LayoutGroup
{
public:
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2
    };

    // Past this many pooled items a list refuses to build: the view is far larger than its items
    // (a pitch of a fraction of a pixel), which no screen means.
    static constexpr int MAX_POOL_ITEMS = 4096;

    KvScrollRect();

    // ---- movement settings (scene data and scripts) ----
    engine::Handle<engine::RectTransform> m_Content;
    bool m_Horizontal = false;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    // Smooth time of the edge spring, of centring and of paging, in seconds.
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    // Fraction of the speed kept after one second of free motion.
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    engine::Handle<engine::RectTransform> m_Viewport;
    // Raised with the normalised position whenever the position or the bounds changed.
    engine::Event<engine::Vector2> m_OnValueChanged;

    // ---- the pool and its script side ----
    lua::Function onCenter;       // f(entryNumber)
    lua::Function createCallback; // f(item, poolNumber), once per pooled item
    lua::Function changeCallback; // f(item, entryNumber), whenever an item shows another entry
    engine::Handle<engine::SceneObject> itemTemplate;
    engine::Rect itemRect;
    engine::Vector2 itemSpace{0.0f};
    int totalCount = 1;
    int itemNumber = 1;
    bool centerOnChild = true;
    int itemCount = 0;
    engine::Vector2 padding{0.0f};
    std::vector<engine::Handle<engine::SceneObject>> itemArray;
    int curTopIndex = 0;
    bool isInit = false;

    // ---- properties ----
    engine::RectTransform* GetContent() const { return m_Content.Get(); }
    void SetContent(engine::RectTransform* r) { m_Content = engine::Handle<engine::RectTransform>(r); }
    engine::RectTransform* GetViewport() const { return m_Viewport.Get(); }
    void SetViewport(engine::RectTransform* r);
    engine::Vector2 GetVelocity() const { return m_Velocity; }
    void SetVelocity(const engine::Vector2& v) { m_Velocity = v; }
    engine::Vector2 GetNormalizedPosition();
    void SetNormalizedPosition(const engine::Vector2& v);
    float GetHorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
    float GetVerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }
    engine::RectTransform* viewRect() const;
    bool IsDragging() const { return m_Dragging; }
    engine::Vector2 ContentAnchoredPosition() const;
    int CurrentCenterIndex() const { return m_curCenterIndex; }

    // ---- operations ----
    virtual void StopMovement() { m_Velocity = engine::Vector2(0.0f); }
    bool IsActive() const override;
    // Builds the pool on first use, scrolls so that entry `topIdx` (0-based) starts the view when
    // it is 0 or more, sizes the content for `totalCount` and rebinds every item.
    void RefreshList() { RefreshList(-1); }
    void RefreshList(int topIdx);
    // Pages to the entry after (before) the centred one; returns its 1-based number.
    int Next();
    int Previous();
    // The recycling step, run after every change of position or bounds once the pool exists.
    void handleScrollRectValueChange(const engine::Vector2& ignored);

    // Over-stretch shown for a pull of `overStretching` past the edge of a view `viewSize` long.
    static float RubberDelta(float overStretching, float viewSize);

    // ---- event receivers ----
    void OnInitializePotentialDrag(engine::PointerEvent& event) override;
    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;
    void OnScroll(engine::PointerEvent& event) override;
    // The same, called by scripts with the event a listener was given (nothing without one).
    template <void (KvScrollRect::*H)(engine::PointerEvent&)> void CallHandler(UIPointerEvent* e);

    // ---- canvas element ----
    void Rebuild(engine::CanvasUpdateStage stage) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    engine::Transform* ElementTransform() const override { return GetTransform(); }
    bool IsDestroyed() const override { return IsDestroying(); }

    // ---- layout element: no size wishes ----
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return -1.0f; }
    float preferredWidth() const override { return -1.0f; }
    float flexibleWidth() const override { return m_FlexibleWidth; }
    float minHeight() const override { return -1.0f; }
    float preferredHeight() const override { return -1.0f; }
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return -1; }

    // ---- layout group ----
    void SetLayoutHorizontal() override { m_Tracker.Clear(); }
    void SetLayoutVertical() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    // After every per-frame update: the spring, inertia, centring and the value-changed check.
    void LateUpdate() override;

    // ---- exposed for tests of the geometry ----
    engine::Vector3 getLocalPositionByIndex(int index) const;
    int getIndexByLocalPosition(float x, float y) const;
    const engine::Bounds& ContentBounds() const { return m_ContentBounds; }
    const engine::Bounds& ViewBounds() const { return m_ViewBounds; }

protected:
    virtual void SetContentAnchoredPosition(const engine::Vector2& position);
    void SetDirty();
    void SetDirtyCaching();

private:
    bool Horizontal() const { return m_Horizontal; }
    bool VerticalList() const { return !m_Horizontal; }
    void EnsureLayoutHasRebuilt();
    void UpdateBounds();
    void UpdateBoundsWithoutAdjust();
    void UpdatePrevData();
    engine::Vector2 CalculateOffset(const engine::Vector2& delta);
    // The bounds part of the offset: what brings the content, moved by `delta`, back inside.
    engine::Vector2 BoundsOffset(const engine::Vector2& delta) const;
    void CenterHook(engine::Vector2& offset);
    void CenterToChild(engine::Vector2& offset);
    void SetNormalizedAxis(float value, int axis);
    float NormalizedPosition(int axis);

    // ---- the pool ----
    // Whether the settings allow a pool; logs what is wrong once when not.
    bool CheckSettings();
    bool Init();
    void ResetContent();
    engine::Vector2 ViewCentre() const;
    float FirstLineCentre() const;
    void HeadToTail(int lines);
    void TailToHead(double lines);
    void NotifyCenter();
    // Shows entry `index` in `item` (moved, shown, bound); false when the list went away meanwhile.
    bool Bind(engine::SceneObject* item, int index);
    void Hide(engine::SceneObject* item);
    engine::SceneObject* Slot(int index) const;

    float m_FlexibleWidth = -1.0f;
    engine::Vector2 m_PointerStartLocalCursor{0.0f};
    engine::Vector2 m_ContentStartPosition{0.0f};
    mutable engine::Handle<engine::RectTransform> m_ViewRect;
    engine::Bounds m_ContentBounds;
    engine::Bounds m_ViewBounds;
    engine::Vector2 m_Velocity{0.0f};
    bool m_Dragging = false;
    engine::Vector2 m_PrevPosition{0.0f};
    engine::Bounds m_PrevContentBounds;
    engine::Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    engine::DrivenRectRecord m_Tracker;
    std::array<engine::Vector3, 4> m_Corners{};
    engine::Vector2 m_destPos{0.0f};
    int m_curCenterIndex = -1;
    bool m_SettingsReported = false;
    // Reused for every script callback, so rebinding while scrolling allocates nothing.
    lua::Args m_CallArgs;
};

} // namespace game
