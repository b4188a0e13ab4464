/*
 * Adds each enabled light to the world's RenderSystem and takes it out again on disable or
 * destruction, so the system is not left with a dangling reference.
 */
#include "engine/render/Light.h"

#include "engine/reflect/Registry.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine
{

Vector3 Light::Direction() const
{
    const Transform* t = GetTransform();
    return t ? t->Forward() : Vector3(0, 0, 1);
}

void Light::OnEnable()
{
    if (World* world = GetWorld())
        world->GetSystem<RenderSystem>().AddLight(*this);
}

void Light::OnDisable()
{
    // FindSystem may give null, and then there is nothing to leave.
    if (World* world = GetWorld())
        if (RenderSystem* system = world->FindSystem<RenderSystem>())
            system->RemoveLight(*this);
}

Light::~Light()
{
    // Covers a light destroyed while still enabled; after OnDisable it is a second removal of the
    // same light.
    if (World* world = GetWorld())
        if (RenderSystem* system = world->FindSystem<RenderSystem>())
            system->RemoveLight(*this);
}

TESSARY_REFLECT(Light)
{
    using namespace engine::reflect;
    Register<Light>("Light")
        .Base<Component>()
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity);
}

} // namespace engine
