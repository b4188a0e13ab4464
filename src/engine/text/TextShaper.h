// Shapes UTF-8 text with a font: decodes it, orders mixed directions by paragraph (FriBidi),
// splits it into runs of one direction, script and face (each character from the font's face for
// its script, marks and neutrals with their neighbours), shapes every run with HarfBuzz, and finds
// where lines may break (libunibreak). The result is independent of size and width and is kept by
// the font, so laying a text out again costs a lookup (TextLayout breaks and places it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Font;

struct ShapedGlyph
{
    uint32_t index = 0;   // in its face
    uint32_t cluster = 0; // the first character (in ShapedText::chars) it stands for
    uint16_t face = 0;
    // In ems of the face: multiplied by the pixel size they are pixels.
    float advance = 0.0f, xOffset = 0.0f, yOffset = 0.0f;
};

struct ShapedRun
{
    uint32_t glyphBegin = 0, glyphEnd = 0;
    uint32_t charBegin = 0, charEnd = 0;
    uint8_t level = 0; // bidi embedding level: odd runs right to left
};

struct ShapedText
{
    std::string text;
    std::vector<char32_t> chars; // decoded; '\r' dropped, '\n' kept (no glyph)
    // Run by run in logical order; within a run in visual order (right-to-left runs reversed).
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedRun> runs;
    // Per character: its cluster's advance in ems (on the cluster's first character, 0 on the
    // rest); whether a line may break after it; whether a line may start at it (a cluster start,
    // so a base keeps its marks and a conjunct stays whole).
    std::vector<float> advance;
    std::vector<uint8_t> breakAfter;
    std::vector<uint8_t> clusterStart;
};

class TextShaper
{
public:
    // The shaped form of `text` in `font`, from the font's cache when it was shaped before (no
    // allocation then). The reference stays valid until the next call that shapes a new text.
    static const ShapedText& Shape(Font& font, std::string_view text);
    // Shapes without the cache (benchmarks, tests).
    static void ShapeInto(Font& font, std::string_view text, ShapedText& out);
    // The face of `font` that draws `codepoint` of `script` (a HarfBuzz script tag) after a
    // character drawn from face `previous` (-1 at the start).
    static uint16_t FaceFor(const Font& font, char32_t codepoint, uint32_t script, int previous);
};

} // namespace engine
