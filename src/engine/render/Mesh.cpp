#include "engine/render/Mesh.h"

#include "engine/reflect/Registry.h"

namespace engine
{

void Mesh::RecalculateBounds()
{
    if (vertices.empty())
    {
        m_Bounds = Bounds();
        return;
    }
    Vector3 mn = vertices.front(), mx = vertices.front();
    for (const Vector3& v : vertices)
    {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    m_Bounds.SetMinMax(mn, mx);
}

void Mesh::Clear()
{
    vertices.clear();
    colors.clear();
    uv.clear();
    triangles.clear();
    boneWeights.clear();
    bindposes.clear();
    m_Bounds = Bounds();
}

bool Mesh::IsValidTriangle(size_t first) const
{
    if (first + 2 >= triangles.size())
        return false;
    const auto n = static_cast<int>(vertices.size());
    for (size_t k = 0; k < 3; ++k)
        if (triangles[first + k] < 0 || triangles[first + k] >= n)
            return false;
    return true;
}

Mesh* Mesh::CreateBox(const Vector3& size)
{
    auto* mesh = new Mesh();
    mesh->SetName("Box");
    const Vector3 h = size * 0.5f;
    // Each face: normal axis and the two axes spanning it, wound clockwise seen from outside
    // (left-handed, so the front face turns clockwise towards the viewer).
    struct Face
    {
        Vector3 n, u, v;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces)
    {
        const int base = static_cast<int>(mesh->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const Vector2& c : corners)
        {
            mesh->vertices.push_back((f.n + f.u * c.x + f.v * c.y) * h);
            mesh->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            mesh->triangles.push_back(base + i);
    }
    mesh->RecalculateBounds();
    return mesh;
}

Mesh* Mesh::CreateQuad(const Vector2& size)
{
    auto* mesh = new Mesh();
    mesh->SetName("Quad");
    const Vector2 h = size * 0.5f;
    mesh->vertices = {{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}};
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->RecalculateBounds();
    return mesh;
}

TESSARY_REFLECT(Mesh)
{
    using namespace engine::reflect;
    Register<Mesh>("Mesh")
        .Base<Object>()
        .Field("vertices", &Mesh::vertices)
        .Field("colors", &Mesh::colors)
        .Field("uv", &Mesh::uv)
        .Field("triangles", &Mesh::triangles)
        .Property("vertexCount", &Mesh::vertexCount)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("Clear", &Mesh::Clear);
}

} // namespace engine
