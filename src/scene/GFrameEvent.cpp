#include "scene/GFrameEvent.h"

namespace game
{

void GFrameEvent::OnFrameEvent(int i)
{
    if (onFrameEvent)
        onFrameEvent.Call(i);
}

TESSARY_REFLECT(GFrameEvent)
{
    using namespace engine::reflect;
    // Registered so clip events reach OnFrameEvent by name and scene files can add it; the callback
    // is set from the host (GAnimBehaviour.SetFrameEventCallback), not from scene data.
    Register<GFrameEvent>("GFrameEvent")
        .Base<engine::Component>()
        .Method("OnFrameEvent", &GFrameEvent::OnFrameEvent, {"i"});
}

} // namespace game
