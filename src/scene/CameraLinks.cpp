#include "scene/CameraLinks.h"

#include "engine/anim/Tween.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

namespace
{
// Registration runs before main, so one look-up serves the whole process.
const engine::reflect::FieldInfo* BattleCameraField()
{
    static const engine::reflect::FieldInfo* field = []() -> const engine::reflect::FieldInfo*
    {
        const engine::reflect::ClassInfo* cls = engine::reflect::FindClass("GCamera");
        const engine::reflect::FieldInfo* f = cls ? cls->FindField("battleCamera") : nullptr;
        return f && f->isStatic && f->type->kind == engine::reflect::TypeKind::Object ? f : nullptr;
    }();
    return field;
}
} // namespace

engine::Vector3 BattleCameraRight()
{
    if (const engine::reflect::FieldInfo* f = BattleCameraField())
    {
        engine::reflect::Value v(f->type);
        f->Get(nullptr, v.Ptr());
        if (auto* camera = dynamic_cast<engine::Component*>(f->type->objectGet(v.Ptr())))
            return camera->GetTransform()->Right();
    }
    return engine::Vector3(1.0f, 0.0f, 0.0f);
}

engine::Tween* FindMaterialTween(engine::Transform* body)
{
    if (!body)
        return nullptr;
    static const engine::reflect::ClassInfo* tweenClass = engine::reflect::FindClass("GTweenMaterial");
    if (!tweenClass)
        return nullptr;
    return dynamic_cast<engine::Tween*>(body->GetSceneObject()->GetComponent(tweenClass));
}

} // namespace game
