#include "scene/CameraLinks.h"

#include "engine/audio/SoundService.h"
#include "engine/render/Camera.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

namespace
{
engine::Handle<engine::Camera> battleCamera;
engine::Handle<engine::Camera> uiCamera;
// Constant-initialised, so a finder installed from another file's static initialiser is never
// overwritten by this one's.
constinit MaterialTweenFinder materialTweenFinder = nullptr;
} // namespace

engine::Camera* BattleCamera()
{
    return battleCamera.Get();
}

void SetBattleCamera(engine::Camera* camera)
{
    battleCamera = engine::Handle<engine::Camera>(camera);
    // The listener hears from the battle camera, and from the main camera while there is none.
    engine::SoundService::listenerCamera = battleCamera;
}

engine::Camera* UiCamera()
{
    return uiCamera.Get();
}

void SetUiCamera(engine::Camera* camera)
{
    uiCamera = engine::Handle<engine::Camera>(camera);
}

engine::Vector3 BattleCameraRight()
{
    if (engine::Camera* camera = BattleCamera())
        return camera->GetTransform()->Right();
    return engine::Vector3(1.0f, 0.0f, 0.0f);
}

void SetMaterialTweenFinder(MaterialTweenFinder finder)
{
    materialTweenFinder = finder;
}

engine::Tween* FindMaterialTween(engine::Transform* body)
{
    if (!body || !materialTweenFinder)
        return nullptr;
    return materialTweenFinder(body->GetSceneObject());
}

} // namespace game
