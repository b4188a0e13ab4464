// The vertices and triangles a UI graphic gives the canvas to draw, in the graphic's own space.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine
{

struct UiVertex
{
    Vector3 position{0.0f};
    Color color = Color::White();
    Vector2 uv{0.0f};
};

class UiMesh
{
public:
    void Clear()
    {
        m_Vertices.clear();
        m_Indices.clear();
    }
    void AddVertex(const UiVertex& v) { m_Vertices.push_back(v); }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        m_Indices.push_back(a);
        m_Indices.push_back(b);
        m_Indices.push_back(c);
    }
    // Two triangles over the rectangle with uvs from `uv`.
    void AddQuad(const Rect& r, const Color& color, const Rect& uv = Rect(0, 0, 1, 1));
    int VertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const std::vector<UiVertex>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Indices() const { return m_Indices; }

private:
    std::vector<UiVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

} // namespace engine
