// The two cameras the battle display projects through: the battle camera (the static
// `GCamera.battleCamera` of the camera layer) and the camera of the UI overlay (the static
// `KvGuideHelper.uiCamera` of the UI layer). Both layers sit above this folder, so the handles are
// read through the type registry by their registered names; a program without those layers has no
// such cameras.
#pragma once

namespace engine
{
class Camera;
}

namespace game
{

// The camera behind the static field `className.fieldName` (a camera handle), or null.
engine::Camera* StaticCamera(const char* className, const char* fieldName);
inline engine::Camera* BattleCamera()
{
    return StaticCamera("GCamera", "battleCamera");
}
inline engine::Camera* UiCamera()
{
    return StaticCamera("KvGuideHelper", "uiCamera");
}

} // namespace game
