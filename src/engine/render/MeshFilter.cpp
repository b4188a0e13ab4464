/*
 * Tracks the mesh to draw apart from the one to delete, so a mesh given through SetMesh is not
 * freed here.
 */
#include "engine/render/MeshFilter.h"

namespace engine
{

MeshFilter::~MeshFilter()
{
    delete m_Owned.Get();
}

// A mesh owned earlier stays alive while another is shown.
void MeshFilter::SetMesh(Mesh* mesh)
{
    m_Mesh = Handle<Mesh>(mesh);
}

void MeshFilter::SetOwnedMesh(Mesh* mesh)
{
    // Handing in the mesh already owned must not delete it.
    if (m_Owned.Get() != mesh)
        delete m_Owned.Get();
    m_Owned = Handle<Mesh>(mesh);
    m_Mesh = Handle<Mesh>(mesh);
}

TESSARY_REFLECT(MeshFilter)
{
    using namespace engine::reflect;
    Register<MeshFilter>("MeshFilter")
        .Base<Component>()
        .Property("mesh", &MeshFilter::mesh, &MeshFilter::SetMesh)
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh, Access::All);
}

} // namespace engine
