/*
 * Drives a transform's position from the eased factor that Tween passes to OnUpdate, in the space
 * that worldSpace picks. Begin finds or adds the component, fixes both ends, then has Tween::Begin
 * restart it.
 */
#include "engine/anim/PositionTween.h"

#include "engine/scene/Transform.h"

namespace engine
{

Vector3 PositionTween::value() const
{
    const Transform* t = GetTransform();
    if (!t)
        return Vector3(0.0f);
    return worldSpace ? t->GetPosition() : t->GetLocalPosition();
}

void PositionTween::SetValue(const Vector3& v)
{
    if (Transform* t = GetTransform())
    {
        if (worldSpace)
            t->SetPosition(v);
        else
            t->SetLocalPosition(v);
    }
}

void PositionTween::OnUpdate(float factor, bool /*isFinished*/)
{
    // A bouncing curve may push the factor past 1, and the blend follows: from 0 to 10 at 1.1
    // gives 11.
    SetValue(from * (1.0f - factor) + to * factor);
}

PositionTween* PositionTween::Begin(SceneObject* object, float duration, const Vector3& position,
                                    bool inWorldSpace)
{
    if (!object)
        return nullptr;
    auto* tween = object->GetComponent<PositionTween>();
    if (!tween)
        tween = object->AddComponent<PositionTween>();
    // Set before value() is read below, since it decides the space in which the start is measured.
    tween->worldSpace = inWorldSpace;
    tween->from = tween->value();
    tween->to = position;
    return Tween::Begin<PositionTween>(*object, duration);
}

TESSARY_REFLECT(PositionTween)
{
    using namespace engine::reflect;
    Register<PositionTween>("PositionTween")
        .Base<Tween>()
        .Field("from", &PositionTween::from)
        .Field("to", &PositionTween::to)
        .Field("worldSpace", &PositionTween::worldSpace)
        .StaticMethod("Begin", &PositionTween::Begin, {"object", "duration", "position", "worldSpace"});
}

} // namespace engine
