// Draws the mesh of the mesh filter on the same object with the renderer's materials.
#pragma once

#include "engine/render/Renderer.h"

namespace engine
{

class MeshRenderer : public Renderer
{
public:
    const Mesh* DrawMesh() const override;
    Bounds LocalBounds() const override;
};

} // namespace engine
