// The renderer of a particle system: its sorting order and materials; its bounds grow with the
// system's live particles (a unit box while any live, none otherwise). Particles are not rasterized.
#pragma once

#include "engine/render/Renderer.h"

namespace engine
{

class ParticleSystemRenderer : public Renderer
{
public:
    float particleSize = 1.0f;
    Bounds LocalBounds() const override;
};

} // namespace engine
