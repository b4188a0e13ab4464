/*
 * Turns characters into glyph images packed in one atlas texture, drawn the first time they are
 * asked for. A font holds a chain of faces, searched in order, with m_FaceScripts kept index for
 * index beside m_Faces; lookups need at least one face in it. GetGlyph tries a small table of
 * recent glyphs, then the full map, and only then has Rasterize render the glyph and Place find
 * room for it. When the atlas grows or starts over, m_Generation goes up, and texture coordinates
 * taken earlier no longer hold.
 */
#include "engine/text/Font.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextShaper.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr int START_ATLAS_SIZE = 512;
// Blank texels kept to the right of and above each glyph so that neighbours in the atlas do not
// touch.
constexpr int PADDING = 1;
constexpr size_t MAX_SPARE_SHAPES = 64;
constexpr size_t COVERAGE_ENTRIES = 4096;
constexpr int RECENT_BITS = 11;
constexpr size_t RECENT_GLYPHS = size_t(1) << RECENT_BITS;

// Packs four letters into one number, the first in the top byte: 'A','r','a','b' gives 0x41726162.
// Going through uint8_t keeps a negative char from spreading its sign bits over the other letters.
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

struct SystemFont
{
    const char* path;
    uint32_t script; // the script it is chosen for before the faces in front of it; 0 for none
};

// In fallback order. DejaVu draws Latin, Greek and Cyrillic (and has a few Arabic and Hebrew
// letters, which the Noto faces of those scripts draw better); WenQuanYi the Chinese, Japanese and
// Korean characters.
const SystemFont SYSTEM_FONTS[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", Tag('A', 'r', 'a', 'b')},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", Tag('H', 'e', 'b', 'r')},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", Tag('D', 'e', 'v', 'a')},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", Tag('T', 'h', 'a', 'i')},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", Tag('Z', 's', 'y', 'e')},
};

// Face in the top 16 bits, glyph index in the middle 32, size in the low 16, so no two fields
// overlap: face 1, index 3, size 16 gives 0x0001000000030010.
uint64_t GlyphKey(uint16_t face, uint32_t index, int size)
{
    return uint64_t(face) << 48 | uint64_t(index) << 16 | uint64_t(uint16_t(size));
}

} // namespace

Font::Font() : m_Atlas(START_ATLAS_SIZE, START_ATLAS_SIZE, "FontAtlas")
{
    // Transparent but white, the colour coverage glyphs are written in, so only alpha changes
    // across their edges. Every later refill of the atlas uses the same value.
    m_Atlas.Fill(Color32{255, 255, 255, 0});
    m_Atlas.wrapMode = TextureWrapMode::Clamp;
    m_Atlas.filterMode = FilterMode::Point;
}

Font::~Font() = default;

// Returns null with `error` left by FontFace when the bytes cannot be read. The font's own face
// goes in first, so it wins every search and sets the line metrics; the default font's faces
// follow as shared fallbacks. Bitmap faces are left out of these.
std::unique_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string name, std::string& error)
{
    auto face = FontFace::FromBytes(std::move(bytes), error);
    if (!face)
        return nullptr;
    auto font = std::make_unique<Font>();
    font->SetName(std::move(name));
    font->m_Faces.push_back(std::move(face));
    font->m_FaceScripts.push_back(0);
    font->m_OwnFaces = 1;
    if (Font* fallback = Default(); fallback && fallback != font.get())
        for (size_t i = 0; i < fallback->m_Faces.size(); ++i)
            if (!fallback->m_Faces[i]->IsBitmap())
            {
                font->m_Faces.push_back(fallback->m_Faces[i]);
                font->m_FaceScripts.push_back(fallback->m_FaceScripts[i]);
            }
    return font;
}

const std::vector<std::string>& Font::DefaultFontFiles()
{
    static const std::vector<std::string> files = []
    {
        std::vector<std::string> out;
        for (const SystemFont& f : SYSTEM_FONTS)
            out.emplace_back(f.path);
        return out;
    }();
    return files;
}

Font* Font::Default()
{
    // Made once and kept for the process: texts of every world share its atlas.
    static Font* font = []
    {
        auto* f = new Font();
        f->SetName("Default");
        for (const SystemFont& system : SYSTEM_FONTS)
        {
            // A face that cannot be read is skipped with a warning, so a face's index depends on
            // which files loaded and need not match its row in SYSTEM_FONTS.
            std::string error;
            auto face = FontFace::FromFile(system.path, error);
            if (!face)
            {
                Log::Warning("Font: {}: {}", system.path, error);
                continue;
            }
            f->m_Faces.push_back(std::move(face));
            f->m_FaceScripts.push_back(system.script);
        }
        if (f->m_Faces.empty())
            Log::Error("Font: no system font could be read; texts use the built-in bitmap glyphs");
        // Added last and without condition, so the default font has a face even when no file could
        // be read.
        f->m_Faces.push_back(FontFace::BuiltIn());
        f->m_FaceScripts.push_back(0);
        return f;
    }();
    return font;
}

namespace
{
Font::NameResolver s_Resolver = nullptr;
}

void Font::SetNameResolver(NameResolver resolver)
{
    s_Resolver = resolver;
}

Font* Font::FindByName(std::string_view name)
{
    return s_Resolver && !name.empty() ? s_Resolver(name) : nullptr;
}

const FontFace& Font::FaceAt(uint16_t face) const
{
    return *m_Faces[std::min<size_t>(face, m_Faces.size() - 1)];
}

// Passes over bitmap faces and falls back to face 0 when no face has the character. A result of 0
// therefore does not prove that face 0 can draw it; HasGlyph asks again for that reason.
uint16_t Font::FirstFaceWith(char32_t codepoint) const
{
    for (size_t i = 0; i < m_Faces.size(); ++i)
        if (!m_Faces[i]->IsBitmap() && m_Faces[i]->GlyphFor(codepoint) != 0)
            return uint16_t(i);
    return 0;
}

bool Font::HasGlyph(char32_t codepoint) const
{
    const uint16_t face = FirstFaceWith(codepoint);
    return FaceAt(face).IsBitmap() || FaceAt(face).GlyphFor(codepoint) != 0;
}

Font::LineMetrics Font::Metrics(int pixelSize) const
{
    LineMetrics out;
    const float size = static_cast<float>(std::clamp(pixelSize, 0, MAX_PIXEL_SIZE));
    const FontFace& f = *m_Faces.front();
    const float scale = size / static_cast<float>(f.UnitsPerEm());
    out.ascent = static_cast<float>(f.Ascent()) * scale;
    out.descent = static_cast<float>(f.Descent()) * scale;
    out.lineHeight = static_cast<float>(f.LineHeight()) * scale;
    // The bitmap face takes its metrics from the size alone: at 20 pixels, ascent 16, descent 4
    // and line height 20.
    if (f.IsBitmap())
        out.ascent = size * 0.8f, out.descent = size * 0.2f, out.lineHeight = size;
    return out;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize)
{
    const uint16_t face = FirstFaceWith(codepoint);
    return GetGlyph(face, FaceAt(face).GlyphFor(codepoint), pixelSize);
}

// The returned reference lasts only until the glyph cache is emptied, which a later call can cause
// by filling the atlas. Copy what must outlive that.
const Font::Glyph& Font::GetGlyph(uint16_t face, uint32_t index, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    face = uint16_t(std::min<size_t>(face, m_Faces.size() - 1));
    const uint64_t key = GlyphKey(face, index, pixelSize);
    if (m_Recent.empty())
        m_Recent.resize(RECENT_GLYPHS);
    // The top 11 bits of the product choose one of 2048 slots. Glyphs that share a slot replace
    // each other, so the whole key is compared before the pointer is used.
    RecentGlyph& recent = m_Recent[(key * 0x9E3779B97F4A7C15ull) >> (64 - RECENT_BITS)];
    if (recent.key == key)
        return *recent.glyph;
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end())
    {
        recent = {key, &it->second};
        return it->second;
    }
    Glyph glyph;
    glyph.face = face;
    glyph.index = index;
    Rasterize(glyph, pixelSize);
    // Placing may have started the atlas over (and emptied the cache): insert after it.
    const Glyph& stored = m_Glyphs.emplace(key, glyph).first->second;
    m_Recent[(key * 0x9E3779B97F4A7C15ull) >> (64 - RECENT_BITS)] = {key, &stored};
    return stored;
}

void Font::Rasterize(Glyph& glyph, int pixelSize)
{
    const FontFace& f = FaceAt(glyph.face);
    // Scales from font units: an advance of 1024 in a face of 2048 units per em is 10 pixels at
    // size 20. It is set before anything can return early, so spaces, damaged glyphs and glyphs
    // too large for the atlas still move the pen.
    glyph.advance = static_cast<float>(f.Advance(glyph.index)) * static_cast<float>(pixelSize) /
                    static_cast<float>(f.UnitsPerEm());
    if (f.IsBitmap())
        glyph.advance = std::round(static_cast<float>(pixelSize) * 0.6f);
    thread_local FontFace::GlyphBitmap bitmap;
    if (!f.Render(glyph.index, pixelSize, bitmap))
    {
        Log::Warning("Font: glyph {} of {} is damaged; it is drawn empty", glyph.index, GetName());
        return;
    }
    const int width = bitmap.width, height = bitmap.height;
    if (width <= 0 || height <= 0)
        return; // a space
    int ax, ay;
    if (!Place(width, height, ax, ay))
        return;
    glyph.x0 = bitmap.x0;
    glyph.y0 = bitmap.y0;
    glyph.width = width;
    glyph.height = height;
    glyph.atlasX = ax;
    glyph.atlasY = ay;
    glyph.color = f.IsColor();
    auto& pixels = m_Atlas.Pixels();
    const int aw = m_Atlas.width();
    for (int y = 0; y < height; ++y)
    {
        // Bitmap rows run down, texture rows up.
        Color32* row = &pixels[size_t(ay + height - 1 - y) * aw + ax];
        if (glyph.color)
        {
            const uint8_t* src = &bitmap.pixels[size_t(y) * width * 4];
            for (int x = 0; x < width; ++x)
                row[x] = Color32{src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]};
        }
        else
        {
            const uint8_t* src = &bitmap.pixels[size_t(y) * width];
            for (int x = 0; x < width; ++x)
                row[x] = Color32{255, 255, 255, src[x]};
        }
    }
}

// Fills the atlas in shelves from left to right, each as high as its tallest glyph. Returns false
// only for a glyph that would not fit even an empty atlas of the largest size.
bool Font::Place(int width, int height, int& x, int& y)
{
    const int w = width + PADDING, h = height + PADDING;
    if (w > MAX_ATLAS_SIZE || h > MAX_ATLAS_SIZE)
        return false;
    for (;;)
    {
        if (m_ShelfX + w > m_Atlas.width())
        {
            m_ShelfY += m_ShelfHeight;
            m_ShelfX = 0;
            m_ShelfHeight = 0;
        }
        if (m_ShelfY + h <= m_Atlas.height() && w <= m_Atlas.width())
        {
            x = m_ShelfX;
            y = m_ShelfY;
            m_ShelfX += w;
            m_ShelfHeight = std::max(m_ShelfHeight, h);
            return true;
        }
        const int size = m_Atlas.width();
        if (size < MAX_ATLAS_SIZE)
        {
            // Twice the size, the old glyphs kept in place: their pixels stay, their uvs change.
            std::vector<Color32> old = std::move(m_Atlas.Pixels());
            m_Atlas.Reinitialize(size * 2, size * 2);
            m_Atlas.Fill(Color32{255, 255, 255, 0});
            auto& pixels = m_Atlas.Pixels();
            // Each row is copied on its own because the stride doubles: growing from 512 to 1024,
            // row 3 moves from offset 1536 to 3072. The shelf position stays valid, so packing
            // goes on where it stopped.
            for (int row = 0; row < size; ++row)
                std::copy_n(&old[size_t(row) * size], size, &pixels[size_t(row) * size * 2]);
            ++m_Generation;
            continue;
        }
        // Full at the largest size: start over; texts lay themselves out again.
        ForgetGlyphs();
        // The next pass finds an empty atlas, and the size check at the top ensures the glyph
        // fits, so the loop ends.
        m_Atlas.Fill(Color32{255, 255, 255, 0});
        m_ShelfX = m_ShelfY = m_ShelfHeight = 0;
        ++m_Generation;
    }
}

// Keeps up to 64 shaped results in m_SpareShapes and lets the rest go with the map.
void Font::ClearShapeCache()
{
    for (auto& [key, shaped] : m_Shaped)
        if (m_SpareShapes.size() < MAX_SPARE_SHAPES)
            m_SpareShapes.push_back(std::move(shaped));
    m_Shaped.clear();
    m_ShapedGlyphs = 0;
}

// Returns one bit per face that has the character, for the first 32 faces: faces 0 and 2 give 5.
// Unlike FirstFaceWith it counts bitmap faces too. Answers are remembered and not cleared with the
// glyphs, so they hold only while m_Faces stays the same.
uint32_t Font::FacesWith(char32_t codepoint) const
{
    if (m_Coverage.empty())
        m_Coverage.resize(COVERAGE_ENTRIES);
    CoverageEntry& e = m_Coverage[(codepoint * 2654435761u >> 20) & (COVERAGE_ENTRIES - 1)];
    if (e.codepoint != codepoint)
    {
        e.codepoint = codepoint;
        e.faces = 0;
        for (size_t i = 0; i < m_Faces.size() && i < 32; ++i)
            if (m_Faces[i]->GlyphFor(codepoint) != 0)
                e.faces |= 1u << i;
    }
    return e.faces;
}

// m_Recent points into m_Glyphs, so the two must be emptied together or a hit would return a
// dangling glyph.
void Font::ForgetGlyphs()
{
    m_Glyphs.clear();
    std::fill(m_Recent.begin(), m_Recent.end(), RecentGlyph{});
}

// Drops shaped texts as well as glyphs, which Place does not do when it starts the atlas over. The
// atlas keeps the size it has grown to.
void Font::ClearGlyphCache()
{
    ForgetGlyphs();
    ClearShapeCache();
    m_Atlas.Fill(Color32{255, 255, 255, 0});
    m_ShelfX = m_ShelfY = m_ShelfHeight = 0;
    ++m_Generation;
}

} // namespace engine

TESSARY_REFLECT(Font)
{
    using namespace engine::reflect;
    Register<engine::Font>("Font").Property("atlasGeneration", &engine::Font::AtlasGeneration);
}
