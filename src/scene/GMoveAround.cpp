/*
 * Eases the object toward a point on a circle, covering a fixed fraction of the remaining way each
 * frame. GotoDest sets the centre and estimates the approach time; Update keeps both curves at
 * time 0 until that time runs out, then advances them. Update disables the component at the end,
 * so each flight needs its own GotoDest call.
 */
#include "scene/GMoveAround.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace game
{

using engine::Vector3;

void GMoveAround::Awake()
{
    MeasureCurves();
}

void GMoveAround::MeasureCurves()
{
    m_MaxTime = std::max(eulerCurve.EndTime(), heighCurve.EndTime());
}

float GMoveAround::GotoDest(float x, float z)
{
    // Curves a script set after the object was made count too.
    MeasureCurves();
    m_Target = Vector3(x, 0.0f, z);
    m_AimTime = 0.0f;
    // Drawn once per flight and added to the curve's angle in Update, so only the starting bearing
    // varies.
    m_RndEulerY = static_cast<float>(engine::Random::Range(0, 360));
    const float D = glm::distance(m_Target, GetTransform()->GetPosition());
    const float L = D + distance;
    // Frames that covering a fraction t of the way per frame needs to come within `distance`.
    int n = 0;
    if (L > distance)
    {
        if (!(t > 0.0f))
            engine::Log::Warning("GMoveAround: t must be above 0 to approach, got {}: {}", t,
                                 GetObjectName());
        else
        {
            // With D = 3, distance = 3 and t = 0.1, the remainder L - l falls from 6 to about 2.87
            // in 7 frames, the first value not above 3, so n = 7.
            float l = 0.0f;
            do
            {
                l += (L - l) * t;
                ++n;
            } while (L - l > distance && n < MAX_APPROACH_FRAMES);
        }
    }
    SetEnabled(true);
    m_MoveTime = static_cast<float>(n) * engine::Time::delta;
    return m_MoveTime;
}

void GMoveAround::Update()
{
    engine::Transform* self = GetTransform();
    const Vector3 p = self->GetPosition();
    const float dt = engine::Time::delta;
    if (m_MoveTime > 0.0f)
        m_MoveTime -= dt;
    else
    {
        m_AimTime += dt;
        if (m_AimTime > m_MaxTime)
        {
            SetEnabled(false);
            return;
        }
    }
    // With distance 3, a height of 1 gives radius 3 * 2 = 6, cut to 2.8; a height of 2.5 gives
    // 1.5.
    const float a = heighCurve.Evaluate(m_AimTime);
    // Clamped low first, then high, so a distance under 0.3 still gives a defined radius.
    const float r = engine::Math::Clamp(distance * (distance - a), 0.1f, distance - 0.2f);
    m_Temp = Vector3(r, 0.0f, 0.0f);
    const float b = eulerCurve.Evaluate(m_AimTime);
    const Vector3 v = m_Target + engine::Quat::AngleAxis(b + m_RndEulerY, Vector3(0, 1, 0)) * m_Temp;
    m_DestPos = Vector3(v.x, a, v.z);
    self->SetPosition(p + (m_DestPos - p) * t);
    // The direction runs from the circle point to the centre, not from the object's own position,
    // which lags behind.
    RotateTowards(m_Target.x - v.x, 0.2f, m_Target.z - v.z, rotSpeed);
}

TESSARY_REFLECT(GMoveAround)
{
    using namespace engine::reflect;
    Register<GMoveAround>("GMoveAround")
        .Base<GBehaviour>()
        .Field("distance", &GMoveAround::distance)
        .Field("rotSpeed", &GMoveAround::rotSpeed)
        .Field("t", &GMoveAround::t)
        .Field("eulerCurve", &GMoveAround::eulerCurve)
        .Field("heighCurve", &GMoveAround::heighCurve)
        .Method("GotoDest", &GMoveAround::GotoDest, {"x", "z"}, Call::Leaf);
}

} // namespace game
