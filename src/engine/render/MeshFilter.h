// Holds the mesh a mesh renderer on the same object draws. A mesh handed over with SetOwnedMesh
// (a baked snapshot, say) goes when the filter goes.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine
{

class MeshFilter : public Component
{
public:
    MeshFilter() = default;
    ~MeshFilter() override;

    Mesh* mesh() const { return m_Mesh.Get(); }
    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    void SetMesh(Mesh* mesh);
    void SetSharedMesh(Mesh* mesh) { SetMesh(mesh); }
    // Takes ownership: the mesh is deleted with the filter (or when another owned mesh replaces it).
    void SetOwnedMesh(Mesh* mesh);

private:
    Handle<Mesh> m_Mesh;
    Handle<Mesh> m_Owned;
};

} // namespace engine
