/*
 * Loads TrueType fonts, maps codepoints to glyphs and packs the rasterized glyphs into one atlas
 * texture per font. CheckFace vets a face's tables once, at load; CheckGlyph vets an outline
 * before it is first drawn. GetGlyph drives the rest: Map picks a face and glyph index, Rasterize
 * draws the coverage, Place finds room in the atlas, and the result is cached by face, index and
 * pixel size. When the atlas grows or is cleared, m_Generation goes up and texture coordinates
 * worked out earlier are stale.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The rasterizer stays private to this file, so another translation unit may use its own copy.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine
{

// The bytes of a font file: a content font's own copy, or a system font mapped read-only, so the
// 5 MB fallback font is neither read nor copied whole: only the pages glyphs come from are touched.
class FontBytes
{
public:
    FontBytes() = default;
    // A copy would point into the other object's vector or unmap the same pages twice.
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    ~FontBytes()
    {
        if (m_Mapped)
            ::munmap(const_cast<uint8_t*>(m_Data), m_Size);
    }

    // Call either Own or Map, and once per object: m_Mapped decides whether the destructor unmaps
    // m_Data.
    void Own(std::vector<uint8_t> bytes)
    {
        m_Owned = std::move(bytes);
        m_Data = m_Owned.data();
        m_Size = m_Owned.size();
    }
    bool Map(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st
        {
        };
        void* at = MAP_FAILED;
        // An empty file is refused here because mmap fails on length 0. A mapping outlives its
        // descriptor, so the file can be closed in either case.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            at = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (at == MAP_FAILED)
            return false;
        m_Data = static_cast<const uint8_t*>(at);
        m_Size = static_cast<size_t>(st.st_size);
        m_Mapped = true;
        return true;
    }
    const uint8_t* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    uint8_t operator[](size_t at) const { return m_Data[at]; }

private:
    std::vector<uint8_t> m_Owned;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    bool m_Mapped = false;
};

// One source of glyphs: a checked TrueType face, or the built-in bitmap glyphs.
struct FontFace
{
    FontBytes bytes;
    stbtt_fontinfo info{};
    bool bitmap = false;
    int numGlyphs = 0;
    // Where the checked tables sit (offsets into `bytes`).
    uint32_t glyf = 0, glyfLength = 0, loca = 0;
    bool longLoca = false;
    // kern is the offset of the first pair, past the headers; kernPairs 0 means no usable kerning.
    uint32_t kern = 0, kernPairs = 0;
    // Per glyph: 0 unchecked, 1 safe to read, 2 refused (drawn as empty).
    mutable std::vector<uint8_t> checked;
};

namespace
{

constexpr int START_ATLAS_SIZE = 512;
constexpr int PADDING = 1;

uint16_t U16(const FontBytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
uint32_t U32(const FontBytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// stb_truetype trusts the file: it follows offsets without looking at the length. Content fonts are
// outside input, so everything it will read is checked against the file first; glyph outlines are
// checked one by one on first use (CheckGlyph).
bool CheckFace(FontFace& face, std::string& error)
{
    // Each step proves that the bytes the next one reads are there, so the order matters. On
    // false, error says why and the face must not be used.
    const auto& b = face.bytes;
    const size_t size = b.size();
    if (size < 12)
        return error = "too short to be a font file", false;
    const uint32_t tag = U32(b, 0);
    uint32_t offset = 0;
    if (tag == 0x74746366) // "ttcf": a collection, of which we read the first face
    {
        if (size < 16 || U32(b, 8) == 0)
            return error = "font collection without faces", false;
        // Table offsets in a collection count from the start of the file, not from the face, so
        // only the directory moves.
        offset = U32(b, 12);
    }
    else if (tag == 0x4F54544F) // "OTTO"
        return error = "fonts with PostScript outlines are not supported (TrueType outlines only)", false;
    else if (tag != 0x00010000 && tag != 0x74727565) // 1.0 or "true"
        return error = "not a TrueType font", false;
    // Widened to size_t first, since a 32-bit sum could wrap round to a small number and pass.
    if (size_t(offset) + 12 > size)
        return error = "the table directory lies outside the file", false;
    const uint16_t numTables = U16(b, offset + 4);
    if (size_t(offset) + 12 + size_t(numTables) * 16 > size)
        return error = "the table directory lies outside the file", false;
    struct Table
    {
        uint32_t offset = 0, length = 0;
        bool found = false;
    };
    Table head, hhea, hmtx, maxp, cmap, loca, glyf, kern;
    for (uint16_t i = 0; i < numTables; ++i)
    {
        size_t rec = offset + 12 + size_t(i) * 16;
        Table t{U32(b, rec + 8), U32(b, rec + 12), true};
        if (size_t(t.offset) + t.length > size)
            return error = "a table lies outside the file", false;
        switch (U32(b, rec))
        {
        case 0x68656164:
            head = t;
            break;
        case 0x68686561:
            hhea = t;
            break;
        case 0x686D7478:
            hmtx = t;
            break;
        case 0x6D617870:
            maxp = t;
            break;
        case 0x636D6170:
            cmap = t;
            break;
        case 0x6C6F6361:
            loca = t;
            break;
        case 0x676C7966:
            glyf = t;
            break;
        case 0x6B65726E:
            kern = t;
            break;
        case 0x43464620:
            return error = "fonts with PostScript outlines are not supported", false;
        default:
            break;
        }
    }
    if (!head.found || !hhea.found || !hmtx.found || !maxp.found || !cmap.found || !loca.found || !glyf.found)
        return error = "a required table (head, hhea, hmtx, maxp, cmap, loca, glyf) is missing", false;
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4)
        return error = "a table is too short", false;
    face.numGlyphs = U16(b, maxp.offset + 4);
    face.longLoca = U16(b, head.offset + 50) != 0;
    const size_t locaEntry = face.longLoca ? 4 : 2;
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // in the short form need 202 bytes.
    if (face.numGlyphs == 0 || size_t(loca.length) < (size_t(face.numGlyphs) + 1) * locaEntry)
        return error = "the glyph index is too short", false;
    uint32_t previous = 0;
    for (int g = 0; g <= face.numGlyphs; ++g)
    {
        // The short form stores half the offset: a stored 25 means byte 50. Offsets that do not
        // fall and stay within glyf let GlyphRange subtract without wrapping.
        uint32_t at = face.longLoca ? U32(b, loca.offset + g * 4) : uint32_t(U16(b, loca.offset + g * 2)) * 2;
        if (at < previous || at > glyf.length)
            return error = "the glyph index points outside the outlines", false;
        previous = at;
    }
    const uint16_t metrics = U16(b, hhea.offset + 34);
    // The first glyphs have four bytes each, advance and bearing; the rest share the last advance
    // and store two. With 5 glyphs and 3 metrics that is 12 + 4 = 16 bytes.
    if (metrics == 0 || metrics > face.numGlyphs ||
        size_t(hmtx.length) < size_t(metrics) * 4 + size_t(face.numGlyphs - metrics) * 2)
        return error = "the horizontal metrics are too short", false;

    // The character map: the subtable stb_truetype will pick, read the way it reads it.
    const uint16_t subtables = U16(b, cmap.offset + 2);
    if (size_t(cmap.length) < 4 + size_t(subtables) * 8)
        return error = "the character map is too short", false;
    face.glyf = glyf.offset;
    face.glyfLength = glyf.length;
    face.loca = loca.offset;
    // Runs after the table checks because it reads those tables. index_map is the position of the
    // chosen subtable from the start of the data; 0 means none was picked.
    if (!stbtt_InitFont(&face.info, face.bytes.data(), static_cast<int>(offset)) || face.info.index_map == 0)
        return error = "no Unicode character map", false;
    const size_t map = static_cast<size_t>(face.info.index_map);
    if (map < cmap.offset || map + 4 > size_t(cmap.offset) + cmap.length)
        return error = "the character map lies outside its table", false;
    const uint16_t format = U16(b, map);
    const size_t cmapEnd = size_t(cmap.offset) + cmap.length;
    if (format == 0)
    {
        if (map + 6 + 256 > cmapEnd)
            return error = "the character map is too short", false;
    }
    else if (format == 6)
    {
        if (map + 10 > cmapEnd || map + 10 + size_t(U16(b, map + 8)) * 2 > cmapEnd)
            return error = "the character map is too short", false;
    }
    else if (format == 4)
    {
        if (map + 14 > cmapEnd)
            return error = "the character map is too short", false;
        const size_t segments = U16(b, map + 6) / 2;
        // 14 header bytes, 2 of padding and four arrays of 2 bytes per segment: 5 segments need 56
        // bytes.
        if (segments == 0 || map + 16 + segments * 8 > cmapEnd)
            return error = "the character map is too short", false;
        // The binary search steps by these fields, so they must be the ones the size implies.
        size_t power = 1, log = 0;
        // Finds the largest power of two not above the segment count. For 5 segments power is 4
        // and log 2, so the file must say 8, 2 and 2.
        while (power * 2 <= segments)
            power *= 2, ++log;
        if (U16(b, map + 8) != power * 2 || U16(b, map + 10) != log ||
            U16(b, map + 12) != segments * 2 - power * 2)
            return error = "the character map's search fields disagree with its size", false;
        const size_t ends = map + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                     ranges = deltas + segments * 2;
        for (size_t s = 0; s < segments; ++s)
        {
            const uint16_t end = U16(b, ends + s * 2), start = U16(b, starts + s * 2);
            const uint16_t range = U16(b, ranges + s * 2);
            // A range of 0 takes the glyph from the delta alone and reads no further bytes.
            if (range == 0 || start > end)
                continue;
            // The glyph ids of this segment are read from range + 2 * (c - start) past its own slot.
            size_t last = ranges + s * 2 + range + size_t(end - start) * 2;
            if (last + 2 > size)
                return error = "the character map points outside the file", false;
        }
    }
    else if (format == 12 || format == 13)
    {
        if (map + 16 > cmapEnd || map + 16 + size_t(U32(b, map + 12)) * 12 > cmapEnd)
            return error = "the character map is too short", false;
    }
    else
        return error = "unsupported character map format " + std::to_string(format), false;

    // Kerning: only the plain kern table, whose pair list is checked here; its pairs are looked up
    // by our own reader, not stb_truetype's.
    if (kern.found && kern.length >= 18 && U16(b, kern.offset + 2) >= 1 && U16(b, kern.offset + 8) == 1)
    {
        const uint32_t pairs = U16(b, kern.offset + 10);
        // Kerning is optional: a list that does not fit leaves kernPairs at 0 and the face still
        // loads.
        if (18 + size_t(pairs) * 6 <= kern.length)
        {
            face.kern = kern.offset + 18;
            face.kernPairs = pairs;
        }
    }
    face.checked.assign(static_cast<size_t>(face.numGlyphs), 0);
    return true;
}

bool GlyphRange(const FontFace& face, uint32_t glyph, uint32_t& start, uint32_t& length)
{
    // Needs glyph < numGlyphs, since it also reads the next entry to find the end. Two equal
    // entries give length 0, a glyph without an outline.
    const auto& b = face.bytes;
    uint32_t a, e;
    if (face.longLoca)
    {
        a = U32(b, face.loca + glyph * 4);
        e = U32(b, face.loca + glyph * 4 + 4);
    }
    else
    {
        a = uint32_t(U16(b, face.loca + glyph * 2)) * 2;
        e = uint32_t(U16(b, face.loca + glyph * 2 + 2)) * 2;
    }
    start = face.glyf + a;
    length = e - a;
    return true;
}

// Walks an outline the way the rasterizer will, inside the glyph's own bytes; composites may nest
// a few levels (a cycle would recurse for ever).
bool CheckGlyph(const FontFace& face, uint32_t glyph, int depth)
{
    // depth counts nested composites. At 9 the call fails, and each caller up the chain then marks
    // its own glyph as refused, so a cycle comes to an end.
    if (glyph >= uint32_t(face.numGlyphs) || depth > 8)
        return false;
    // The marks live on the face, so a glyph used by several composites or fonts need not be
    // walked again.
    if (face.checked[glyph])
        return face.checked[glyph] == 1;
    const auto& b = face.bytes;
    uint32_t start, length;
    GlyphRange(face, glyph, start, length);
    bool ok = true;
    // No bytes means no outline, as for a space; anything else needs the 10-byte header of contour
    // count and box.
    if (length == 0)
        ok = true;
    else if (length < 10)
        ok = false;
    else
    {
        const int16_t contours = static_cast<int16_t>(U16(b, start));
        const size_t end = size_t(start) + length;
        if (contours > 0)
        {
            size_t p = size_t(start) + 10;
            if (p + size_t(contours) * 2 + 2 > end)
                ok = false;
            else
            {
                int previousEnd = -1;
                for (int c = 0; c < contours && ok; ++c)
                {
                    int e = U16(b, p + size_t(c) * 2);
                    // The end points of the contours must rise, because the last one plus 1 is
                    // taken as the number of points.
                    ok = e > previousEnd;
                    previousEnd = e;
                }
                const size_t points = size_t(previousEnd) + 1;
                p += size_t(contours) * 2;
                // Skips the hinting instructions and their 2-byte length. That length may lead
                // past the glyph, which the p >= end test in the loop below catches.
                p += 2 + U16(b, p);
                size_t xBytes = 0, yBytes = 0;
                for (size_t n = 0; ok && n < points;)
                {
                    if (p >= end)
                    {
                        ok = false;
                        break;
                    }
                    uint8_t flags = b[p++];
                    size_t repeat = 1;
                    if (flags & 8)
                    {
                        if (p >= end)
                        {
                            ok = false;
                            break;
                        }
                        repeat += b[p++];
                    }
                    repeat = std::min(repeat, points - n);
                    // A short coordinate takes 1 byte, a repeated one none and a full one 2. Flags
                    // 10 with a repeat byte of 3 cover 4 points: 4 bytes of x and 8 of y.
                    xBytes += repeat * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
                    yBytes += repeat * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
                    n += repeat;
                }
                ok = ok && p + xBytes + yBytes <= end;
            }
        }
        else if (contours < 0)
        {
            size_t p = size_t(start) + 10;
            for (bool more = true; more && ok;)
            {
                if (p + 4 > end)
                {
                    ok = false;
                    break;
                }
                const uint16_t flags = U16(b, p);
                const uint16_t part = U16(b, p + 2);
                // After the flags and the part index come two offsets, as words or bytes, then
                // one, two or four scale values of 2 bytes, or none.
                p += 4 + ((flags & 1) ? 4 : 2);
                p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
                ok = p <= end && CheckGlyph(face, part, depth + 1);
                more = (flags & 32) != 0;
            }
        }
    }
    face.checked[glyph] = ok ? 1 : 2;
    return ok;
}

std::shared_ptr<FontFace> BitmapFace()
{
    // numGlyphs and the table offsets stay 0 and info is not set up, so code must test bitmap
    // before it uses them.
    auto face = std::make_shared<FontFace>();
    face->bitmap = true;
    return face;
}

uint64_t GlyphKey(uint16_t face, uint32_t index, int size)
{
    // Face in the top 16 bits, index in the middle 32, size in the low 16: face 1, index 5 and
    // size 16 give 0x0001000000050010.
    return uint64_t(face) << 48 | uint64_t(index) << 16 | uint64_t(uint16_t(size));
}

} // namespace

Font::Font() : m_Atlas(START_ATLAS_SIZE, START_ATLAS_SIZE, "FontAtlas")
{
    // White with no alpha: Rasterize writes alpha only, so the colour has to be in place
    // beforehand.
    m_Atlas.Fill(Color32{255, 255, 255, 0});
    m_Atlas.wrapMode = TextureWrapMode::Clamp;
    m_Atlas.filterMode = FilterMode::Point;
}

Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string name, std::string& error)
{
    auto face = std::make_shared<FontFace>();
    face->bytes.Own(std::move(bytes));
    if (!CheckFace(*face, error))
        return nullptr;
    // stbtt_InitFont keeps a pointer into the bytes; the face owns them and never moves them again.
    auto font = std::make_unique<Font>();
    font->SetName(std::move(name));
    font->m_Faces.push_back(std::move(face));
    // The default font's faces follow as fallbacks for characters this font lacks. They are
    // shared, not copied, and so are their check marks. The bitmap face stays out; Map would skip
    // it behind another face anyway.
    if (Font* fallback = Default(); fallback && fallback != font.get())
        for (const auto& f : fallback->m_Faces)
            if (!f->bitmap)
                font->m_Faces.push_back(f);
    return font;
}

const std::vector<std::string>& Font::DefaultFontFiles()
{
    // The order is the priority: Map takes the first face that has the character, and Metrics
    // reads the first face only.
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    };
    return files;
}

Font* Font::Default()
{
    // Made once and kept for the process: texts of every world share its atlas.
    static Font* font = []
    {
        auto* f = new Font();
        f->SetName("Default");
        for (const std::string& path : DefaultFontFiles())
        {
            auto face = std::make_shared<FontFace>();
            std::string error;
            if (!face->bytes.Map(path))
            {
                Log::Warning("Font: cannot read the system font {}", path);
                continue;
            }
            if (!CheckFace(*face, error))
            {
                Log::Warning("Font: {}: {}", path, error);
                continue;
            }
            f->m_Faces.push_back(std::move(face));
        }
        if (f->m_Faces.empty())
            Log::Error("Font: no system font could be read; texts use the built-in bitmap glyphs");
        // Added last in any case, so the font has at least one face even when no file could be
        // read.
        f->m_Faces.push_back(BitmapFace());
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
    return *m_Faces[face];
}

Font::Mapping Font::Map(char32_t codepoint) const
{
    // Misses are remembered too. Entries stay good because FromBytes and Default add faces only
    // while they build a font.
    if (auto it = m_Mappings.find(codepoint); it != m_Mappings.end())
        return it->second;
    // What remains when no face has the character: glyph 0 of the first face, which TrueType keeps
    // for the missing-glyph shape.
    Mapping found{0, 0};
    bool have = false;
    for (size_t i = 0; i < m_Faces.size() && !have; ++i)
    {
        const FontFace& f = *m_Faces[i];
        if (f.bitmap)
        {
            // The bitmap glyphs serve only a font that has nothing else; there every codepoint maps
            // (those without a shape to the box).
            if (i == 0)
            {
                found = {0, codepoint < 128 ? uint32_t(codepoint) : uint32_t('?')};
                have = true;
            }
            continue;
        }
        int g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(codepoint));
        // 0 means not found. The upper bound matters because a character map may name ids past the
        // last glyph, and the metric and outline lookups would then read outside their tables.
        if (g > 0 && g < f.numGlyphs)
        {
            found = {uint16_t(i), uint32_t(g)};
            have = true;
        }
    }
    m_Mappings.emplace(codepoint, found);
    return found;
}

bool Font::HasGlyph(char32_t codepoint) const
{
    Mapping m = Map(codepoint);
    return m.index != 0 || FaceAt(m.face).bitmap;
}

Font::LineMetrics Font::Metrics(int pixelSize) const
{
    LineMetrics out;
    const float size = static_cast<float>(std::clamp(pixelSize, 0, MAX_PIXEL_SIZE));
    const FontFace& f = *m_Faces.front();
    if (f.bitmap)
    {
        out.ascent = size * 0.8f;
        out.descent = size * 0.2f;
        out.lineHeight = size;
        return out;
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    // Converts font units to pixels: with 2048 units per em, size 16 gives 0.0078125, so 1024
    // units are 8 pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, size);
    out.ascent = static_cast<float>(ascent) * scale;
    // The file counts descent as negative below the baseline; here it turns positive. Ascent 1900,
    // descent -500 and gap 0 make a line of 2400 units.
    out.descent = -static_cast<float>(descent) * scale;
    out.lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    return out;
}

// The reference lasts only until the cache is cleared, which a later call may do, so copy what
// must outlive the next GetGlyph.
const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    const Mapping m = Map(codepoint);
    const uint64_t key = GlyphKey(m.face, m.index, pixelSize);
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end())
        return it->second;
    Glyph glyph;
    glyph.face = m.face;
    glyph.index = m.index;
    Rasterize(glyph, pixelSize);
    // Inserted after Rasterize, since Place may empty the cache on the way. Glyphs that could not
    // be drawn are stored as well, so a damaged one is not tried and logged again on each use.
    return m_Glyphs.emplace(GlyphKey(glyph.face, glyph.index, pixelSize), glyph).first->second;
}

void Font::Rasterize(Glyph& glyph, int pixelSize)
{
    const FontFace& f = FaceAt(glyph.face);
    const float size = static_cast<float>(pixelSize);
    std::vector<uint8_t> coverage;
    int width = 0, height = 0;
    if (f.bitmap)
    {
        // The 6 x 8 cell (glyph, spacing column and row) scaled to 0.6 x 1 of the size.
        glyph.advance = std::round(size * 0.6f);
        // At size 20 the cell is 12 x 20: each font column covers 2 pixels, and the bottom edge
        // lies 4 below the baseline.
        width = std::max(1, static_cast<int>(glyph.advance));
        height = pixelSize;
        glyph.x0 = 0;
        glyph.y0 = -static_cast<int>(std::round(size * 0.2f));
        coverage.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                coverage[size_t(y) * width + x] =
                    BitmapFont::Pixel(static_cast<unsigned char>(glyph.index), x * 6 / width, y * 8 / height)
                        ? 255
                        : 0;
    }
    else
    {
        const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, size);
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&f.info, static_cast<int>(glyph.index), &advance, &bearing);
        // Set before the outline is checked, so a damaged glyph still takes up its width in a
        // line.
        glyph.advance = static_cast<float>(advance) * scale;
        if (!CheckGlyph(f, glyph.index, 0))
        {
            Log::Warning("Font: glyph {} of {} is damaged; it is drawn empty", glyph.index, GetName());
            return;
        }
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&f.info, static_cast<int>(glyph.index), scale, scale, &x0, &y0, &x1, &y1);
        width = x1 - x0;
        height = y1 - y0;
        if (width <= 0 || height <= 0 || width > 4 * MAX_PIXEL_SIZE || height > 4 * MAX_PIXEL_SIZE)
            return; // a space, or a box no sane glyph has
        glyph.x0 = x0;
        glyph.y0 = -y1; // stb_truetype counts y down from the baseline
        coverage.resize(size_t(width) * height);
        stbtt_MakeGlyphBitmap(&f.info, coverage.data(), width, height, width, scale, scale,
                              static_cast<int>(glyph.index));
    }
    int ax, ay;
    if (!Place(width, height, ax, ay))
        return;
    glyph.width = width;
    glyph.height = height;
    glyph.atlasX = ax;
    glyph.atlasY = ay;
    // Fetched after Place, which may replace the pixels and change the width.
    auto& pixels = m_Atlas.Pixels();
    const int aw = m_Atlas.width();
    for (int y = 0; y < height; ++y)
    {
        // Bitmap rows run down, texture rows up.
        Color32* row = &pixels[size_t(ay + height - 1 - y) * aw + ax];
        const uint8_t* src = &coverage[size_t(y) * width];
        for (int x = 0; x < width; ++x)
            row[x].a = src[x];
    }
}

bool Font::Place(int width, int height, int& x, int& y)
{
    // Fills shelves from left to right and upwards; a shelf is as high as its tallest glyph. The
    // padding leaves a clear pixel to the right and above, so neighbours do not touch.
    const int w = width + PADDING, h = height + PADDING;
    // Without this test such a glyph would fit at no size and the loop would not end.
    if (w > MAX_ATLAS_SIZE || h > MAX_ATLAS_SIZE)
        return false;
    for (;;)
    {
        // A glyph 10 wide needs 11 columns: at m_ShelfX 505 of 512 it opens a new shelf at
        // m_ShelfY + m_ShelfHeight.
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
            // Rows move from a stride of size to size * 2: row 3 of a 512 atlas goes from index
            // 1536 to 3072. Glyph positions and the open shelf stay valid, and the loop tries
            // again with more room.
            for (int row = 0; row < size; ++row)
                std::copy_n(&old[size_t(row) * size], size, &pixels[size_t(row) * size * 2]);
            ++m_Generation;
            continue;
        }
        // Full at the largest size: start over; texts lay themselves out again.
        ClearGlyphCache();
    }
}

void Font::ClearGlyphCache()
{
    // m_Mappings is kept, as it depends on the faces alone, and the atlas keeps its size.
    // References handed out by GetGlyph are dead after this.
    m_Glyphs.clear();
    m_Atlas.Fill(Color32{255, 255, 255, 0});
    m_ShelfX = m_ShelfY = m_ShelfHeight = 0;
    ++m_Generation;
}

float Font::Kerning(const Glyph& left, const Glyph& right, int pixelSize) const
{
    if (left.face != right.face)
        return 0.0f;
    const FontFace& f = FaceAt(left.face);
    if (f.bitmap || f.kernPairs == 0)
        return 0.0f;
    // Same layout as a stored pair, left index above right: 36 and 57 give 2359353. The search
    // needs the file's pairs in rising order; an unsorted list can miss a pair but does not lead
    // outside the list.
    const uint32_t wanted = left.index << 16 | right.index;
    uint32_t lo = 0, hi = f.kernPairs;
    while (lo < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t pair = U32(f.bytes, f.kern + size_t(mid) * 6);
        if (pair == wanted)
        {
            const auto value = static_cast<int16_t>(U16(f.bytes, f.kern + size_t(mid) * 6 + 4));
            return static_cast<float>(value) *
                   stbtt_ScaleForMappingEmToPixels(
                       &f.info, static_cast<float>(std::clamp(pixelSize, 1, MAX_PIXEL_SIZE)));
        }
        if (pair < wanted)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0.0f;
}

} // namespace engine

TESSARY_REFLECT(Font)
{
    using namespace engine::reflect;
    // Loading and glyph lookup are not registered here, only this one property.
    Register<engine::Font>("Font").Property("atlasGeneration", &engine::Font::AtlasGeneration);
}
