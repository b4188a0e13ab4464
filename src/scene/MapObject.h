// Level-design data on a map's pieces: what the piece is, its numbers, the doors it opens and closes
// and its points. No behaviour in the game.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <vector>

namespace game
{

class MapObject : public engine::Component
{
public:
    // The level tools name the kinds in the designers' language: area, obstacle, NPC, start point,
    // waypoint.
    enum class MapObjectTypes : int32_t
    {
        Area = 0,
        Obstacle = 1,
        NPC = 2,
        StartPoint = 3,
        Waypoint = 4,
    };

    MapObjectTypes type = MapObjectTypes::Area;
    int id = 0;
    int index = 0;
    int level = 0;
    std::vector<engine::Handle<MapObject>> openDoors;
    std::vector<engine::Handle<MapObject>> closeDoors;
    std::vector<engine::Handle<engine::Transform>> points;
};

} // namespace game
