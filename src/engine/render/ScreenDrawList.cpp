/*
 * Gathers screen-space triangles and lines into one vertex array and one index array, cut into
 * batches that each cover a run of indices. An add call gets its batch from BatchFor, appends
 * vertices and shifted indices, then raises the batch's count. Only the last batch can grow, which
 * keeps the order of adding and leaves each run unbroken.
 */
#include "engine/render/ScreenDrawList.h"

namespace engine
{

namespace
{
bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
}
} // namespace

// Has to be called before the indices are appended, because a new batch starts at the current
// index count. The returned reference holds only until another batch is added, which may move the
// vector's storage.
ScreenDrawList::Batch& ScreenDrawList::BatchFor(const Texture* texture, const Material* material,
                                                const std::optional<Rect>& clip, bool lines)
{
    if (!m_Batches.empty())
    {
        Batch& last = m_Batches.back();
        if (last.texture == texture && last.material == material && last.lines == lines &&
            SameClip(last.clip, clip))
            return last;
    }
    Batch b;
    b.texture = texture;
    b.material = material;
    b.clip = clip;
    b.lines = lines;
    b.firstIndex = static_cast<uint32_t>(m_Indices.size());
    m_Batches.push_back(b);
    return m_Batches.back();
}

void ScreenDrawList::AddTriangles(const std::vector<ScreenVertex>& vertices,
                                  const std::vector<uint32_t>& indices, const Texture* texture,
                                  const Material* material, std::optional<Rect> clip)
{
    if (indices.size() < 3)
        return;
    Batch& batch = BatchFor(texture, material, clip, false);
    const auto base = static_cast<uint32_t>(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), vertices.begin(), vertices.end());
    // Leftover indices are dropped: of 8, the first 6 are used.
    const size_t whole = indices.size() - indices.size() % 3;
    // Indices are shifted past the vertices already stored: with base 10 and 4 new vertices, index
    // 2 becomes 12 and a stray 7 becomes 10.
    for (size_t i = 0; i < whole; ++i)
        if (indices[i] < vertices.size())
            m_Indices.push_back(base + indices[i]);
        else
            m_Indices.push_back(base); // a stray index collapses its triangle rather than read past the end
    batch.indexCount += static_cast<uint32_t>(whole);
}

void ScreenDrawList::AddQuad(const Rect& r, const Color& color, const Texture* texture, const Rect& uv,
                             std::optional<Rect> clip)
{
    const std::vector<ScreenVertex> v = {
        {{r.x, r.y}, color, {uv.x, uv.y}},
        {{r.x, r.y + r.height}, color, {uv.x, uv.y + uv.height}},
        {{r.x + r.width, r.y + r.height}, color, {uv.x + uv.width, uv.y + uv.height}},
        {{r.x + r.width, r.y}, color, {uv.x + uv.width, uv.y}},
    };
    // The corners run bottom left, top left, top right, bottom right, and the two triangles share
    // the diagonal from corner 0 to corner 2.
    AddTriangles(v, {0, 1, 2, 2, 3, 0}, texture, nullptr, clip);
}

void ScreenDrawList::AddLine(const Vector2& a, const Vector2& b, const Color& color)
{
    // The lines flag keeps index pairs out of batches that are read in threes.
    Batch& batch = BatchFor(nullptr, nullptr, std::nullopt, true);
    const auto base = static_cast<uint32_t>(m_Vertices.size());
    m_Vertices.push_back({a, color, {0, 0}});
    m_Vertices.push_back({b, color, {0, 0}});
    m_Indices.push_back(base);
    m_Indices.push_back(base + 1);
    batch.indexCount += 2;
}

void ScreenDrawList::Clear()
{
    m_Vertices.clear();
    m_Indices.clear();
    m_Batches.clear();
}

} // namespace engine
