/*
 * Moves the object relative to the last point given to SetHeroPos, either easing toward it or
 * orbiting it, with steps counted per frame rather than per second.
 */
#include "scene/GStayBeside.h"

#include "scene/CameraLinks.h"

#include "engine/scene/Transform.h"

#include <cmath>

namespace game
{

using engine::Vector3;

void GStayBeside::Awake()
{
    m_Euler = Vector3(0.0f);
}

void GStayBeside::SetHeroPos(float x, float y, float z)
{
    m_DestPos = Vector3(x, y, z);
    // The camera's right is read here and not in Update, so a camera turn or a change of curMode
    // shifts the destination only at the next call.
    if (curMode == RIGHT)
        m_DestPos += BattleCameraRight() * offset;
    m_DestPos.y += height;
}

void GStayBeside::Update()
{
    engine::Transform* self = GetTransform();
    switch (curMode)
    {
    case RIGHT:
    {
        const Vector3 p = self->GetPosition();
        self->SetPosition(p + (m_DestPos - p) * t);
        break;
    }
    case AROUND:
        m_Euler.y += t;
        if (m_XLimit < 0.0f)
            m_Euler.x -= xT;
        else
            m_Euler.x += xT;
        // With xT = 2 the nod climbs to 24, within 3 of 25, and turns back until -24. Keep xT
        // below 6, or a step can jump the window.
        if (std::fabs(m_Euler.x - m_XLimit) < 3.0f)
            m_XLimit = -m_XLimit;
        self->SetPosition(m_DestPos + engine::Quat::Euler(m_Euler) * Vector3(0.0f, 0.0f, 1.0f));
        self->LookAt(m_DestPos);
        break;
    }
}

TESSARY_REFLECT(GStayBeside)
{
    using namespace engine::reflect;
    Register<GStayBeside>("GStayBeside")
        .Base<GBehaviour>()
        .Enum<GStayBeside::MODE>("MODE", {{"RIGHT", GStayBeside::RIGHT}, {"AROUND", GStayBeside::AROUND}})
        .Field("height", &GStayBeside::height)
        .Field("offset", &GStayBeside::offset)
        .Field("t", &GStayBeside::t)
        .Field("xT", &GStayBeside::xT)
        .Field("curMode", &GStayBeside::curMode)
        .Method("SetHeroPos", &GStayBeside::SetHeroPos, {"x", "y", "z"}, Call::Leaf);
}

} // namespace game
