// What an element tells the layout about its size: minimum, preferred and flexible sizes per axis,
// computed in the two input passes (horizontal first) before any controller places it.
#pragma once

namespace engine
{

class LayoutElement
{
public:
    virtual ~LayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    // Among several elements on one object the highest priority answers.
    virtual int layoutPriority() const = 0;
};

} // namespace engine
