/*
 * Poses a mesh by its bones, for drawing, for baking and for bounds. SkinMatrices is the common
 * step: it builds one matrix per bone, or returns false when the mesh has to be used unposed.
 * DrawSkin hands those matrices to the drawer, BakeMesh blends them per vertex into a plain mesh,
 * and LocalBounds applies them to cached bone boxes from UpdateBoneBoxes instead of visiting each
 * vertex again.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/Transform.h"

#include <limits>

namespace engine
{

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

bool SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out) const
{
    const Mesh* src = m_Mesh.Get();
    const Transform* self = GetTransform();
    // Skinning needs one weight entry per vertex and 1 to MAX_BONES bones. On failure `out` is
    // left as it was, so callers must go by the return value.
    if (!src || !self || bones.empty() || bones.size() > size_t(MAX_BONES) ||
        src->boneWeights.size() != src->vertices.size())
        return false;
    const Matrix4x4 toLocal = self->WorldToLocalMatrix();
    // Identity is the value a missing bone keeps, which leaves its vertices at their bind
    // position.
    out.assign(bones.size(), Matrix4x4(1.0f));
    for (size_t b = 0; b < bones.size(); ++b)
        if (const Transform* bone = bones[b].Get())
        {
            const Matrix4x4 bind = b < src->bindposes.size() ? src->bindposes[b] : Matrix4x4(1.0f);
            // Read from right to left: the bind pose takes a vertex from mesh space into the
            // bone's space, the bone carries it into the world, and toLocal brings it back into
            // this renderer's space. A bone without a bind pose uses identity.
            out[b] = toLocal * bone->LocalToWorldMatrix() * bind;
        }
    return true;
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
    out.normals = src->normals;
    out.tangents = src->tangents;
    out.colors = src->colors;
    out.uv = src->uv;
    out.uv2 = src->uv2;
    out.triangles = src->triangles;
    out.subMeshes = src->subMeshes;
    // The result is already posed, so it carries no weights or bind poses that could deform it a
    // second time.
    out.boneWeights.clear();
    out.bindposes.clear();
    std::vector<Matrix4x4> skin;
    if (SkinMatrices(skin))
    {
        // The same sums as Mesh.vert, in the same order, so a baked pose lands where the GPU
        // draws it.
        const bool normals = src->normals.size() == src->vertices.size();
        for (size_t v = 0; v < src->vertices.size(); ++v)
        {
            const BoneWeight& w = src->boneWeights[v];
            Matrix4x4 m(0.0f);
            float total = 0.0f;
            for (size_t k = 0; k < 4; ++k)
            {
                const int index = w.boneIndex[k];
                if (index < 0 || static_cast<size_t>(index) >= skin.size())
                    continue;
                // Blends the matrices before applying them: weights of 0.5 and 0.5 on bones that
                // shift x by 2 and 4 give a shift of 3. The sum is not divided by `total`, so
                // weights are expected to add up to 1.
                m += skin[static_cast<size_t>(index)] * w.weight[k];
                total += w.weight[k];
            }
            // With no usable weight m is still all zeros and would collapse the vertex to the
            // origin; skipping it keeps the copied position.
            if (total <= 0.0f)
                continue;
            out.vertices[v] = Vector3(m * Vector4(src->vertices[v], 1.0f));
            if (normals)
            {
                // The 3x3 part leaves out translation, which must not affect a direction. Blending
                // and scale change the length, so it is normalised again, and a zero result falls
                // back to the source normal.
                const Vector3 n = glm::mat3(m) * src->normals[v];
                const float len = glm::length(n);
                out.normals[v] = len > 0.0f ? n / len : src->normals[v];
            }
        }
    }
    out.RecalculateBounds();
}

const Mesh* SkinnedMeshRenderer::DrawMesh() const
{
    return m_Mesh.Get();
}

const std::vector<Matrix4x4>* SkinnedMeshRenderer::DrawSkin() const
{
    // The pointer refers to m_Skin, which the next DrawSkin call on this renderer refills.
    return SkinMatrices(m_Skin) ? &m_Skin : nullptr;
}

// Needs a mesh that is not null; LocalBounds calls it only after checking that. The boxes are in
// bind space, so a change of pose does not require new ones.
void SkinnedMeshRenderer::UpdateBoneBoxes() const
{
    const Mesh* mesh = m_Mesh.Get();
    if (m_BoxesFor == mesh && m_BoxesVertexCount == mesh->vertices.size() &&
        m_BoneBoxes.size() == bones.size())
        return;
    m_BoxesFor = mesh;
    m_BoxesVertexCount = mesh->vertices.size();
    // Starting with min above max lets the first vertex set both, and marks a bone that no vertex
    // follows.
    std::vector<Vector3> mn(bones.size(), Vector3(std::numeric_limits<float>::max()));
    std::vector<Vector3> mx(bones.size(), Vector3(-std::numeric_limits<float>::max()));
    for (size_t v = 0; v < mesh->vertices.size() && v < mesh->boneWeights.size(); ++v)
        for (size_t k = 0; k < 4; ++k)
        {
            const int b = mesh->boneWeights[v].boneIndex[k];
            if (mesh->boneWeights[v].weight[k] <= 0.0f || b < 0 || static_cast<size_t>(b) >= bones.size())
                continue;
            mn[size_t(b)] = glm::min(mn[size_t(b)], mesh->vertices[v]);
            mx[size_t(b)] = glm::max(mx[size_t(b)], mesh->vertices[v]);
        }
    m_BoneBoxes.assign(bones.size(), Bounds());
    for (size_t b = 0; b < bones.size(); ++b)
        if (mn[b].x <= mx[b].x)
            m_BoneBoxes[b].SetMinMax(mn[b], mx[b]);
        else
            m_BoneBoxes[b].SetMinMax(Vector3(1), Vector3(-1)); // moves nothing: left out below
}

Bounds SkinnedMeshRenderer::LocalBounds() const
{
    const Mesh* mesh = m_Mesh.Get();
    if (!mesh)
        return Bounds();
    // A local list, so asking for bounds does not overwrite the matrices DrawSkin handed out.
    std::vector<Matrix4x4> skin;
    if (!SkinMatrices(skin))
        return mesh->bounds();
    // A blended vertex lies inside the hull of where its bones would each put it, so the union of
    // each bone's box carried by that bone holds the whole pose.
    UpdateBoneBoxes();
    Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (size_t b = 0; b < skin.size(); ++b)
    {
        const Vector3 lo = m_BoneBoxes[b].min(), hi = m_BoneBoxes[b].max();
        if (lo.x > hi.x)
            continue;
        for (int c = 0; c < 8; ++c)
        {
            // Each bit of c picks low or high on one axis: c = 5 gives hi.x, lo.y, hi.z. All eight
            // corners are needed because a rotation can make any of them the outermost.
            const Vector3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            const Vector3 p = Vector3(skin[b] * Vector4(corner, 1.0f));
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
    }
    // No bone had a box, so the mesh's own bounds stand in.
    if (mn.x > mx.x)
        return mesh->bounds();
    Bounds bounds;
    bounds.SetMinMax(mn, mx);
    return bounds;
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
