/*
 * Builds simple shapes as vertex, uv and index arrays, and answers questions about a mesh's
 * bounds, sub-meshes and triangles. The Create functions fill the arrays, call RecalculateBounds
 * last and return a mesh the caller owns; they leave normals empty. The script wrappers pass that
 * ownership to RuntimeAssets. The arrays are public, so code that edits vertices directly must
 * call RecalculateBounds itself.
 */
#include "engine/render/Mesh.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/RuntimeAssets.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine
{

void Mesh::RecalculateBounds()
{
    if (vertices.empty())
    {
        m_Bounds = Bounds();
        return;
    }
    // Starts from the first vertex rather than zero, so the origin is not drawn into the box: x
    // values 2 and 5 give 2 to 5, not 0 to 5.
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
    normals.clear();
    tangents.clear();
    colors.clear();
    uv.clear();
    uv2.clear();
    triangles.clear();
    subMeshes.clear();
    boneWeights.clear();
    bindposes.clear();
    m_Bounds = Bounds();
}

SubMesh Mesh::GetSubMesh(int index) const
{
    const int total = static_cast<int>(triangles.size());
    // Without sub-meshes, any index, even a negative one, gives the whole list. With sub-meshes,
    // an index out of range gives an empty run, so nothing is drawn twice.
    if (subMeshes.empty() || index < 0 || static_cast<size_t>(index) >= subMeshes.size())
        return subMeshes.empty() ? SubMesh{0, total} : SubMesh{0, 0};
    SubMesh s = subMeshes[static_cast<size_t>(index)];
    // The start is clamped first because the count's limit depends on it. With 36 indices, start
    // 30 and count 12 become 30 and 6; start 40 becomes 36 with count 0.
    s.indexStart = std::clamp(s.indexStart, 0, total);
    s.indexCount = std::clamp(s.indexCount, 0, total - s.indexStart);
    return s;
}

// `first` is a position in `triangles`, not a triangle number. With 6 indices, 3 passes the length
// test and 4 does not, since 4 + 2 is past the end.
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
        // Faces do not share vertices, so each can have its own uv corners. The base shifts the
        // index pattern: the second face starts at 4 and uses 4, 5, 6, 4, 6, 7.
        const int base = static_cast<int>(mesh->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const Vector2& c : corners)
        {
            // The sum is a corner of a cube from -1 to 1, which h then scales per axis. For size
            // (2, 4, 6) the first corner is (-1, -1, -1) times (1, 2, 3), or (-1, -2, -3).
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

Mesh* Mesh::CreatePlane(const Vector2& size)
{
    auto* mesh = new Mesh();
    mesh->SetName("Plane");
    const Vector2 h = size * 0.5f;
    // Clockwise seen from above, as the box's top face.
    mesh->vertices = {{-h.x, 0, -h.y}, {-h.x, 0, h.y}, {h.x, 0, h.y}, {h.x, 0, -h.y}};
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->RecalculateBounds();
    return mesh;
}

Mesh* Mesh::CreateSphere(float radius, int segments)
{
    auto* mesh = new Mesh();
    mesh->SetName("Sphere");
    const int around = std::clamp(segments, 3, 256);
    // At least 2 rings are needed: with 1, the loop below would skip both triangles of each quad
    // as pole triangles and leave the mesh empty. 3 segments would give 3 / 2 = 1.
    const int rings = std::max(2, around / 2);
    constexpr float PI = 3.14159265358979f;
    // Rings from the top pole down; each ring repeats its first vertex at the seam so uv can wrap.
    for (int i = 0; i <= rings; ++i)
    {
        const float phi = PI * float(i) / float(rings);
        for (int j = 0; j <= around; ++j)
        {
            const float theta = 2 * PI * float(j) / float(around);
            mesh->vertices.push_back(
                Vector3(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)) *
                radius);
            mesh->uv.push_back({float(j) / float(around), 1.0f - float(i) / float(rings)});
        }
    }
    // Quad a b (upper ring) over d c (lower ring), clockwise seen from outside; the triangle that
    // would collapse into a pole is left out.
    const int stride = around + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < around; ++j)
        {
            // With 24 segments the stride is 25, so i = 1, j = 0 gives a = 25, b = 26, d = 50, c =
            // 51. In the first ring a and b meet at the pole, in the last d and c do, which is why
            // each triangle has its own test.
            const int a = i * stride + j, b = a + 1, d = a + stride, c = d + 1;
            if (i != rings - 1)
                mesh->triangles.insert(mesh->triangles.end(), {a, d, c});
            if (i != 0)
                mesh->triangles.insert(mesh->triangles.end(), {a, c, b});
        }
    mesh->RecalculateBounds();
    return mesh;
}

namespace
{
// The script forms: each mesh is kept by the world (RuntimeAssets) until destroyed.
Mesh* NewMesh()
{
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName("Mesh");
    return RuntimeAssets::Keep(std::move(mesh));
}
Mesh* ScriptBox(const Vector3& size)
{
    return RuntimeAssets::Keep(std::unique_ptr<Mesh>(Mesh::CreateBox(size)));
}
Mesh* ScriptQuad(const Vector2& size)
{
    return RuntimeAssets::Keep(std::unique_ptr<Mesh>(Mesh::CreateQuad(size)));
}
Mesh* ScriptPlane(const Vector2& size)
{
    return RuntimeAssets::Keep(std::unique_ptr<Mesh>(Mesh::CreatePlane(size)));
}
Mesh* ScriptSphere(float radius, int segments)
{
    return RuntimeAssets::Keep(std::unique_ptr<Mesh>(Mesh::CreateSphere(radius, segments)));
}
Mesh* ScriptSphereDefault(float radius)
{
    // A function pointer carries no default arguments, so the one-argument script form repeats the
    // 24 from the declaration; keep the two equal.
    return ScriptSphere(radius, 24);
}
} // namespace

// "vertices" goes through SetVertices so that the bounds follow an assignment; colours, uv and
// triangles do not affect the bounds and are plain fields.
TESSARY_REFLECT(Mesh)
{
    using namespace engine::reflect;
    Register<Mesh>("Mesh")
        .Base<Object>()
        .Doc("Triangle geometry. Triangles index the vertices from 0, three to a triangle, clockwise "
             "seen from the side that shows.")
        .StaticMethod("New", &NewMesh)
        .StaticMethod("CreateBox", &ScriptBox)
        .StaticMethod("CreateQuad", &ScriptQuad)
        .StaticMethod("CreatePlane", &ScriptPlane)
        .StaticMethod("CreateSphere", &ScriptSphereDefault)
        .StaticMethod("CreateSphere", &ScriptSphere)
        .Property("vertices", &Mesh::GetVertices, &Mesh::SetVertices, Access::All)
        .Field("colors", &Mesh::colors)
        .Field("uv", &Mesh::uv)
        .Field("triangles", &Mesh::triangles)
        .Property("vertexCount", &Mesh::vertexCount)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("Clear", &Mesh::Clear);
}

} // namespace engine
