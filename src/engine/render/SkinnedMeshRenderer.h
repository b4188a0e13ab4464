// Draws a mesh deformed by bones: each vertex follows up to four bone transforms by its weights,
// relative to the bind poses. The drawer skins on the GPU from SkinMatrices; BakeMesh does the same
// arithmetic on the CPU (the afterimage trail freezes poses with it). Without bones the mesh is
// drawn as it is. The bounds follow the pose.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine
{

class SkinnedMeshRenderer : public Renderer
{
public:
    // The most bones the skinning shader takes; a renderer with more is drawn unskinned.
    static constexpr int MAX_BONES = 64;

    SkinnedMeshRenderer() = default;
    ~SkinnedMeshRenderer() override;

    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = Handle<Mesh>(mesh); }
    std::vector<Handle<Transform>> bones;

    // Fills `mesh` with the posed vertices and normals (renderer-local), colours, uv, triangles
    // and sub-meshes.
    void BakeMesh(Mesh& mesh) const;

    // Per bone: renderer-local space from the bind pose to the current pose (a missing bone
    // leaves its vertices where the bind pose has them). False when the mesh is drawn unskinned.
    bool SkinMatrices(std::vector<Matrix4x4>& out) const;

    const Mesh* DrawMesh() const override;
    const std::vector<Matrix4x4>* DrawSkin() const override;
    Bounds LocalBounds() const override;

private:
    // Per bone, the box (in bind space) of the vertices it moves; made once per mesh.
    void UpdateBoneBoxes() const;

    Handle<Mesh> m_Mesh;
    mutable std::vector<Matrix4x4> m_Skin;
    mutable std::vector<Bounds> m_BoneBoxes;
    mutable const Mesh* m_BoxesFor = nullptr;
    mutable size_t m_BoxesVertexCount = 0;
};

} // namespace engine
