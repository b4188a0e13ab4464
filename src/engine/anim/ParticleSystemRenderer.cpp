/*
 * Gives a particle system's renderer its bounds, looked up on each call from the ParticleSystem on
 * the same object, and registers the class for reflection.
 */
#include "engine/anim/ParticleSystemRenderer.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/scene/SceneObject.h"

namespace engine
{

Bounds ParticleSystemRenderer::LocalBounds() const
{
    const ParticleSystem* ps = GetSceneObject() ? GetSceneObject()->GetComponent<ParticleSystem>() : nullptr;
    // An object without a system, or whose system has no living particle, gets default bounds.
    if (!ps || ps->particleCount() == 0)
        return Bounds();
    return Bounds(Vector3(0.0f), Vector3(particleSize));
}

TESSARY_REFLECT(ParticleSystemRenderer)
{
    using namespace engine::reflect;
    Register<ParticleSystemRenderer>("ParticleSystemRenderer")
        .Base<Renderer>()
        .Field("particleSize", &ParticleSystemRenderer::particleSize);
}

} // namespace engine
