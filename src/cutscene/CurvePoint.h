// Marks a child of a curve as one of its control points; the curve reads only the child's position.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class CurvePoint : public engine::Component
{
};

} // namespace game
