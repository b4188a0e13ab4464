// One source of glyphs behind a Font: a face FreeType reads (outlines, or the colour bitmaps of an
// emoji font) with the HarfBuzz font that shapes with it, or the built-in bitmap glyphs. Faces of
// the packaged system fonts are shared by every font that falls back to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine
{

class FontFace
{
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A face from a font file's bytes (the first face of a collection); nullptr and the reason in
    // `error` when FreeType cannot read it or it has nothing we can draw (no Unicode map, no
    // outlines nor colour bitmaps, an em size no font has).
    static std::shared_ptr<FontFace> FromBytes(std::vector<uint8_t> bytes, std::string& error);
    // A system font file, read by FreeType from its mapping of the file.
    static std::shared_ptr<FontFace> FromFile(const std::string& path, std::string& error);
    // The built-in 5 x 7 glyphs, the last resort when no font file can be read.
    static std::shared_ptr<FontFace> BuiltIn();

    bool IsBitmap() const { return m_Face == nullptr; }
    // Colour bitmaps at fixed sizes (an emoji font), scaled to the size asked for.
    bool IsColor() const { return m_Color; }
    const std::string& Path() const { return m_Path; }
    uint32_t GlyphFor(char32_t codepoint) const;
    int UnitsPerEm() const { return m_UnitsPerEm; }
    int GlyphCount() const { return m_GlyphCount; }
    // Ascent above the baseline, descent below it (positive) and the line height, in font units.
    int Ascent() const { return m_Ascent; }
    int Descent() const { return m_Descent; }
    int LineHeight() const { return m_LineHeight; }
    int Advance(uint32_t glyph) const;
    hb_font_t* Shaper() const { return m_Shaper; }

    // The coverage (or, for a colour face, straight-alpha RGBA) of a glyph at `pixelSize`, rows top
    // down; the box is relative to the pen on the baseline, y up. False when the glyph cannot be
    // drawn (FreeType refuses its outline); an empty box (a space) is true with no pixels.
    struct GlyphBitmap
    {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        std::vector<uint8_t> pixels; // width * height bytes, or 4 per pixel when colour
    };
    bool Render(uint32_t glyph, int pixelSize, GlyphBitmap& out) const;

private:
    FontFace() = default;
    bool Open(std::string& error);

    FT_FaceRec_* m_Face = nullptr;
    hb_font_t* m_Shaper = nullptr;
    std::vector<uint8_t> m_Bytes; // a content font's own copy, which the FreeType face reads
    std::string m_Path;
    bool m_Color = false;
    int m_UnitsPerEm = 1000;
    int m_GlyphCount = 0;
    int m_Ascent = 800, m_Descent = 200, m_LineHeight = 1000;
    mutable int m_SizeSet = 0;
};

} // namespace engine
