/*
 * Blends a transform's local scale between two vectors with the factor from Tween. Begin takes the
 * current scale as the start, then has Tween::Begin restart the component.
 */
#include "engine/anim/ScaleTween.h"

#include "engine/scene/Transform.h"

namespace engine
{

Vector3 ScaleTween::value() const
{
    const Transform* t = GetTransform();
    // Without a transform the answer is the neutral scale 1, not 0.
    return t ? t->GetLocalScale() : Vector3(1.0f);
}

void ScaleTween::SetValue(const Vector3& v)
{
    if (Transform* t = GetTransform())
        t->SetLocalScale(v);
}

void ScaleTween::OnUpdate(float factor, bool /*isFinished*/)
{
    SetValue(from * (1.0f - factor) + to * factor);
}

ScaleTween* ScaleTween::Begin(SceneObject* object, float duration, const Vector3& scale)
{
    if (!object)
        return nullptr;
    auto* tween = object->GetComponent<ScaleTween>();
    if (!tween)
        tween = object->AddComponent<ScaleTween>();
    tween->from = tween->value();
    tween->to = scale;
    // Comes last: with a duration of 0 it samples at once and needs both ends set.
    return Tween::Begin<ScaleTween>(*object, duration);
}

TESSARY_REFLECT(ScaleTween)
{
    using namespace engine::reflect;
    Register<ScaleTween>("ScaleTween")
        .Base<Tween>()
        .Field("from", &ScaleTween::from)
        .Field("to", &ScaleTween::to)
        .StaticMethod("Begin", &ScaleTween::Begin, {"object", "duration", "scale"});
}

} // namespace engine
