/*
 * Looks the mesh up through the object's filter on every call, so a swapped mesh is picked up by
 * the next one; without a mesh, the bounds are a default box.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"

namespace engine
{

const Mesh* MeshRenderer::DrawMesh() const
{
    const SceneObject* o = GetSceneObject();
    const MeshFilter* filter = o ? o->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->mesh() : nullptr;
}

Bounds MeshRenderer::LocalBounds() const
{
    const Mesh* mesh = DrawMesh();
    return mesh ? mesh->bounds() : Bounds();
}

TESSARY_REFLECT(MeshRenderer)
{
    using namespace engine::reflect;
    Register<MeshRenderer>("MeshRenderer").Base<Renderer>();
}

} // namespace engine
