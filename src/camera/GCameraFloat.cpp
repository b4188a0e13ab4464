#include "camera/GCameraFloat.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace game
{

void GCameraFloat::Awake()
{
    ResetSpeed();
}

void GCameraFloat::OnDisable()
{
    // A fly-over owns the view while the float is off; it must not find the camera displaced.
    GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void GCameraFloat::Stop(float time)
{
    GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    m_StopTime = time;
}

void GCameraFloat::ResetSpeed()
{
    engine::Transform* t = GetTransform();
    engine::Vector3 p = t->GetLocalPosition();
    m_CurAcc = acc;
    if (p.y < min)
    {
        m_CurSpeed = 0.0f;
        m_Up = true;
        p.y = min;
        t->SetLocalPosition(p);
    }
    else if (p.y > max)
    {
        m_CurSpeed = 0.0f;
        m_Up = false;
        p.y = max;
        t->SetLocalPosition(p);
    }
    else
    {
        m_CurSpeed = std::sqrt(2.0f * acc * (max - p.y));
        m_Up = true;
    }
}

void GCameraFloat::GetSV(float& v0, float a, float t, float& s)
{
    s = a * t * t / 2.0f + v0 * t;
    v0 = a * t + v0;
}

void GCameraFloat::Update()
{
    const float dt = engine::Time::delta;
    if (m_StopTime > 0.0f)
    {
        m_StopTime -= dt;
        if (m_StopTime <= 0.0f)
            ResetSpeed();
        return;
    }
    Move(dt);
}

void GCameraFloat::Move(float dt)
{
    engine::Transform* t = GetTransform();
    engine::Vector3 p = t->GetLocalPosition();
    const float a = m_CurAcc;
    const float v = m_CurSpeed;
    const float speed = m_Up ? v + a * dt : v - a * dt;
    m_CurSpeed = speed;
    float height;
    if (std::fabs(speed) >= maxSpeed)
    {
        // The speed peaks exactly as the motion passes the middle, so snapping there removes the
        // drift that the frame-by-frame integration gathers over a cycle.
        m_Up = !m_Up;
        m_CurSpeed = speed < 0.0f ? -maxSpeed : maxSpeed;
        height = (min + max) / 2.0f;
        if (m_Up)
            m_CurAcc = acc + static_cast<float>(engine::Random::Range(-accFloat, accFloat)) / 1500.0f;
    }
    else
    {
        const float half = a / 2.0f * dt * dt;
        height = m_Up ? p.y + v * dt + half : p.y + v * dt - half;
    }
    if (height > max)
        m_Up = false;
    else if (height < min)
        m_Up = true;
    p.y = height;
    t->SetLocalPosition(p);
}

TESSARY_REFLECT(GCameraFloat)
{
    using namespace engine::reflect;
    // Added by the game camera at run time; scripts reach it only through GCamera.Float.
    Register<GCameraFloat>("GCameraFloat")
        .Base<engine::Component>()
        .Field("min", &GCameraFloat::min, Access::Scene)
        .Field("max", &GCameraFloat::max, Access::Scene)
        .Field("acc", &GCameraFloat::acc, Access::Scene)
        .Field("maxSpeed", &GCameraFloat::maxSpeed, Access::Scene)
        .Field("accFloat", &GCameraFloat::accFloat, Access::Scene);
}

} // namespace game
