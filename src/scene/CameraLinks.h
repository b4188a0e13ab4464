// What the scene objects take from the layers above them: the battle camera (the static
// `GCamera.battleCamera` of the camera layer), the camera of the UI overlay (the static
// `KvGuideHelper.uiCamera` of the UI layer) and the material tween on a body. They are found through
// the type registry by their registered names, so this folder needs no link upward; a program
// without those layers has no such cameras or tweens.
#pragma once

#include "engine/core/Math.h"

namespace engine
{
class Camera;
class Transform;
class Tween;
} // namespace engine

namespace game
{

engine::Camera* BattleCamera();
engine::Camera* UiCamera();

// The world direction of the battle camera's x axis; the world x axis while there is no battle
// camera (what a camera looking along +z would give).
engine::Vector3 BattleCameraRight();

// The material tween ("GTweenMaterial") on the object of `body`; null when `body` is null, has
// none, or the camera layer is not part of the program.
engine::Tween* FindMaterialTween(engine::Transform* body);

} // namespace game
