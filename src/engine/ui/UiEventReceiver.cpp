/*
 * Names the component in its constructor and registers the type for reflection with UiComponent as
 * its base.
 */
#include "engine/ui/UiEventReceiver.h"

namespace engine
{

UiEventReceiver::UiEventReceiver()
{
    SetName("UiEventReceiver");
}

} // namespace engine

TESSARY_REFLECT(UiEventReceiver)
{
    using namespace engine::reflect;
    Register<engine::UiEventReceiver>("UiEventReceiver").Base<engine::UiComponent>();
}
