/*
 * Turns a transform's local rotation by blending two sets of Euler angles with the factor from
 * Tween. Begin converts the current and the wanted rotation to angles, then has Tween::Begin
 * restart the component.
 */
#include "engine/anim/RotationTween.h"

#include "engine/scene/Transform.h"

namespace engine
{

Quaternion RotationTween::value() const
{
    const Transform* t = GetTransform();
    return t ? t->GetLocalRotation() : Quat::Identity();
}

void RotationTween::SetValue(const Quaternion& q)
{
    if (Transform* t = GetTransform())
        t->SetLocalRotation(q);
}

void RotationTween::OnUpdate(float factor, bool /*isFinished*/)
{
    SetValue(Quat::Euler(from * (1.0f - factor) + to * factor));
}

RotationTween* RotationTween::Begin(SceneObject* object, float duration, const Quaternion& rotation)
{
    if (!object)
        return nullptr;
    auto* tween = object->GetComponent<RotationTween>();
    if (!tween)
        tween = object->AddComponent<RotationTween>();
    // Both ends are kept as angles because OnUpdate blends them one by one and builds the
    // quaternion only afterwards.
    tween->from = Quat::ToEuler(tween->value());
    tween->to = Quat::ToEuler(rotation);
    return Tween::Begin<RotationTween>(*object, duration);
}

TESSARY_REFLECT(RotationTween)
{
    using namespace engine::reflect;
    Register<RotationTween>("RotationTween")
        .Base<Tween>()
        .Field("from", &RotationTween::from)
        .Field("to", &RotationTween::to)
        .StaticMethod("Begin", &RotationTween::Begin, {"object", "duration", "rotation"});
}

} // namespace engine
