// Triangle geometry: vertices, normals and tangents, vertex colours, two texture coordinate sets,
// triangles (split into sub-meshes, one per material slot), optional bone weights and bind poses
// for skinning, and the bounds of the vertices.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

#include <array>
#include <vector>

namespace engine
{

struct BoneWeight
{
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
};

// A run of `triangles` drawn with one material slot.
struct SubMesh
{
    int indexStart = 0;
    int indexCount = 0;
};

class Mesh : public Object
{
public:
    Mesh() : Object("Mesh") {}

    std::vector<Vector3> vertices;
    // Optional, one per vertex: without normals the lit shaders shade by the surface's slope.
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents; // w is the handedness of the bitangent
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<int> triangles;
    // Empty: all of `triangles` is one sub-mesh drawn with the first material.
    std::vector<SubMesh> subMeshes;
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;

    const Bounds& bounds() const { return m_Bounds; }
    void SetBounds(const Bounds& b) { m_Bounds = b; }
    void RecalculateBounds();
    void Clear();
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    // Sub-mesh `index` (the whole triangle list when there are none), clamped to the list.
    SubMesh GetSubMesh(int index) const;
    // Triangles whose three indices all name vertices; the rasterizer draws only these.
    bool IsValidTriangle(size_t first) const;

    // The vertices, with the bounds following them (what a script sets through `mesh.vertices`).
    const std::vector<Vector3>& GetVertices() const { return vertices; }
    void SetVertices(const std::vector<Vector3>& v)
    {
        vertices = v;
        RecalculateBounds();
    }
    void SetColors(const std::vector<Color>& c) { colors = c; }
    void SetTriangles(const std::vector<int>& t) { triangles = t; }

    // An axis-aligned box of `size` around the origin: 24 vertices, 12 triangles, uv per face.
    static Mesh* CreateBox(const Vector3& size = {1, 1, 1});
    // A square in the x-y plane facing -z (towards a camera at the origin looking along +z).
    static Mesh* CreateQuad(const Vector2& size = {1, 1});
    // A rectangle in the x-z plane facing up (+y), `size` along x and z: a floor.
    static Mesh* CreatePlane(const Vector2& size = {1, 1});
    // A sphere of `radius` around the origin: `segments` around (3 to 256), half as many from pole
    // to pole, uv wrapped once around and once from bottom to top.
    static Mesh* CreateSphere(float radius = 0.5f, int segments = 24);

private:
    Bounds m_Bounds;
};

} // namespace engine
