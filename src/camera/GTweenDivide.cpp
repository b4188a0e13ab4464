/*
 * Flips an object between both sides of its local origin on alternate frames while its distance
 * and scale change over time. Begin resets both and enables it; Stop disables it and returns the
 * distance reached.
 */
#include "camera/GTweenDivide.h"

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace game
{

void GTweenDivide::Begin()
{
    m_Center = {0.0f, 0.0f, 0.0f};
    m_Scale = {1.0f, 1.0f, 1.0f};
    m_Dis = 0.0f;
    m_Scl = 1.0f;
    SetEnabled(true);
}

float GTweenDivide::Stop()
{
    SetEnabled(false);
    return m_Dis;
}

void GTweenDivide::Update()
{
    // Applied before advancing, so the first frame after Begin shows distance 0 and scale 1.
    m_Center = {m_Toggel ? m_Dis : -m_Dis, 0.0f, 0.0f};
    m_Scale = {m_Scl, m_Scl, m_Scl};
    engine::Transform* t = GetTransform();
    t->SetLocalPosition(m_Center);
    t->SetLocalScale(m_Scale);
    m_Toggel = !m_Toggel;
    const float dt = engine::Time::delta;
    m_Dis += dt * xSpeed;
    m_Scl -= dt * sSpeed;
}

TESSARY_REFLECT(GTweenDivide)
{
    using namespace engine::reflect;
    Register<GTweenDivide>("GTweenDivide")
        .Base<engine::Component>()
        .Field("xSpeed", &GTweenDivide::xSpeed)
        .Field("sSpeed", &GTweenDivide::sSpeed)
        .Method("Begin", &GTweenDivide::Begin)
        .Method("Stop", &GTweenDivide::Stop);
}

} // namespace game
