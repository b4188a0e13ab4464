// Level-design data: how the level tools show a map's colliders. No behaviour in the game.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class MapHelper : public engine::Component
{
public:
    bool colliderVisible = true;
    bool checkScale = true;

private:
    [[maybe_unused]] bool m_visible = true;
};

} // namespace game
