// The slots the scene objects read and the layers above them fill: the battle camera (scripts see
// it as `GCamera.battleCamera`), the camera of the UI overlay (`KvGuideHelper.uiCamera`) and the
// hook that finds the material tween on a body. This folder owns them because it is the lowest
// one that reads them; the camera and UI layers set them and register the names scripts use.
#pragma once

#include "engine/core/Math.h"

namespace engine
{
class Camera;
class SceneObject;
class Transform;
class Tween;
} // namespace engine

namespace game
{

// The battle rig's rendering camera; null while there is none (or it was destroyed).
engine::Camera* BattleCamera();
void SetBattleCamera(engine::Camera* camera);

// The guide overlay's camera; null while there is none.
engine::Camera* UiCamera();
void SetUiCamera(engine::Camera* camera);

// The world direction of the battle camera's x axis; the world x axis while there is no battle
// camera (what a camera looking along +z would give).
engine::Vector3 BattleCameraRight();

// Finds the material tween on an object; the layer that defines the tween installs it, so a program
// without that layer finds none.
using MaterialTweenFinder = engine::Tween* (*)(engine::SceneObject* object);
void SetMaterialTweenFinder(MaterialTweenFinder finder);

// The material tween on the object of `body`; null when `body` is null, has none, or no finder is
// installed.
engine::Tween* FindMaterialTween(engine::Transform* body);

} // namespace game
