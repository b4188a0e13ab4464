// One card of the cover flow: its position value v places it through the carousel's three curves
// (x position, scale, opacity), and scripts keep their data index on it.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <vector>

namespace game
{

class UI_Control_ScrollFlow;

class UI_Control_ScrollFlow_Item : public engine::Component
{
public:
    UI_Control_ScrollFlow_Item();

    engine::Handle<engine::RectTransform> rect;
    // The card's main image (optional): takes the card's colour with the curve's opacity.
    engine::Handle<engine::Image> img;
    // Further images and texts: keep their own colour and take the opacity.
    std::vector<engine::Handle<engine::Image>> imgList;
    std::vector<engine::Handle<engine::Text>> txtList;
    float v = 0.0f;
    // The scripts' data index.
    int itemIndex = 0;

    void Init(UI_Control_ScrollFlow* parent);
    // Moves the card by `value` along the row and shows it there.
    void Drag(float value);
    // Places, scales and fades the card for its v.
    void Refresh();
    void setIndex(int index) { itemIndex = index; }
    int getIndex() const { return itemIndex; }

    UI_Control_ScrollFlow* GetParent() const;
    float GetScaleValue() const { return sv; }

private:
    engine::Handle<UI_Control_ScrollFlow> parent;
    engine::Vector3 p{0.0f};
    engine::Vector3 s{1.0f};
    float sv = 1.0f;
    engine::Color color = engine::Color::White();
};

} // namespace game
