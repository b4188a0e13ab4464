// A typeface for texts: a font file FreeType reads (TrueType or PostScript outlines, the first face
// of a collection, or an emoji font's colour bitmaps), its glyphs rasterized on demand into the
// font's glyph atlas, a texture any renderer can sample. A character the font's own faces lack is
// taken from the packaged faces behind them, chosen by the character's script, so a Latin font
// still shows Chinese, Arabic, Hebrew, Devanagari, Thai and emoji. TextLayout shapes with it.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

class FontFace;
struct ShapedText;
class TextShaper;

class Font : public Object
{
public:
    // One rasterized glyph at one pixel size. The box is relative to the pen on the baseline, y up,
    // in whole pixels; `atlasRect` is where its coverage sits in the atlas (pixels, row 0 at the
    // bottom, as the texture stores it). An empty box (a space) has no atlas place.
    struct Glyph
    {
        float advance = 0.0f;
        int x0 = 0, y0 = 0, width = 0, height = 0;
        int atlasX = 0, atlasY = 0;
        uint16_t face = 0;
        uint32_t index = 0;
        bool color = false; // the atlas holds its own colours: drawn untinted
    };
    struct LineMetrics
    {
        float ascent = 0.0f;  // above the baseline
        float descent = 0.0f; // below it, positive
        float lineHeight = 0.0f;
    };

    Font();
    ~Font() override;

    // A font from the bytes of a font file; nullptr and the reason in `error` when FreeType cannot
    // read it as a font we can draw (content fonts are outside input).
    static std::unique_ptr<Font> FromBytes(std::vector<uint8_t> bytes, std::string name, std::string& error);

    // The packaged system font: the first readable file of DefaultFontFiles() as the main face and
    // the rest behind it for the glyphs it lacks, each preferred for its script. When none can be read, the
    // built-in 5 x 7 bitmap glyphs serve (one error in the log), so texts stay visible.
    static Font* Default();
    static const std::vector<std::string>& DefaultFontFiles();
    // A font of the content by asset name (the content layer installs the lookup), or nullptr.
    using NameResolver = Font* (*)(std::string_view name);
    static void SetNameResolver(NameResolver resolver);
    static Font* FindByName(std::string_view name);

    LineMetrics Metrics(int pixelSize) const;
    // Glyph `index` of face `face` at `pixelSize` (as shaping gives them), rasterized into the atlas
    // on first use; `advance` is the face's own, unshaped.
    const Glyph& GetGlyph(uint16_t face, uint32_t index, int pixelSize);
    // The glyph of `codepoint` from the first face that has it, unshaped. A codepoint no face has
    // shows the main face's missing-glyph box.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    bool HasGlyph(char32_t codepoint) const;
    size_t FaceCount() const { return m_Faces.size(); }
    const FontFace& FaceAt(uint16_t face) const;

    // White pixels whose alpha is the glyphs' coverage. Grows (and, once at its largest, starts
    // over) as glyphs are added; either bumps AtlasGeneration(), after which earlier atlas places
    // (and the uvs made from them) are stale.
    const Texture& Atlas() const { return m_Atlas; }
    uint32_t AtlasGeneration() const { return m_Generation; }
    size_t CachedGlyphCount() const { return m_Glyphs.size(); }
    // Forgets every rasterized glyph and shaped text (benchmarks measure a cold cache with it).
    void ClearGlyphCache();
    size_t CachedShapeCount() const { return m_Shaped.size(); }
    // Forgets the shaped texts only, keeping the glyphs (a benchmark of shaping uses it).
    void ClearShapeCache();

    static constexpr int MAX_ATLAS_SIZE = 4096;
    static constexpr int MAX_PIXEL_SIZE = 512;

private:
    friend class TextShaper;
    uint16_t FirstFaceWith(char32_t codepoint) const;
    // Which of the first 32 faces map `codepoint` to a glyph, one bit each; remembered in a small
    // table, so choosing faces for a text asks the character maps once per character.
    uint32_t FacesWith(char32_t codepoint) const;
    bool Place(int width, int height, int& x, int& y);
    void Rasterize(Glyph& glyph, int pixelSize);

    // The own faces first, then the default font's (shared, not copied); each face's script (a
    // HarfBuzz script tag, 0 for any), for which it is chosen before the faces in front of it.
    std::vector<std::shared_ptr<const FontFace>> m_Faces;
    std::vector<uint32_t> m_FaceScripts;
    size_t m_OwnFaces = 0;
    std::unordered_map<uint64_t, Glyph> m_Glyphs;
    // The glyphs looked up last, by a hash of their key, in front of the map (nodes of the map stay
    // where they are until it is cleared, which clears this too).
    struct RecentGlyph
    {
        uint64_t key = ~uint64_t(0);
        const Glyph* glyph = nullptr;
    };
    std::vector<RecentGlyph> m_Recent;
    void ForgetGlyphs();
    // Texts shaped with this font, by a hash of their bytes (TextShaper).
    std::unordered_map<uint64_t, std::unique_ptr<ShapedText>> m_Shaped;
    size_t m_ShapedGlyphs = 0;
    // Shaped texts forgotten, kept for their storage (a few, so their capacity is bounded).
    std::vector<std::unique_ptr<ShapedText>> m_SpareShapes;
    struct CoverageEntry
    {
        char32_t codepoint = 0xFFFFFFFF;
        uint32_t faces = 0;
    };
    mutable std::vector<CoverageEntry> m_Coverage;
    Texture m_Atlas;
    uint32_t m_Generation = 1;
    int m_ShelfX = 0, m_ShelfY = 0, m_ShelfHeight = 0;
};

} // namespace engine
