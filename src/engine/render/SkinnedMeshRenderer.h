// Draws a mesh deformed by bones: each vertex follows up to four bone transforms by its weights,
// relative to the bind poses. Without bones the mesh is drawn as it is. BakeMesh freezes the
// current pose into a plain mesh in the renderer's local space.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine
{

class SkinnedMeshRenderer : public Renderer
{
public:
    SkinnedMeshRenderer() = default;
    ~SkinnedMeshRenderer() override;

    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = Handle<Mesh>(mesh); }
    std::vector<Handle<Transform>> bones;

    // Fills `mesh` with the posed vertices (renderer-local), colours, uv and triangles.
    void BakeMesh(Mesh& mesh) const;

    const Mesh* DrawMesh() const override;
    Bounds LocalBounds() const override;

private:
    Handle<Mesh> m_Mesh;
    mutable Mesh* m_Posed = nullptr;
};

} // namespace engine
