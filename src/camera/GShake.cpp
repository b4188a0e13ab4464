/*
 * Writes a decaying offset to the local height of its object. SetForce, or GCamera::Shake through
 * the fields, supplies the force and enables it; Update disables it again.
 */
#include "camera/GShake.h"

#include "engine/scene/Transform.h"

#include <cmath>

namespace game
{

void GShake::SetForce(float f)
{
    curForce = f;
    SetEnabled(true);
}

void GShake::Update()
{
    // The counter rests at 0, so a fresh shake acts on its first frame; with frequency 3 the next
    // change comes three frames later.
    if (--m_CurFrequency > 0)
        return;
    curForce *= friction;
    m_CurFrequency = frequency;
    engine::Transform* t = GetTransform();
    if (std::fabs(curForce) < minForce)
    {
        t->SetLocalPosition({0.0f, 0.0f, 0.0f});
        SetEnabled(false);
        m_CurFrequency = 0;
        return;
    }
    engine::Vector3 p = t->GetLocalPosition();
    p.y = curForce;
    t->SetLocalPosition(p);
}

TESSARY_REFLECT(GShake)
{
    using namespace engine::reflect;
    // Reached through the game camera only, so its tuning is scene data and nothing more.
    Register<GShake>("GShake")
        .Base<engine::Component>()
        .Field("friction", &GShake::friction, Access::Scene)
        .Field("frequency", &GShake::frequency, Access::Scene)
        .Field("minForce", &GShake::minForce, Access::Scene)
        .Field("curForce", &GShake::curForce, Access::Scene);
}

} // namespace game
