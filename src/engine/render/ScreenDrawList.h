// Triangles in screen pixels (origin bottom left) that are drawn over the cameras' image: the UI
// canvases, immediate-mode labels and debug lines. Each batch has a texture (none: white), an
// optional material whose "UI/..." shader colours it, and an optional clip rectangle, so masks
// clip without drawing code of their own. Vertex colours carry the alpha; everything blends.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine
{

class Material;
class Texture;

struct ScreenVertex
{
    Vector2 position;
    Color color;
    Vector2 uv;
};

class ScreenDrawList
{
public:
    struct Batch
    {
        const Texture* texture = nullptr;
        const Material* material = nullptr;
        std::optional<Rect> clip; // in pixels; nothing outside it is drawn
        bool lines = false;       // index pairs drawn as one-pixel lines
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    // Adds triangles (three indices each, into `vertices`); consecutive calls with the same
    // texture, material and clip share a batch.
    void AddTriangles(const std::vector<ScreenVertex>& vertices, const std::vector<uint32_t>& indices,
                      const Texture* texture = nullptr, const Material* material = nullptr,
                      std::optional<Rect> clip = std::nullopt);
    // A rectangle with uvs over `uvRect`.
    void AddQuad(const Rect& rect, const Color& color, const Texture* texture = nullptr,
                 const Rect& uvRect = Rect(0, 0, 1, 1), std::optional<Rect> clip = std::nullopt);
    void AddLine(const Vector2& a, const Vector2& b, const Color& color);

    const std::vector<ScreenVertex>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Indices() const { return m_Indices; }
    const std::vector<Batch>& Batches() const { return m_Batches; }
    bool Empty() const { return m_Batches.empty(); }
    void Clear();

private:
    Batch& BatchFor(const Texture* texture, const Material* material, const std::optional<Rect>& clip,
                    bool lines);

    std::vector<ScreenVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<Batch> m_Batches;
};

} // namespace engine
