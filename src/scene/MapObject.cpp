/*
 * Ties the piece's data members to the names by which scene files fill them; there is no per-frame
 * code. The enum strings are data too: an enumerator can be renamed in C++ freely, but changing a
 * string here breaks scenes that use it.
 */
#include "scene/MapObject.h"

namespace game
{

TESSARY_REFLECT(MapObject)
{
    using namespace engine::reflect;
    using M = MapObject;
    using T = MapObject::MapObjectTypes;
    Register<M>("MapObject")
        .Base<engine::Component>()
        .Field("type", &M::type, Access::Scene)
        .Field("id", &M::id, Access::Scene)
        .Field("index", &M::index, Access::Scene)
        .Field("level", &M::level, Access::Scene)
        .Field("openDoors", &M::openDoors, Access::Scene)
        .Field("closeDoors", &M::closeDoors, Access::Scene)
        .Field("points", &M::points, Access::Scene)
        // The names scene files give the kinds.
        .Enum<T>("MapObjectTypes", {{"区域", T::Area},
                                    {"障碍", T::Obstacle},
                                    {"NPC", T::NPC},
                                    {"起点", T::StartPoint},
                                    {"路径点", T::Waypoint}});
}

} // namespace game
