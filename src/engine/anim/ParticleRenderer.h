// The renderer of a particle system: draws each live particle as a quad facing the camera, in the
// particle's colour (vertex colours, times the material's tint and texture), with the system's
// sorting order. Its bounds hold the live particles.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine
{

class ParticleSystem;

class ParticleRenderer : public Renderer
{
public:
    ParticleRenderer() = default;
    ~ParticleRenderer() override;

    // Scales every particle's size.
    float particleSize = 1.0f;

    Bounds LocalBounds() const override;
    void PrepareForCamera(const Camera& camera) const override;
    const Mesh* DrawMesh() const override;

private:
    const ParticleSystem* System() const;
    // Rebuilt in place for each camera, so a steady effect allocates nothing per frame.
    mutable Mesh m_Quads;
};

} // namespace engine
