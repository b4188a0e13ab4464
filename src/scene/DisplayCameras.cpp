/*
 * Looks up a static camera handle by class and field name, afresh on every call, so a class
 * registered later is still found.
 */
#include "scene/DisplayCameras.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Handle.h"

namespace game
{

engine::Camera* StaticCamera(const char* className, const char* fieldName)
{
    const engine::reflect::ClassInfo* cls = engine::reflect::FindClass(className);
    const engine::reflect::FieldInfo* field = cls ? cls->FindField(fieldName) : nullptr;
    // A static field holding a raw camera pointer is refused too.
    if (!field || !field->isStatic ||
        field->type != engine::reflect::TypeOf<engine::Handle<engine::Camera>>())
        return nullptr;
    engine::Handle<engine::Camera> camera;
    field->Get(nullptr, &camera);
    return camera.Get();
}

} // namespace game
