/*
 * Makes GTween known to the reflection system as a component without fields.
 */
#include "camera/GTween.h"

namespace game
{

TESSARY_REFLECT(GTween)
{
    using namespace engine::reflect;
    Register<GTween>("GTween").Base<engine::Component>();
}

} // namespace game
