/*
 * Registers the two public flags with scene access; the private m_visible is left out of the
 * registry.
 */
#include "scene/MapHelper.h"

namespace game
{

TESSARY_REFLECT(MapHelper)
{
    using namespace engine::reflect;
    Register<MapHelper>("MapHelper")
        .Base<engine::Component>()
        .Field("colliderVisible", &MapHelper::colliderVisible, Access::Scene)
        .Field("checkScale", &MapHelper::checkScale, Access::Scene);
}

} // namespace game
