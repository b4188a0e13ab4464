/*
 * Moves a row of cards by adding to each card's v and redrawing it, whether the amount comes from
 * a drag step or a glide. Refresh collects the cards first; the rest works on Items, which must
 * stay sorted by v because the wrap-around, the edge tests and the choice of Current rely on its
 * ends or order. A drag shifts the row directly, while its release, ToNext, ToBefore and AnimToEnd
 * set AddV and leave the movement to Update. Check then wraps cards that left the range. MoveEnd
 * and Moveing reach the script function through listeners added in OnEnable.
 */
#include "ui/UI_Control_ScrollFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Text.h"
#include "ui/UIPointerEvent.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game
{

namespace
{
// A release this close to a slot is on it: no glide of a whole step for float noise.
constexpr float ON_SLOT = 1e-3f;
} // namespace

UI_Control_ScrollFlow::UI_Control_ScrollFlow()
{
    SetName("UI_Control_ScrollFlow");
}

engine::SceneObject* UI_Control_ScrollFlow::getMoveItem() const
{
    Item* item = moveItem.Get();
    return item ? item->GetSceneObject() : nullptr;
}

// Runs before code that dereferences the handles in Items without a null test, as Check, ToNext
// and OnEndDrag do.
void UI_Control_ScrollFlow::DropDeadCards()
{
    // A card a script destroyed leaves the row instead of leaving a hole in it.
    std::erase_if(Items, [](const engine::Handle<Item>& h) { return !h || h->IsDestroying(); });
}

// Cards are appended to Items, so a rebuild needs Clear first: a card still listed would be listed
// twice and its v advanced again.
void UI_Control_ScrollFlow::Refresh()
{
    engine::Log::Info("===================Refresh=================");
    // Curves without keys put every card at x 0 with scale 0: say so rather than show nothing.
    const std::pair<const char*, const engine::KeyframeCurve*> curves[] = {
        {"PositionCurve", &PositionCurve}, {"ScaleCurve", &ScaleCurve}, {"ApaCurve", &ApaCurve}};
    for (const auto& [name, curve] : curves)
        if (curve->length() == 0)
            engine::Log::Warning("UI_Control_ScrollFlow {}: {} has no keys", GetObjectName(), name);
    engine::RectTransform* container = Rect.Get();
    if (container)
    {
        engine::Transform* t = container->GetTransform();
        const int children = t->childCount();
        for (int i = 0; i < children; ++i)
        {
            engine::Transform* child = t->GetChild(i);
            // Cards that Clear has just destroyed can still be children of the container; ItemsOld
            // keeps them out of the new row.
            const bool old =
                std::any_of(ItemsOld.begin(), ItemsOld.end(),
                            [child](const engine::Handle<engine::Transform>& h) { return h.Get() == child; });
            engine::SceneObject* o = child->GetSceneObject();
            if (old || !o->activeInHierarchy() || o->IsDestroying())
                continue;
            Item* card = o->GetComponent<Item>();
            if (!card)
                continue;
            // The label shows the child index, which runs ahead of the card's place in the row
            // when earlier children were skipped.
            if (child->childCount() > 0)
                if (auto* label = child->GetChild(0)->GetSceneObject()->GetComponent<engine::Text>())
                    label->SetText(std::to_string(i));
            Items.emplace_back(card);
            card->Init(this);
            // Added to the v the card already has: cards starting at 0 land on 0.5, 0.7, 0.9 and
            // so on.
            card->v += StartValue + AddValue * float(Items.size() - 1);
            card->Refresh();
            if (card->v - 0.5f < 0.05f)
                Current = engine::Handle<Item>(card);
        }
    }
    // Below five cards the range limits how far the row may travel: with three, 0.1 to 0.9 lets
    // either end card reach the centre. From five on it is the wrapping range and grows one step
    // per card, so six cards give 0.1 to 1.1. An empty row keeps the previous range.
    const int n = Count();
    if (n == 1 || n == 2)
        VMin = 0.3f, VMax = 0.7f;
    else if (n == 3)
        VMin = 0.1f, VMax = 0.9f;
    else if (n == 4)
        VMin = -0.1f, VMax = 1.1f;
    else if (n >= 5)
        VMin = 0.1f, VMax = 0.9f + float(n - 5) * AddValue;
    // A listener may destroy this component, so the handle is tested before any member is touched
    // again.
    const engine::Handle<UI_Control_ScrollFlow> self(this);
    if (MoveEnd.ListenerCount() > 0)
        MoveEnd.Invoke(Current.Get());
    if (!self)
        return;
    // A positive amount selects the wrap to the front, which fills the left side. Five cards start
    // at 0.5 to 1.3; those at 1.3 and 1.1 become 0.3 and 0.1, leaving the row at 0.1 to 0.9.
    Check(1.0f);
    for (const auto& h : Items)
        if (Item* card = h.Get())
            card->Refresh();
    ItemsOld.clear();
}

void UI_Control_ScrollFlow::Clear()
{
    ItemsOld.clear();
    for (const auto& h : Items)
        if (Item* card = h.Get())
        {
            ItemsOld.emplace_back(card->GetTransform());
            if (engine::World* w = GetWorld())
                w->Destroy(card->GetSceneObject());
        }
    Items.clear();
}

// The sign of _v picks the side to test; its size does not matter. Rows under five cards do not
// wrap.
void UI_Control_ScrollFlow::Check(float _v)
{
    DropDeadCards();
    if (Count() < 5 || _v == 0.0f)
        return;
    if (_v > 0.0f)
    {
        // Collected from the right end inwards, so the farthest card is placed next to the old
        // first one and the order survives. The moves wait for a second loop because they change
        // Items.
        for (int i = Count() - 1; i >= 1; --i)
            if (Items[static_cast<size_t>(i)]->v > VMax)
            {
                GotoFirstItems.push_back(Items[static_cast<size_t>(i)]);
                moveItem = Items[static_cast<size_t>(i)];
            }
        for (const auto& h : GotoFirstItems)
        {
            Item* card = h.Get();
            card->v = First()->v - AddValue;
            Items.erase(std::find(Items.begin(), Items.end(), h));
            Items.insert(Items.begin(), h);
            // Shown where it now is at once, not a frame later.
            card->Refresh();
        }
        GotoFirstItems.clear();
    }
    else
    {
        // Half a step of slack: with VMin 0.1 a card wraps once it is below 0.0. At -0.02, with
        // the last card at 0.78, it goes to 0.98. Ascending order puts the leftmost card behind
        // the last one first.
        for (const auto& h : Items)
            if (h->v < VMin - AddValue / 2.0f)
            {
                GotoLaserItems.push_back(h);
                moveItem = h;
            }
        for (const auto& h : GotoLaserItems)
        {
            Item* card = h.Get();
            card->v = Last()->v + AddValue;
            Items.erase(std::find(Items.begin(), Items.end(), h));
            Items.push_back(h);
            card->Refresh();
        }
        GotoLaserItems.clear();
    }
}

// Changes v and the order without redrawing, so the card stays where it is on screen until its
// next Refresh.
void UI_Control_ScrollFlow::ToLaster(Item* item)
{
    if (!item || Items.empty())
        return;
    const auto it = std::find_if(Items.begin(), Items.end(),
                                 [item](const engine::Handle<Item>& h) { return h.Get() == item; });
    if (it == Items.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const engine::Handle<Item> h = *it;
    item->v = Last()->v + AddValue;
    Items.erase(it);
    Items.push_back(h);
}

void UI_Control_ScrollFlow::StartGlide()
{
    // Nothing to travel: no glide starts, so a release exactly on a slot raises no MoveEnd.
    if (AddV == 0.0f)
        return;
    Vk = AddV > 0.0f ? 1.0f : -1.0f;
    Vtotal = 0.0f;
    _anim = true;
}

void UI_Control_ScrollFlow::AnimToEnd(float k)
{
    AddV = k;
    StartGlide();
}

void UI_Control_ScrollFlow::ToNext()
{
    DropDeadCards();
    if (Items.empty() || !Current)
        return;
    if (Count() < 5 && First()->v - VMin < 0.05f)
        return; // the last card is already in the centre
    // Measured from where Current is now, so leftover drift is corrected too: from 0.52 the row
    // travels -0.22, bringing Current to 0.3 and its right neighbour to the centre.
    AddV = (0.5f - AddValue) - Current->v;
    StartGlide();
}

void UI_Control_ScrollFlow::ToBefore()
{
    DropDeadCards();
    if (Items.empty() || !Current)
        return;
    // The mirror of the test in ToNext: the last card at the right limit means the first one is
    // already central.
    if (Count() < 5 && Last()->v - VMax > -0.05f)
        return;
    AddV = (0.5f + AddValue) - Current->v;
    StartGlide();
}

void UI_Control_ScrollFlow::Shift(float delta, bool takeCurrent)
{
    for (const auto& h : Items)
        if (Item* card = h.Get())
        {
            card->v += delta;
            card->Refresh();
            // True for every card left of 0.55, and later cards overwrite earlier ones, so in the
            // sorted row the rightmost of them wins: of 0.3, 0.5 and 0.7 it is 0.5. If none
            // qualifies, Current stays.
            if (takeCurrent && card->v - 0.5f < 0.05f)
                Current = h;
        }
}

void UI_Control_ScrollFlow::OnBeginDrag(engine::PointerEvent& event)
{
    start_point = event.position;
    add_vect = engine::Vector2(0.0f);
    // Grabbing the row stops a running glide where it is, without a MoveEnd.
    _anim = false;
}

void UI_Control_ScrollFlow::OnDrag(engine::PointerEvent& event)
{
    DropDeadCards();
    add_vect = event.position - start_point;
    // Pixels to v: 102.4 pixels at a Width of 1024 move the row by 0.1. A zero Width gives no
    // movement.
    v = Width != 0.0f ? event.delta.x / Width : 0.0f;
    Shift(v, false);
    const engine::Handle<UI_Control_ScrollFlow> self(this);
    if (Moveing.ListenerCount() > 0)
        Moveing.Invoke();
    if (!self)
        return;
    Check(v);
}

void UI_Control_ScrollFlow::OnEndDrag(engine::PointerEvent&)
{
    DropDeadCards();
    if (Items.empty())
        return;
    AddV = 0.0f;
    // A short row pulled past its limit glides back: a last card at 1.05 with VMax 0.9 gives
    // -0.15.
    if (Count() < 5 && Last()->v > VMax)
        AddV = VMax - Last()->v;
    else if (Count() < 5 && First()->v < VMin)
        AddV = VMin - First()->v;
    else
    {
        const auto it = std::find_if(Items.begin(), Items.end(),
                                     [this](const engine::Handle<Item>& h) { return h->v >= VMin; });
        if (it != Items.end())
        {
            // Slots lie at VMin plus whole steps, and f is how far past one the card is. The row
            // goes on in the drag's direction, not to the nearer slot: at v 0.15 with VMin 0.1, f
            // is 0.05, so a drag to the right adds 0.15 and one to the left -0.05.
            const float f = std::fmod((*it)->v - VMin, AddValue);
            if (f < ON_SLOT || AddValue - f < ON_SLOT)
                AddV = 0.0f;
            else if (add_vect.x >= 0.0f)
                AddV = AddValue - f;
            else
                AddV = -f;
            add_vect = engine::Vector2(0.0f);
        }
    }
    StartGlide();
}

// Adapts a drag handler for scripts, which pass a UIPointerEvent where the handler takes the
// engine's event. A null event is ignored.
template <void (UI_Control_ScrollFlow::*H)(engine::PointerEvent&)>
void UI_Control_ScrollFlow::CallHandler(UIPointerEvent* e)
{
    if (e)
        (this->*H)(e->event());
}

void UI_Control_ScrollFlow::Update()
{
    if (!_anim)
        return;
    DropDeadCards();
    CurrentV = engine::Time::delta * _anim_speed * Vk;
    VT = Vtotal + CurrentV;
    bool ended = false;
    if ((Vk > 0.0f && VT >= AddV) || (Vk < 0.0f && VT <= AddV))
    {
        // Cleared before MoveEnd is raised, so a listener can start another glide without it being
        // cancelled here.
        _anim = false;
        ended = true;
        // Cuts the last step to what remains, so the row lands on its target: with AddV -0.2 and
        // -0.19 travelled, a step of -0.016 becomes -0.01.
        CurrentV = AddV - Vtotal;
    }
    Shift(CurrentV, true);
    Check(CurrentV);
    // Must precede MoveEnd: a glide started by a listener resets Vtotal to zero, and storing VT
    // afterwards would undo that.
    Vtotal = VT;
    if (ended && MoveEnd.ListenerCount() > 0)
        MoveEnd.Invoke(Current.Get());
}

void UI_Control_ScrollFlow::LateUpdate()
{
    // Holds raw pointers, so it is refilled on each call and not relied on between frames.
    SortValues.clear();
    for (const auto& h : Items)
    {
        Item* card = h.Get();
        if (!card || card->v < 0.1f || card->v > 0.9f)
            continue;
        // After every card of equal or smaller scale: an insertion that keeps the row's order.
        index = static_cast<int>(SortValues.size());
        while (index > 0 &&
               SortValues[static_cast<size_t>(index - 1)]->GetScaleValue() > card->GetScaleValue())
            --index;
        SortValues.insert(SortValues.begin() + index, card);
    }
    // Ascending scale becomes ascending sibling index, and later siblings draw on top. Cards
    // already in place are not touched.
    for (size_t i = 0; i < SortValues.size(); ++i)
        if (engine::Transform* t = SortValues[i]->GetTransform(); t && t->GetSiblingIndex() != int(i))
            t->SetSiblingIndex(static_cast<int>(i));
}

void UI_Control_ScrollFlow::MoveOverEvent(Item* item)
{
    if (!item)
        return;
    // The argument only decides whether to call; the script receives moveItem. Check sets that on
    // a wrap and nothing here clears it, so it may date from an earlier movement, or be null
    // before the first wrap.
    luaFunc.Call(static_cast<engine::Object*>(moveItem.Get()));
}

void UI_Control_ScrollFlow::MoveIngEvent()
{
    luaFunc.Call();
}

void UI_Control_ScrollFlow::OnEnable()
{
    // The ids are kept because OnDisable needs them to remove these listeners; otherwise enabling
    // again would call the script twice per event.
    m_MoveEndListener = MoveEnd.AddListener([this](Item* item) { MoveOverEvent(item); });
    m_MoveingListener = Moveing.AddListener([this] { MoveIngEvent(); });
}

void UI_Control_ScrollFlow::OnDisable()
{
    MoveEnd.RemoveListener(m_MoveEndListener);
    Moveing.RemoveListener(m_MoveingListener);
    m_MoveEndListener = m_MoveingListener = 0;
}

// ---- the demo ----

testrefsh::testrefsh()
{
    SetName("testrefsh");
}

void testrefsh::Start()
{
    if (UI_Control_ScrollFlow* flow = _ScrollFlow.Get())
        flow->Refresh();
}

void testrefsh::OnEnable()
{
    if (UI_Control_ScrollFlow* flow = _ScrollFlow.Get())
    {
        // Remembers which carousel was subscribed to, so OnDisable removes the listener from that
        // one even if _ScrollFlow has been changed since.
        m_Subscribed = _ScrollFlow;
        m_Listener = flow->MoveEndEvent().AddListener([](UI_Control_ScrollFlow_Item*)
                                                      { engine::Log::Info("你要做的事情"); });
    }
}

void testrefsh::OnDisable()
{
    if (UI_Control_ScrollFlow* flow = m_Subscribed.Get())
        flow->MoveEndEvent().RemoveListener(m_Listener);
    m_Subscribed = {};
    m_Listener = 0;
}

} // namespace game

TESSARY_REFLECT(UI_Control_ScrollFlow)
{
    using namespace engine::reflect;
    using F = game::UI_Control_ScrollFlow;
    // Parameter names and the luaFunc signature feed the generated script stubs, whose test fails
    // on an unnamed parameter or an untyped callback.
    Register<F>("UI_Control_ScrollFlow")
        .Base<engine::Component>()
        .Field("Rect", &F::Rect)
        .Field("Items", &F::Items)
        .Field("Width", &F::Width)
        .Field("MaxScale", &F::MaxScale)
        .Field("VMin", &F::VMin)
        .Field("VMax", &F::VMax)
        .Field("PositionCurve", &F::PositionCurve)
        .Field("ScaleCurve", &F::ScaleCurve)
        .Field("ApaCurve", &F::ApaCurve)
        .Field("ItemsOld", &F::ItemsOld)
        .Field("_anim", &F::_anim)
        .Field("_anim_speed", &F::_anim_speed)
        .Field("Current", &F::Current)
        .Field("luaFunc", &F::luaFunc, Access::Script)
        .Field("moveItem", &F::moveItem)
        .Method("Refresh", &F::Refresh)
        .Method("Clear", &F::Clear)
        .Method("Check", &F::Check, {"_v"})
        .Method("GetPosition", &F::GetPosition, {"value"})
        .Method("GetScale", &F::GetScale, {"value"})
        .Method("GetApa", &F::GetApa, {"value"})
        .Method("ToLaster", &F::ToLaster, {"item"})
        .Method("AnimToEnd", &F::AnimToEnd, {"k"})
        .Method("ToNext", &F::ToNext)
        .Method("ToBefore", &F::ToBefore)
        .Method("MoveOverEvent", &F::MoveOverEvent, {"item"})
        .Method("MoveIngEvent", &F::MoveIngEvent)
        .Method("getCurValue", &F::getCurValue)
        .Method("getMoveItem", &F::getMoveItem)
        .Method("OnBeginDrag", &F::CallHandler<&F::OnBeginDrag>, {"event"})
        .Method("OnDrag", &F::CallHandler<&F::OnDrag>, {"event"})
        .Method("OnEndDrag", &F::CallHandler<&F::OnEndDrag>, {"event"})
        .FieldType("luaFunc", "fun(item: UI_Control_ScrollFlow_Item?)");
}

TESSARY_REFLECT(testrefsh)
{
    using namespace engine::reflect;
    Register<game::testrefsh>("testrefsh")
        .Base<engine::Component>()
        .Field("_ScrollFlow", &game::testrefsh::_ScrollFlow, Access::Scene);
}
