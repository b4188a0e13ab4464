/*
 * Play copies one CurveConfig into the public fields, and UpdateCurve works from those fields
 * alone, so a later change to curveConfigs does not touch a movement under way. Each update turns
 * elapsed time into a share of the duration, lets animCurve map it to a place on the path, then
 * moves and turns the actor. m_Position carries that place from step to step.
 */
#include "cutscene/FollowCurve.h"

#include "cutscene/Curve.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace game
{

using engine::Vector3;

void FollowCurve::Play(int index)
{
    // A bad index leaves the working copy and m_Position untouched, so the previous movement stays
    // chosen.
    if (index < 0 || index >= int(curveConfigs.size()))
    {
        engine::Log::Warning("Play Curve Index Out Of Range:{}", index);
        return;
    }
    const CurveConfig& config = curveConfigs[size_t(index)];
    curve = config.curve;
    lookAtTarget = config.lookAtTarget;
    time = config.time;
    lookAtDirection = config.lookAtDirection;
    animCurve = config.animCurve;
    softLook = config.softLook;
    lookStrength = config.lookStrength;
    m_Position = 0.0f;
}

void FollowCurve::UpdateCurve(float t)
{
    // A movement without duration is over as soon as it starts.
    const float share = time > 0.0f ? std::min(t, time) / time : 1.0f;
    // With a duration of 4, t = 1 gives a share of 0.25 and t = 6 is held at 1. The move comes
    // before the turn because UpdateLook measures from the actor's new position.
    m_Position = animCurve.Evaluate(share);
    UpdatePosition();
    UpdateLook();
}

void FollowCurve::UpdatePosition()
{
    const Curve* path = curve.Get();
    if (!path)
        return;
    // animCurve may overshoot, and the path is asked only for places from 0 to 1.
    m_Position = engine::Math::Clamp01(m_Position);
    const Vector3 p = path->GetPosition(m_Position);
    engine::Transform* self = GetTransform();
    if (self->GetPosition() != p)
        self->SetPosition(p);
}

void FollowCurve::UpdateLook()
{
    // At the end of the path the actor keeps the rotation it has, even with a target.
    if (m_Position >= 1.0f)
        return;
    engine::Transform* self = GetTransform();
    const engine::Transform* target = lookAtTarget.Get();
    const Curve* path = curve.Get();
    bool turn = true;
    Vector3 wanted(0.0f);
    if (target)
        wanted = engine::Vec3::Normalize(target->GetPosition() - self->GetPosition());
    else if (lookAtDirection && path)
        wanted = path->GetForwardNormal(m_Position, 0.01f);
    else
        turn = false;

    if (turn)
    {
        const Vector3 forward = self->Forward();
        if (forward != wanted && engine::Vec3::SqrMagnitude(wanted) > 0.0f)
        {
            // A strength of 2 and a frame of 0.02 s turn the actor 0.04 of the remaining way; the
            // clamp keeps a long frame from turning past the wanted direction.
            const Vector3 next =
                softLook ? engine::Vec3::Slerp(forward, wanted,
                                               engine::Math::Clamp01(lookStrength * engine::Time::delta))
                         : wanted;
            self->SetRotation(engine::Quat::LookRotation(next, Vector3(0.0f, 1.0f, 0.0f)));
        }
    }

    // m_Roll stays 0 in this class, so this takes out sideways tilt, also in updates that did not
    // turn the actor.
    const Vector3 euler = self->GetLocalEulerAngles();
    if (euler.z != m_Roll)
        self->SetLocalEulerAngles(Vector3(euler.x, euler.y, m_Roll));
}

TESSARY_REFLECT(FollowCurve)
{
    using namespace engine::reflect;
    using C = FollowCurve;
    Register<FollowCurve>("FollowCurve")
        .Base<engine::Component>()
        .Field("curve", &C::curve)
        .Field("lookAtTarget", &C::lookAtTarget)
        .Field("time", &C::time)
        .Field("lookAtDirection", &C::lookAtDirection)
        .Field("animCurve", &C::animCurve)
        .Field("softLook", &C::softLook)
        .Field("lookStrength", &C::lookStrength)
        .Field("curveConfigs", &C::curveConfigs)
        .Method("Play", &C::Play, {"index"})
        .Method("UpdateCurve", &C::UpdateCurve, {"t"})
        .Property("position", &C::GetPlace);
}

} // namespace game
