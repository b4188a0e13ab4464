/*
 * Breaks shaped text into lines and turns its glyphs into textured quads, and converts between
 * UTF-8 and code points. Layout, PreferredSize and Lines all cap the font size, shape through
 * TextShaper and run BreakLines, so given the same wrapping width they agree on the lines. Shaped
 * advances and offsets are fractions of the font size, scaled to pixels here. Layout then puts
 * each line's runs in visual order and fetches glyphs from the font's atlas, which may change
 * while it does so; the generation in the result tells which atlas the uvs belong to.
 */
#include "engine/text/TextLayout.h"

#include "engine/text/Font.h"
#include "engine/text/TextShaper.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Expects `at` to be inside the text. Every path moves it on, by one byte with U+FFFD returned for
// malformed input, so a loop over the text always ends. The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9
// and move it by 2.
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
    // The last continuation byte is at index at + extra and must lie inside the text.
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
        cp = cp << 6 | (c & 0x3F);
    }
    // Rejects forms longer than needed (C0 AF would decode to 0x2F, below the two-byte minimum of
    // 0x80), values past the end of Unicode, and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++at;
        return BAD;
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

// The inverse of DecodeUtf8, without checks: `c` must be at most 0x10FFFF. U+20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    else if (c < 0x10000)
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    else
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)),
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
}

namespace
{

// A half-open range of indices into ShapedText::chars, with its width in pixels.
struct Line
{
    uint32_t begin, end; // characters, the trailing spaces left out
    float width;
};

// U+3000 is the full-width space of Chinese and Japanese text. The newline is left out because
// BreakLines handles it separately.
bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Breaks the shaped text into lines: at every '\n', and when wrapping, before the character that
// would pass `width` at the last place the line-breaking rules allow (or, in a word wider than the
// line, at the last cluster that fits).
void BreakLines(const ShapedText& s, float size, bool wrap, float width, std::vector<Line>& lines)
{
    lines.clear();
    const uint32_t n = uint32_t(s.chars.size());
    const bool wrapping = wrap && width > 0.0f;
    // Trailing spaces are trimmed before measuring, so they do not shift centred or right-aligned
    // lines.
    const auto close = [&](uint32_t b, uint32_t e)
    {
        while (e > b && IsSpace(s.chars[e - 1]))
            --e;
        float w = 0.0f;
        for (uint32_t k = b; k < e; ++k)
            w += s.advance[k];
        lines.push_back({b, e, w * size});
    };
    uint32_t b = 0;
    // Runs for b equal to n as well, so a text ending in a newline gets a last, empty line: "a\n"
    // gives two.
    while (b <= n)
    {
        float pen = 0.0f;
        uint32_t lastBreak = 0;
        uint32_t i = b;
        bool cut = false;
        for (; i < n && s.chars[i] != '\n'; ++i)
        {
            const float w = s.advance[i] * size;
            // The first character of a line is taken however wide it is, so each line makes
            // progress. Spaces may hang past the edge, and characters without an advance stay with
            // the one before.
            if (wrapping && i > b && !IsSpace(s.chars[i]) && w > 0.0f && pen + w > width)
            {
                // With characters 10 wide, a width of 50 and a break allowed after the space, "ab
                // cdefg" overflows at 'e' and is cut back to index 3: the line is "ab" and the
                // next starts at 'c'.
                uint32_t at = lastBreak;
                // No allowed break since the line began, so the word itself is cut, stepping back
                // to a cluster start so that characters sharing glyphs stay together, but keeping
                // at least one character.
                if (at <= b)
                {
                    at = i;
                    while (at > b + 1 && !s.clusterStart[at])
                        --at;
                }
                close(b, at);
                b = at;
                // Spaces at a wrap are dropped; those after a newline are kept as indentation.
                while (b < n && IsSpace(s.chars[b]))
                    ++b;
                cut = true;
                break;
            }
            pen += w;
            // A break inside a cluster is ignored. At the last character this reads
            // clusterStart[n], so that array needs one entry more than there are characters.
            if (s.breakAfter[i] && s.clusterStart[i + 1])
                lastBreak = i + 1;
        }
        if (cut)
            continue;
        close(b, i);
        b = i + 1;
    }
}

// The runs of a line in visual order: those it covers, reversed level by level (from the highest
// to the lowest odd one), as the bidirectional algorithm orders a line.
void OrderRuns(const ShapedText& s, const Line& line, std::vector<uint32_t>& order)
{
    order.clear();
    // With no odd level lowestOdd stays 255, and a purely left-to-right line is not reordered.
    uint8_t highest = 0, lowestOdd = 255;
    for (uint32_t r = 0; r < s.runs.size(); ++r)
    {
        const ShapedRun& run = s.runs[r];
        if (run.charEnd <= line.begin || run.charBegin >= line.end)
            continue;
        order.push_back(r);
        highest = std::max(highest, run.level);
        if (run.level & 1)
            lowestOdd = std::min(lowestOdd, run.level);
    }
    // Runs A to E of levels 0, 1, 2, 1, 0: level 2 reverses C alone, level 1 turns B C D into D C
    // B, and the line reads A D C B E.
    for (int level = highest; level >= lowestOdd && level > 0; --level)
        for (size_t i = 0; i < order.size();)
        {
            if (s.runs[order[i]].level < level)
            {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && s.runs[order[j]].level >= level)
                ++j;
            std::reverse(order.begin() + long(i), order.begin() + long(j));
            i = j;
        }
}

// Rounds half away from zero without a library call (pen positions are well inside int's range).
float Round(float v)
{
    return static_cast<float>(static_cast<int>(v + (v >= 0.0f ? 0.5f : -0.5f)));
}

} // namespace

// Works with y up and positions in pixels. Empty text or a font size of 0 or less gives no quads
// and a zero size.
void TextLayout::Layout(std::string_view text, const TextSettings& settings, const Rect& rect,
                        TextLayoutResult& out)
{
    out.quads.clear();
    out.size = Vector2(0.0f);
    out.lines = 0;
    Font* font = settings.font ? settings.font : Font::Default();
    out.atlasGeneration = font->AtlasGeneration();
    if (text.empty() || settings.fontSize <= 0)
        return;
    const int size = std::min(settings.fontSize, Font::MAX_PIXEL_SIZE);
    const float fsize = static_cast<float>(size);
    const ShapedText& shaped = TextShaper::Shape(*font, text);
    // Kept per thread for their capacity; BreakLines and OrderRuns clear them before filling.
    thread_local std::vector<Line> lines;
    thread_local std::vector<uint32_t> order;
    BreakLines(shaped, fsize, settings.wrap, rect.width, lines);

    const Font::LineMetrics metrics = font->Metrics(size);
    // A whole number of pixels, so that all lines are evenly spaced.
    const float lineStep = std::round(metrics.lineHeight * settings.lineSpacing);
    float width = 0.0f;
    for (const Line& l : lines)
        width = std::max(width, l.width);
    const float height = lineStep * static_cast<float>(lines.size());
    out.size = Vector2(width, height);
    out.lines = static_cast<int>(lines.size());

    // 0 is top, 1 middle, anything else bottom. For a rect from 0 to 100 and a height of 40, the
    // text's top is at 100, 70 or 40.
    const float top = settings.vertical == 0   ? rect.yMax()
                      : settings.vertical == 1 ? rect.center().y + height * 0.5f
                                               : rect.yMin() + height;
    // The ascent sits in the line's step with the leading shared above and below.
    const float lead = std::round((lineStep - metrics.ascent - metrics.descent) * 0.5f);
    // A text with more glyphs than the atlas holds may start it over while its glyphs are fetched;
    // then the earlier glyphs' places are stale, so they are fetched once more (and drawn as far as
    // they fit).
    const Texture& atlas = font->Atlas();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const uint32_t generation = font->AtlasGeneration();
        uint32_t scaled = 0; // the generation iw and ih were worked out for
        float iw = 0.0f, ih = 0.0f;
        out.quads.clear();
        for (size_t n = 0; n < lines.size(); ++n)
        {
            const Line& l = lines[n];
            const float left = settings.horizontal == 0   ? rect.xMin()
                               : settings.horizontal == 1 ? rect.center().x - l.width * 0.5f
                                                          : rect.xMax() - l.width;
            // With top 100, step 24, lead 2 and ascent 18 the baselines are 80, 56 and so on.
            const float baseline = std::round(top - lineStep * static_cast<float>(n) - lead - metrics.ascent);
            const float origin = std::round(left);
            float pen = 0.0f;
            OrderRuns(shaped, l, order);
            for (uint32_t r : order)
            {
                const ShapedRun& run = shaped.runs[r];
                for (uint32_t k = run.glyphBegin; k < run.glyphEnd; ++k)
                {
                    const ShapedGlyph& sg = shaped.glyphs[k];
                    // A run can cover several lines, so glyphs of other lines and of the trimmed
                    // spaces are skipped without moving the pen.
                    if (sg.cluster < l.begin || sg.cluster >= l.end)
                        continue;
                    const Font::Glyph& g = font->GetGlyph(sg.face, sg.index, size);
                    if (g.width > 0 && g.height > 0)
                    {
                        // Checked after GetGlyph, since that call may have grown the atlas and
                        // changed its size.
                        if (scaled != font->AtlasGeneration())
                        {
                            scaled = font->AtlasGeneration();
                            iw = 1.0f / static_cast<float>(atlas.width());
                            ih = 1.0f / static_cast<float>(atlas.height());
                        }
                        // The pen stays fractional and only the drawn position is rounded, so
                        // errors do not add up: advances of 7.4 place glyphs at 0, 7, 15 and 22.
                        const float x = origin + Round(pen + sg.xOffset * fsize) + static_cast<float>(g.x0);
                        const float y = baseline + Round(sg.yOffset * fsize) + static_cast<float>(g.y0);
                        const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
                        out.quads.push_back({Rect(x, y, w, h),
                                             Rect(static_cast<float>(g.atlasX) * iw,
                                                  static_cast<float>(g.atlasY) * ih, w * iw, h * ih),
                                             g.color});
                    }
                    // Glyphs without a box, such as spaces, still move the pen.
                    pen += sg.advance * fsize;
                }
            }
        }
        // Growth counts as well as starting over: quads made before it have uvs scaled to the old
        // atlas size, so the whole text is placed again.
        if (generation == font->AtlasGeneration())
            break;
    }
    out.atlasGeneration = font->AtlasGeneration();
}

Vector2 TextLayout::PreferredSize(std::string_view text, const TextSettings& settings, float width)
{
    Font* font = settings.font ? settings.font : Font::Default();
    if (text.empty() || settings.fontSize <= 0)
        return Vector2(0.0f);
    const int size = std::min(settings.fontSize, Font::MAX_PIXEL_SIZE);
    thread_local std::vector<Line> lines;
    BreakLines(TextShaper::Shape(*font, text), static_cast<float>(size), width > 0.0f, width, lines);
    float w = 0.0f;
    for (const Line& l : lines)
        w = std::max(w, l.width);
    const float lineStep = std::round(font->Metrics(size).lineHeight * settings.lineSpacing);
    return Vector2(std::ceil(w), lineStep * static_cast<float>(lines.size()));
}

std::vector<std::string> TextLayout::Lines(std::string_view text, const TextSettings& settings, float width)
{
    Font* font = settings.font ? settings.font : Font::Default();
    std::vector<std::string> out;
    if (text.empty() || settings.fontSize <= 0)
        return out;
    const int size = std::min(settings.fontSize, Font::MAX_PIXEL_SIZE);
    const ShapedText& shaped = TextShaper::Shape(*font, text);
    std::vector<Line> lines;
    BreakLines(shaped, static_cast<float>(size), width > 0.0f, width, lines);
    for (const Line& l : lines)
    {
        std::string line;
        // Characters are taken in stored order, not the visual order of OrderRuns, so
        // right-to-left text stays as it was written.
        for (uint32_t k = l.begin; k < l.end; ++k)
            AppendUtf8(line, shaped.chars[k]);
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace engine
