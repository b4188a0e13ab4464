#include "camera/SpeedLine.h"

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace game
{

void SpeedLine::Update()
{
    curDT += engine::Time::delta;
    if (curDT <= maxDT)
        return;
    // The excess is dropped on purpose: the flicker keeps a steady beat, not an exact period.
    curDT = 0.0f;
    engine::Transform* t = GetTransform();
    engine::Vector3 s = t->GetLocalScale();
    s.x = -s.x;
    t->SetLocalScale(s);
}

TESSARY_REFLECT(SpeedLine)
{
    using namespace engine::reflect;
    Register<SpeedLine>("SpeedLine")
        .Base<engine::Component>()
        .Field("maxDT", &SpeedLine::maxDT, Access::Scene);
}

} // namespace game
