#include "scene/GItem.h"

#include "scene/GRole.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace game
{

using engine::Vector3;

void GItem::Init(const lua::Function& onFinish)
{
    m_OnFinish = onFinish;
}

void GItem::StartFly(GRole* role)
{
    m_Role = &RequireArg(role, "role");
    // A hover of 1.0 to 2.9 seconds in steps of a tenth.
    m_StartTime = static_cast<float>(engine::Random::Range(10, 30)) / 10.0f;
    m_CurTime = 0.0f;
    m_CurSpeed = 0.0f;
    m_Start = true;
    GetTransform()->SetLocalScale(Vector3(1.0f));
}

void GItem::Stop()
{
    m_Start = false;
    m_Role.Reset();
}

void GItem::Update()
{
    if (!m_Start)
        return;
    GRole* role = m_Role.Get();
    if (!role || role->IsDisposed())
    {
        Stop();
        if (m_OnFinish)
            m_OnFinish.Call();
        return;
    }
    engine::Transform* self = GetTransform();
    const float dt = engine::Time::delta;
    m_CurTime += dt;
    Vector3 p = self->GetPosition();
    bool arrived = false;
    if (m_CurTime <= m_StartTime)
        p.y += 0.015f; // per frame, as the hover was tuned
    else
    {
        const Vector3 r = role->GetTransform()->GetPosition();
        const Vector3 g(r.x, 0.5f, r.z);
        const Vector3 toGoal = g - p;
        const float s = glm::dot(toGoal, toGoal);
        const float k = 0.1f + 0.9f * engine::Math::Clamp01(s);
        if (k != 1.0f)
            self->SetLocalScale(Vector3(k));
        // The squared distance against this frame's step length, as the flight was tuned.
        if (s < dt * m_CurSpeed)
        {
            if (s < 0.03f)
                arrived = true;
            else
                p = (p + g) * 0.5f;
        }
        else
        {
            // Exactly on the goal at speed 0 (the first flight frame) has no direction to go.
            if (s > 0.0f)
                p += toGoal / std::sqrt(s) * (dt * m_CurSpeed);
            m_CurSpeed += (maxSpeed - m_CurSpeed) * engine::Math::Clamp01(m_CurTime - m_StartTime);
        }
    }
    self->SetPosition(p);
    if (arrived)
    {
        // After the last position is written, so a callback that puts the pickup away keeps it.
        Stop();
        if (m_OnFinish)
            m_OnFinish.Call();
    }
}

void GItem::Dispose()
{
    GBehaviour::Dispose();
    Stop();
    m_OnFinish = lua::Function();
}

TESSARY_REFLECT(GItem)
{
    using namespace engine::reflect;
    Register<GItem>("GItem")
        .Base<GBehaviour>()
        .Field("maxSpeed", &GItem::maxSpeed)
        .Method("Init", &GItem::Init, {"onFinish"})
        .Method("StartFly", &GItem::StartFly, {"role"})
        .Method("Dispose", &GItem::Dispose)
        .ParamType("Init", "onFinish", "fun()");
}

} // namespace game
