/*
 * Turns UTF-8 text into placed glyph quads in two stages. Arrange decodes the text into a flat
 * list of items, gives each a pen position and cuts the list into lines that refer to it by index.
 * Layout then aligns those lines in the rectangle and emits quads, while PreferredSize runs the
 * same stage only to measure. Both keep their lists per thread and reuse the memory, since Arrange
 * clears them first.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// `at` must be inside the text on entry, because the lead byte is read before any length check.
char32_t DecodeUtf8(std::string_view text, size_t& at)
{
    constexpr char32_t BAD = 0xFFFD;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
    {
        ++at;
        return lead;
    }
    int extra;
    // `min` is the smallest value that needs this many bytes; a lower result is an overlong form,
    // such as C0 80 for zero.
    char32_t cp, min;
    if ((lead & 0xE0) == 0xC0)
        extra = 1, cp = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, cp = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, cp = lead & 0x07, min = 0x10000;
    else
    {
        ++at;
        return BAD;
    }
    // `at + extra` is the index of the last byte needed, so it has to be below the size.
    if (at + static_cast<size_t>(extra) >= text.size())
    {
        ++at; // truncated at the end of the text
        return BAD;
    }
    for (int i = 1; i <= extra; ++i)
    {
        const unsigned char c = byte(at + static_cast<size_t>(i));
        if ((c & 0xC0) != 0x80)
        {
            ++at;
            return BAD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = cp << 6 | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++at;
        return BAD;
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

namespace
{

struct Item
{
    char32_t cp;
    Font::Glyph glyph;
    float x; // pen position in the line
};

// A half-open range of item indices. The width leaves out trailing spaces, so they don't shift
// centred or right-aligned text.
struct Line
{
    size_t begin, end;
    float width;
};

// Characters of the scripts written without spaces: a line may break before or after any of them.
bool BreaksAnywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Decodes, measures and breaks the text into lines. Returns the atlas generation the glyphs were
// read at.
uint32_t Arrange(std::string_view text, Font& font, int size, bool wrap, float width,
                 std::vector<Item>& items, std::vector<Line>& lines)
{
    items.clear();
    lines.clear();
    // A codepoint takes at least one byte, so the byte count is an upper bound.
    items.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        char32_t cp = DecodeUtf8(text, at);
        // Dropping '\r' makes "\r\n" break once. The '\n' stays in the list with a blank glyph, as
        // the line loop below stops on it.
        if (cp == '\r')
            continue;
        items.push_back({cp, cp == '\n' ? Font::Glyph{} : font.GetGlyph(cp, size), 0.0f});
    }
    const uint32_t generation = font.AtlasGeneration();
    const bool wrapping = wrap && width > 0.0f;
    size_t begin = 0;
    // The `<=` gives text ending in '\n' a last empty line: "a\n" has two items and yields the
    // ranges 0..1 and 2..2.
    while (begin <= items.size())
    {
        float pen = 0.0f, lineWidth = 0.0f;
        size_t i = begin, breakAt = std::string::npos;
        // Starts null on each line, so no kerning carries over from the line above.
        const Font::Glyph* previous = nullptr;
        for (; i < items.size() && items[i].cp != '\n'; ++i)
        {
            Item& item = items[i];
            if (previous)
                pen += font.Kerning(*previous, item.glyph, size);
            // Ink can reach past the advance, so the further of the two decides whether the glyph
            // fits.
            const float right = pen + std::max(item.glyph.advance, float(item.glyph.x0 + item.glyph.width));
            // The first item of a line is accepted even when too wide, otherwise the loop would
            // never advance. Spaces may hang over the edge.
            if (wrapping && i > begin && item.cp != ' ' && right > width)
            {
                // With no break seen yet, the word is split before this item.
                if (breakAt == std::string::npos || BreaksAnywhere(item.cp))
                    breakAt = i;
                break;
            }
            item.x = pen;
            pen += item.glyph.advance;
            if (item.cp != ' ')
                lineWidth = pen;
            if (item.cp == ' ' || BreaksAnywhere(item.cp))
                breakAt = i + 1;
            else if (i + 1 < items.size() && BreaksAnywhere(items[i + 1].cp))
                breakAt = i + 1;
            previous = &item.glyph;
        }
        if (i < items.size() && items[i].cp != '\n')
        {
            // Wrapped: the line ends at the last break, without the spaces there.
            size_t end = breakAt;
            size_t trimmed = end;
            while (trimmed > begin && items[trimmed - 1].cp == ' ')
                --trimmed;
            // The running width may include items that move to the next line, so it is measured
            // again. With glyphs 10 wide, no kerning and a limit of 45, "ab cd" overflows at d
            // with lineWidth 40, but the line kept is "ab", 20 wide.
            float w = 0.0f;
            for (size_t k = begin; k < trimmed; ++k)
                w = std::max(w, items[k].x + items[k].glyph.advance);
            lines.push_back({begin, trimmed, w});
            begin = end;
            while (begin < items.size() && items[begin].cp == ' ')
                ++begin;
            continue;
        }
        lines.push_back({begin, i, lineWidth});
        begin = i + 1;
    }
    return generation;
}

} // namespace

void TextLayout::Layout(std::string_view text, const TextSettings& settings, const Rect& rect,
                        TextLayoutResult& out)
{
    // Cleared before the early return, so a reused result holds nothing from an earlier text.
    out.quads.clear();
    out.size = Vector2(0.0f);
    out.lines = 0;
    Font* font = settings.font ? settings.font : Font::Default();
    out.atlasGeneration = font->AtlasGeneration();
    if (text.empty() || settings.fontSize <= 0)
        return;
    // Larger font sizes are laid out at the font's limit.
    const int size = std::min(settings.fontSize, Font::MAX_PIXEL_SIZE);
    thread_local std::vector<Item> items;
    thread_local std::vector<Line> lines;
    // A text with more glyphs than the atlas holds may start it over while being measured; then the
    // earlier glyphs' places are stale, so it is measured once more (and drawn as far as it fits).
    uint32_t generation = 0;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        generation = Arrange(text, *font, size, settings.wrap, rect.width, items, lines);
        if (generation == font->AtlasGeneration())
            break;
    }
    const Font::LineMetrics metrics = font->Metrics(size);
    const float lineStep = std::round(metrics.lineHeight * settings.lineSpacing);
    float width = 0.0f;
    for (const Line& l : lines)
        width = std::max(width, l.width);
    const float height = lineStep * static_cast<float>(lines.size());
    out.size = Vector2(width, height);
    out.lines = static_cast<int>(lines.size());
    out.atlasGeneration = font->AtlasGeneration();

    // The upper edge of the text block, with y up. For a rectangle from 0 to 100 and a height of
    // 40 it is 100, 70 or 40.
    const float top = settings.vertical == 0   ? rect.yMax()
                      : settings.vertical == 1 ? rect.center().y + height * 0.5f
                                               : rect.yMin() + height;
    const Texture& atlas = font->Atlas();
    const float aw = static_cast<float>(atlas.width()), ah = static_cast<float>(atlas.height());
    // The ascent sits in the line's step with the leading shared above and below.
    const float lead = std::round((lineStep - metrics.ascent - metrics.descent) * 0.5f);
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const Line& l = lines[n];
        // Each line is aligned by its own width: 40 wide in 0..100 starts at 0, 30 or 60. A line
        // wider than the rectangle sticks out rather than being cut.
        const float left = settings.horizontal == 0   ? rect.xMin()
                           : settings.horizontal == 1 ? rect.center().x - l.width * 0.5f
                                                      : rect.xMax() - l.width;
        // With top 100, step 20, ascent 12 and descent 4 the lead is 2, so the baselines are 86,
        // 66 and so on. Rounding here and for x keeps glyphs on whole units.
        const float baseline = std::round(top - lineStep * static_cast<float>(n) - lead - metrics.ascent);
        const float origin = std::round(left);
        for (size_t k = l.begin; k < l.end; ++k)
        {
            const Font::Glyph& g = items[k].glyph;
            // Glyphs without ink get no quad; their advance is already in the later items' x.
            if (g.width <= 0 || g.height <= 0)
                continue;
            const float x = origin + std::round(items[k].x) + static_cast<float>(g.x0);
            const float y = baseline + static_cast<float>(g.y0);
            out.quads.push_back({Rect(x, y, static_cast<float>(g.width), static_cast<float>(g.height)),
                                 Rect(static_cast<float>(g.atlasX) / aw, static_cast<float>(g.atlasY) / ah,
                                      static_cast<float>(g.width) / aw, static_cast<float>(g.height) / ah)});
        }
    }
}

// Wrapping depends on `width` alone here; `settings.wrap` is not read.
Vector2 TextLayout::PreferredSize(std::string_view text, const TextSettings& settings, float width)
{
    Font* font = settings.font ? settings.font : Font::Default();
    if (text.empty() || settings.fontSize <= 0)
        return Vector2(0.0f);
    const int size = std::min(settings.fontSize, Font::MAX_PIXEL_SIZE);
    thread_local std::vector<Item> items;
    thread_local std::vector<Line> lines;
    Arrange(text, *font, size, width > 0.0f, width, items, lines);
    float w = 0.0f;
    for (const Line& l : lines)
        w = std::max(w, l.width);
    const float lineStep = std::round(font->Metrics(size).lineHeight * settings.lineSpacing);
    // Rounded up so a box of this width is not narrower than the longest line: 41.3 gives 42. The
    // height must follow the same formula as in Layout.
    return Vector2(std::ceil(w), lineStep * static_cast<float>(lines.size()));
}

} // namespace engine
