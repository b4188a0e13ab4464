/*
 * Turns a card's v into local x, uniform scale and opacity by asking its carousel for the curve
 * values. Init must run first, since without a parent Refresh returns early. Changing v shows
 * nothing until Refresh, which also stores the scale the carousel sorts by for drawing order.
 */
#include "ui/UI_Control_ScrollFlow_Item.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/Transform.h"
#include "ui/UI_Control_ScrollFlow.h"

namespace game
{

UI_Control_ScrollFlow_Item::UI_Control_ScrollFlow_Item()
{
    SetName("UI_Control_ScrollFlow_Item");
}

UI_Control_ScrollFlow* UI_Control_ScrollFlow_Item::GetParent() const
{
    return parent.Get();
}

void UI_Control_ScrollFlow_Item::Init(UI_Control_ScrollFlow* carousel)
{
    rect = engine::Handle<engine::RectTransform>(engine::RectTransform::Ensure(GetSceneObject()));
    parent = engine::Handle<UI_Control_ScrollFlow>(carousel);
    // Keeps the main image's colour as of now; Refresh writes it back with a new alpha, so later
    // colour changes made on the image itself are overwritten.
    if (engine::Image* i = img.Get())
        color = i->GetColor();
}

// Moves this card alone: neighbours stay put and the carousel's wrap-around is not run.
void UI_Control_ScrollFlow_Item::Drag(float value)
{
    v += value;
    Refresh();
}

void UI_Control_ScrollFlow_Item::Refresh()
{
    UI_Control_ScrollFlow* carousel = parent.Get();
    engine::Transform* t = GetTransform();
    if (!carousel || !t)
        return; // not built into a carousel (yet), or the carousel is gone
    // Read first so that y and z keep their current values; just x follows the curve.
    p = t->GetLocalPosition();
    p.x = carousel->GetPosition(v);
    t->SetLocalPosition(p);
    const float alpha = carousel->GetApa(v);
    color.a = alpha;
    if (engine::Image* i = img.Get())
        i->SetColor(color);
    for (const auto& h : imgList)
        if (engine::Image* i = h.Get())
        {
            // Read back each time, unlike the main image, so a tint set elsewhere survives and
            // only the opacity changes.
            engine::Color c = i->GetColor();
            c.a = alpha;
            i->SetColor(c);
        }
    for (const auto& h : txtList)
        if (engine::Text* x = h.Get())
        {
            engine::Color c = x->GetColor();
            c.a = alpha;
            x->SetColor(c);
        }
    // Stored for GetScaleValue, by which LateUpdate in the carousel orders the cards.
    sv = carousel->GetScale(v);
    s = engine::Vector3(sv, sv, 1.0f);
    t->SetLocalScale(s);
}

} // namespace game

TESSARY_REFLECT(UI_Control_ScrollFlow_Item)
{
    using namespace engine::reflect;
    using game::UI_Control_ScrollFlow_Item;
    using I = UI_Control_ScrollFlow_Item;
    Register<I>("UI_Control_ScrollFlow_Item")
        .Base<engine::Component>()
        .Field("rect", &I::rect)
        .Field("img", &I::img)
        .Field("imgList", &I::imgList)
        .Field("txtList", &I::txtList)
        .Field("v", &I::v)
        .Field("itemIndex", &I::itemIndex)
        .Method("Init", &I::Init, {"parent"})
        .Method("Drag", &I::Drag, {"value"})
        .Method("Refresh", &I::Refresh)
        .Method("setIndex", &I::setIndex, {"index"})
        .Method("getIndex", &I::getIndex);
}
