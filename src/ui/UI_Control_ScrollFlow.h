// The screens' cover flow: a row of cards (the children of `Rect` that carry a card component)
// that slide sideways when dragged, the middle one largest and in front. Each card's position
// value v (0.5 is the centre) gives its x, scale and opacity through three curves; with five cards
// or more the row wraps around without end. After a release the row glides to the nearest slot;
// ToNext and ToBefore page by one card. A script function learns of every drag step (no argument)
// and of the end of every movement (the card wrapped around last, to be refilled).
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/EventReceivers.h"
#include "engine/ui/RectTransform.h"
#include "lua/Function.h"
#include "ui/UI_Control_ScrollFlow_Item.h"

#include <vector>

namespace game
{

class UIPointerEvent;

class UI_Control_ScrollFlow : public engine::Component,
                              public engine::BeginDragReceiver,
                              public engine::DragReceiver,
                              public engine::EndDragReceiver
{
public:
    using Item = UI_Control_ScrollFlow_Item;

    UI_Control_ScrollFlow();

    // The container whose children are the cards.
    engine::Handle<engine::RectTransform> Rect;
    // The cards in ascending order of v.
    std::vector<engine::Handle<Item>> Items;
    // x distance for a position-curve value of 1, and the scale for a scale-curve value of 1.
    float Width = 1024.0f;
    float MaxScale = 1.0f;
    // The wrap-around and snapping range.
    float VMin = 0.1f;
    float VMax = 0.9f;
    engine::KeyframeCurve PositionCurve;
    engine::KeyframeCurve ScaleCurve;
    engine::KeyframeCurve ApaCurve;
    // Cards removed by Clear whose objects are not gone yet.
    std::vector<engine::Handle<engine::Transform>> ItemsOld;
    bool _anim = false;
    // Glide speed in v per second.
    float _anim_speed = 1.0f;
    engine::Handle<Item> Current;
    lua::Function luaFunc;
    engine::Handle<Item> moveItem;

    void Refresh();
    void Clear();
    // The wrap-around after a movement of `_v` (positive: to the right).
    void Check(float _v);
    float GetPosition(float value) const { return PositionCurve.Evaluate(value) * Width; }
    float GetScale(float value) const { return ScaleCurve.Evaluate(value) * MaxScale; }
    float GetApa(float value) const { return ApaCurve.Evaluate(value); }
    // Moves `item` to the end of the row.
    void ToLaster(Item* item);
    // Glides the row by `k` in v.
    void AnimToEnd(float k);
    void ToNext();
    void ToBefore();
    void MoveOverEvent(Item* item);
    void MoveIngEvent();
    float getCurValue() const { return v; }
    engine::SceneObject* getMoveItem() const;
    float StartValueOf() const { return StartValue; }
    float AddValueOf() const { return AddValue; }

    // Raised with the centre card when a movement ends, and on every drag step.
    engine::Event<Item*>& MoveEndEvent() { return MoveEnd; }
    engine::Event<>& MoveingEvent() { return Moveing; }

    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;
    template <void (UI_Control_ScrollFlow::*H)(engine::PointerEvent&)> void CallHandler(UIPointerEvent* e);

    void OnEnable() override;
    void OnDisable() override;
    // The glide.
    void Update() override;
    // The drawing order: larger cards over smaller ones.
    void LateUpdate() override;

private:
    void StartGlide();
    void Shift(float delta, bool takeCurrent);
    Item* First() const { return Items.empty() ? nullptr : Items.front().Get(); }
    Item* Last() const { return Items.empty() ? nullptr : Items.back().Get(); }
    int Count() const { return static_cast<int>(Items.size()); }
    void DropDeadCards();

    float StartValue = 0.5f;
    float AddValue = 0.2f;
    float v = 0.0f;
    std::vector<engine::Handle<Item>> GotoFirstItems;
    std::vector<engine::Handle<Item>> GotoLaserItems;
    engine::Vector2 start_point{0.0f};
    engine::Vector2 add_vect{0.0f};
    engine::Event<Item*> MoveEnd;
    engine::Event<> Moveing;
    std::vector<Item*> SortValues;
    int index = 0;
    float AddV = 0.0f;
    float Vk = 1.0f;
    float CurrentV = 0.0f;
    float Vtotal = 0.0f;
    float VT = 0.0f;
    engine::Event<Item*>::ListenerId m_MoveEndListener = 0;
    engine::Event<>::ListenerId m_MoveingListener = 0;
};

// The demo beside a carousel: builds it before the first frame and notes every movement end.
class testrefsh : public engine::Component
{
public:
    testrefsh();
    engine::Handle<UI_Control_ScrollFlow> _ScrollFlow;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Event<UI_Control_ScrollFlow_Item*>::ListenerId m_Listener = 0;
    engine::Handle<UI_Control_ScrollFlow> m_Subscribed;
};

} // namespace game
