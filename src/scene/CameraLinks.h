// What the scene objects take from the camera layer above them: the battle camera's right
// direction and the material tween on a body. Both are found through the type registry by their
// registered names, so this folder needs no link upward.
#pragma once

#include "engine/core/Math.h"

namespace engine
{
class Transform;
class Tween;
} // namespace engine

namespace game
{

// The world direction of the battle camera's x axis; the world x axis while there is no battle
// camera (what a camera looking along +z would give).
engine::Vector3 BattleCameraRight();

// The material tween ("GTweenMaterial") on the object of `body`; null when `body` is null, has
// none, or the camera layer is not part of the program.
engine::Tween* FindMaterialTween(engine::Transform* body);

} // namespace game
