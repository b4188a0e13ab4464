// Marks an object that cutscenes act on, so authors can find the actors of a scene.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class CutsceneTarget : public engine::Component
{
};

} // namespace game
