/*
 * Adds one operation to the scripted object base, setting the rotation to identity, and registers
 * it for scripts beside the inherited ones.
 */
#include "scene/GBullet.h"

#include "engine/scene/Transform.h"

namespace game
{

void GBullet::ResetRotation()
{
    GetTransform()->SetRotation(engine::Quat::Identity());
}

TESSARY_REFLECT(GBullet)
{
    using namespace engine::reflect;
    Register<GBullet>("GBullet").Base<GBehaviour>().Method("ResetRotation", &GBullet::ResetRotation,
                                                           Call::Leaf);
}

} // namespace game
