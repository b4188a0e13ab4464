/*
 * Reaches the cameras and the material tween through the type registry, keeping the field or class
 * it found in function statics. Each camera call reads the field's value again, so a camera
 * replaced at run time is seen at the next call, while a name missing at the first call stays
 * missing for the process. Callers must be ready for null; only BattleCameraRight puts a default
 * in its place.
 */
#include "scene/CameraLinks.h"

#include "engine/anim/Tween.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

namespace
{
// The static field `className.fieldName` when it holds a camera (a handle, or a property answering
// the camera itself); null otherwise.
const engine::reflect::FieldInfo* CameraField(const char* className, const char* fieldName)
{
    const engine::reflect::ClassInfo* cls = engine::reflect::FindClass(className);
    const engine::reflect::FieldInfo* field = cls ? cls->FindField(fieldName) : nullptr;
    if (!field || !field->isStatic)
        return nullptr;
    if (field->type == engine::reflect::TypeOf<engine::Handle<engine::Camera>>() ||
        field->type == engine::reflect::TypeOf<engine::Camera*>())
        return field;
    return nullptr;
}

engine::Camera* Read(const engine::reflect::FieldInfo* field)
{
    if (!field)
        return nullptr;
    // Get fills the variable it is given, so that variable must have the field's own type.
    // CameraField lets just two types through, which leaves the raw pointer for the code below.
    if (field->type == engine::reflect::TypeOf<engine::Handle<engine::Camera>>())
    {
        engine::Handle<engine::Camera> camera;
        field->Get(nullptr, &camera);
        return camera.Get();
    }
    engine::Camera* camera = nullptr;
    field->Get(nullptr, &camera);
    return camera;
}
} // namespace

// Registration runs before main, so one look-up serves the whole process.
engine::Camera* BattleCamera()
{
    static const engine::reflect::FieldInfo* field = CameraField("GCamera", "battleCamera");
    return Read(field);
}

engine::Camera* UiCamera()
{
    static const engine::reflect::FieldInfo* field = CameraField("KvGuideHelper", "uiCamera");
    return Read(field);
}

engine::Vector3 BattleCameraRight()
{
    if (engine::Camera* camera = BattleCamera())
        return camera->GetTransform()->Right();
    return engine::Vector3(1.0f, 0.0f, 0.0f);
}

engine::Tween* FindMaterialTween(engine::Transform* body)
{
    if (!body)
        return nullptr;
    static const engine::reflect::ClassInfo* tweenClass = engine::reflect::FindClass("GTweenMaterial");
    if (!tweenClass)
        return nullptr;
    // The cast gives null both when the object has no such component and when the component is not
    // a Tween.
    return dynamic_cast<engine::Tween*>(body->GetSceneObject()->GetComponent(tweenClass));
}

} // namespace game
