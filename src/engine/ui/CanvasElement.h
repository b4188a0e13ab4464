// Something the layout rebuild registry rebuilds: a layout root, a graphic, a scroll list. The
// registry calls Rebuild once per stage for every element queued in that frame.
#pragma once

namespace engine
{

class Transform;

enum class CanvasUpdateStage
{
    PreLayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5
};

class CanvasElement
{
public:
    virtual ~CanvasElement();
    virtual void Rebuild(CanvasUpdateStage stage) = 0;
    // After every layout stage of this update has run.
    virtual void LayoutComplete() {}
    // After every graphic stage of this update has run.
    virtual void GraphicUpdateComplete() {}
    // The transform that orders the element (shallower elements rebuild their layout first).
    virtual Transform* ElementTransform() const = 0;
    // A destroyed element is dropped from the queues instead of rebuilt.
    virtual bool IsDestroyed() const { return false; }

private:
    friend class LayoutRebuildRegistry;
    // Set while the element waits in the registry's queues: a second mark in the same frame finds
    // it there, and queuing allocates nothing once the queues have grown.
    bool m_InLayoutQueue = false;
    bool m_InGraphicQueue = false;
};

} // namespace engine
