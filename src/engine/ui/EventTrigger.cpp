/*
 * Names the component and registers it for reflection with UiComponent as its base.
 */
#include "engine/ui/EventTrigger.h"

namespace engine
{

EventTrigger::EventTrigger()
{
    SetName("EventTrigger");
}

} // namespace engine

TESSARY_REFLECT(EventTrigger)
{
    using namespace engine::reflect;
    Register<engine::EventTrigger>("EventTrigger").Base<engine::UiComponent>();
}
