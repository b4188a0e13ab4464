// Marks the mesh of the object's mesh filter as part of the navigation geometry of the scene:
// ground to walk on, or (with `walkable` off) an obstacle.
#pragma once

#include "engine/scene/Component.h"

namespace engine
{

class WalkableMesh : public Component
{
public:
    bool walkable = true;
};

} // namespace engine
