// Level-design data: the object a level tool keeps this one turned towards. No behaviour in the game.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace game
{

class LookAtInEditor : public engine::Component
{
public:
    engine::Handle<engine::Transform> target;
};

} // namespace game
