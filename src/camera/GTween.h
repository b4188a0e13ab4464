// A marker component without fields or behaviour; scene data may carry it.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class GTween : public engine::Component
{
};

} // namespace game
