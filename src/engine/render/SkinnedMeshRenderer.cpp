#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/scene/Transform.h"

namespace engine
{

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    delete m_Posed;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const
{
    const Mesh* src = m_Mesh.Get();
    if (!src)
    {
        out.Clear();
        return;
    }
    out.vertices = src->vertices;
    out.colors = src->colors;
    out.uv = src->uv;
    out.triangles = src->triangles;
    out.boneWeights.clear();
    out.bindposes.clear();
    const Transform* self = GetTransform();
    const bool skinned = !bones.empty() && src->boneWeights.size() == src->vertices.size() && self;
    if (skinned)
    {
        const Matrix4x4 toLocal = self->WorldToLocalMatrix();
        std::vector<Matrix4x4> skin(bones.size(), Matrix4x4(1.0f));
        std::vector<bool> live(bones.size(), false);
        for (size_t b = 0; b < bones.size(); ++b)
            if (const Transform* bone = bones[b].Get())
            {
                const Matrix4x4 bind = b < src->bindposes.size() ? src->bindposes[b] : Matrix4x4(1.0f);
                skin[b] = toLocal * bone->LocalToWorldMatrix() * bind;
                live[b] = true;
            }
        for (size_t v = 0; v < src->vertices.size(); ++v)
        {
            const BoneWeight& w = src->boneWeights[v];
            Vector3 p(0.0f);
            float total = 0.0f;
            for (size_t k = 0; k < 4; ++k)
            {
                const int index = w.boneIndex[k];
                if (w.weight[k] <= 0.0f || index < 0 || static_cast<size_t>(index) >= bones.size() ||
                    !live[static_cast<size_t>(index)])
                    continue;
                p +=
                    Vector3(skin[static_cast<size_t>(index)] * Vector4(src->vertices[v], 1.0f)) * w.weight[k];
                total += w.weight[k];
            }
            if (total > 0.0f)
                out.vertices[v] = p / total;
        }
    }
    out.RecalculateBounds();
}

const Mesh* SkinnedMeshRenderer::DrawMesh() const
{
    if (!m_Mesh.Get())
        return nullptr;
    if (bones.empty())
        return m_Mesh.Get();
    if (!m_Posed)
        m_Posed = new Mesh();
    BakeMesh(*m_Posed);
    return m_Posed;
}

Bounds SkinnedMeshRenderer::LocalBounds() const
{
    const Mesh* mesh = m_Mesh.Get();
    if (!mesh)
        return Bounds();
    if (bones.empty())
        return mesh->bounds();
    return DrawMesh()->bounds();
}

TESSARY_REFLECT(SkinnedMeshRenderer)
{
    using namespace engine::reflect;
    Register<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Base<Renderer>()
        .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh,
                  Access::All)
        .Field("bones", &SkinnedMeshRenderer::bones);
}

} // namespace engine
