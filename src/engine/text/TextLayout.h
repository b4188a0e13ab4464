// Lays UTF-8 text out in a rectangle with a font: the shaped text (TextShaper) broken into lines
// (at '\n' and, when wrapping, where the Unicode line-breaking rules allow, inside a word only when
// it is wider than the line), each line's runs in visual order, alignment, and one quad per visible
// glyph with its place in the font's atlas. The quads are what any renderer draws: textured by
// Font::Atlas(), coloured by the text's colour (colour glyphs, emoji, keep their own).
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Font;

// Decodes one codepoint at `at` and moves `at` past it. A malformed or truncated sequence, an
// overlong form, a surrogate or a value past U+10FFFF gives U+FFFD and skips one byte, so every bad
// byte shows as one replacement glyph; the read never passes the end.
char32_t DecodeUtf8(std::string_view text, size_t& at);
void AppendUtf8(std::string& out, char32_t codepoint);

struct GlyphQuad
{
    Rect position;      // in the rectangle's space, y up
    Rect uv;            // in the atlas, 0..1 from the bottom left
    bool color = false; // the atlas holds the glyph's colours: tint with white, keep the alpha
};

struct TextSettings
{
    Font* font = nullptr; // none: the default font
    int fontSize = 14;
    // 0 left, 1 centre, 2 right; 0 top, 1 middle, 2 bottom.
    int horizontal = 0;
    int vertical = 0;
    bool wrap = false;
    float lineSpacing = 1.0f;
};

struct TextLayoutResult
{
    std::vector<GlyphQuad> quads;
    Vector2 size{0.0f}; // the width of the longest line and the height of all lines
    int lines = 0;
    uint32_t atlasGeneration = 0; // the atlas the uvs belong to
};

class TextLayout
{
public:
    // Lays `text` out in `rect`; wrapping breaks lines at the rectangle's width.
    static void Layout(std::string_view text, const TextSettings& settings, const Rect& rect,
                       TextLayoutResult& out);
    // The size the text needs: without wrapping (or with `width` <= 0) its natural size, else the
    // size when wrapped at `width`.
    static Vector2 PreferredSize(std::string_view text, const TextSettings& settings, float width = 0.0f);
    // The lines the text breaks into at `width` (<= 0: at '\n' only), each in logical order without
    // its trailing spaces.
    static std::vector<std::string> Lines(std::string_view text, const TextSettings& settings, float width);
};

} // namespace engine
