// Something that sets rectangles during the layout passes: horizontal first, then vertical.
#pragma once

namespace engine
{

class LayoutController
{
public:
    virtual ~LayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

} // namespace engine
