/*
 * Appends a rectangle to the mesh as four vertices and two triangles that share a diagonal.
 */
#include "engine/ui/UiMesh.h"

namespace engine
{

void UiMesh::AddQuad(const Rect& r, const Color& color, const Rect& uv)
{
    // Indices count from the vertices already present: in a mesh of 8, the quad adds triangles 8,
    // 9, 10 and 10, 11, 8.
    auto start = static_cast<uint32_t>(m_Vertices.size());
    m_Vertices.push_back({Vector3(r.xMin(), r.yMin(), 0), color, Vector2(uv.xMin(), uv.yMin())});
    m_Vertices.push_back({Vector3(r.xMin(), r.yMax(), 0), color, Vector2(uv.xMin(), uv.yMax())});
    m_Vertices.push_back({Vector3(r.xMax(), r.yMax(), 0), color, Vector2(uv.xMax(), uv.yMax())});
    m_Vertices.push_back({Vector3(r.xMax(), r.yMin(), 0), color, Vector2(uv.xMax(), uv.yMin())});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

} // namespace engine
