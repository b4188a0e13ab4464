/*
 * Turns font files into glyph indices, advances and pixels, FreeType reading and rasterizing and
 * HarfBuzz giving the advances. FromBytes and FromFile open a FreeType face and hand it to Open,
 * which rejects unusable fonts, settles the metrics and creates the HarfBuzz font. BuiltIn skips
 * all that and leaves m_Face null, which GlyphFor, Advance and Render take as the sign to use the
 * bitmap glyphs. Render works through the face's single glyph slot and current size, both changed
 * by a const call, so two renders of one face must not overlap.
 */
#include "engine/text/FontFace.h"

#include "engine/render/BitmapFont.h"

#include "engine/text/TextLibraries.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// One FreeType instance for the process; faces of every world use it and none outlives it (it is
// never torn down, so a face freed at exit still finds it).
FT_Library Library()
{
    // Runs once, on the first call. A failed start is kept as null, so later loads report the
    // error without trying again.
    static FT_Library library = []
    {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

constexpr int MAX_BOX = 2048; // no sane glyph at the largest size is wider or taller

} // namespace

// The HarfBuzz font goes first because it holds a reference to the FreeType face through its
// hb_face. m_Bytes is destroyed after this body, so FreeType's memory stays valid to the end.
FontFace::~FontFace()
{
    if (m_Shaper)
        hb_font_destroy(m_Shaper);
    if (m_Face)
        FT_Done_Face(m_Face);
}

std::shared_ptr<FontFace> FontFace::FromBytes(std::vector<uint8_t> bytes, std::string& error)
{
    std::shared_ptr<FontFace> face(new FontFace());
    // FT_New_Memory_Face does not copy its input, so the bytes must sit in the face before opening
    // and stay unchanged as long as m_Face lives.
    face->m_Bytes = std::move(bytes);
    if (!LoadTextLibraries(error))
        return nullptr;
    FT_Library lib = Library();
    if (!lib)
        return error = "the font rasterizer did not start", nullptr;
    if (face->m_Bytes.empty())
        return error = "the font file is empty", nullptr;
    if (FT_New_Memory_Face(lib, face->m_Bytes.data(), static_cast<FT_Long>(face->m_Bytes.size()), 0,
                           &face->m_Face) != 0)
    {
        // The destructor frees any m_Face that is not null, so a failed open must leave it null.
        face->m_Face = nullptr;
        return error = "not a font file that can be read", nullptr;
    }
    // When Open refuses the font, dropping the shared pointer runs the destructor, which releases
    // the FreeType face.
    if (!face->Open(error))
        return nullptr;
    return face;
}

std::shared_ptr<FontFace> FontFace::FromFile(const std::string& path, std::string& error)
{
    std::shared_ptr<FontFace> face(new FontFace());
    face->m_Path = path;
    if (!LoadTextLibraries(error))
        return nullptr;
    FT_Library lib = Library();
    if (!lib)
        return error = "the font rasterizer did not start", nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face->m_Face) != 0)
    {
        face->m_Face = nullptr;
        return error = "cannot read the font file", nullptr;
    }
    if (!face->Open(error))
        return nullptr;
    return face;
}

std::shared_ptr<FontFace> FontFace::BuiltIn()
{
    std::shared_ptr<FontFace> face(new FontFace());
    // Glyph indices are the ASCII codes themselves, 0 to 127; the metrics stay at the header's
    // defaults of 1000 units per em.
    face->m_GlyphCount = 128;
    return face;
}

// Expects m_Face to be open already. Once the hb_face exists, every way out has to destroy it, and
// m_Shaper is set only after all checks have passed.
bool FontFace::Open(std::string& error)
{
    FT_Face f = m_Face;
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0)
        return error = "the font has no Unicode character map", false;
    // Outlines win: a scalable font that also has colour glyphs counts as an outline font, and
    // Render then gives plain coverage for it.
    m_Color = FT_HAS_COLOR(f) && !FT_IS_SCALABLE(f) && f->num_fixed_sizes > 0;
    if (!FT_IS_SCALABLE(f) && !m_Color)
        return error = "the font has neither outlines nor colour glyphs", false;
    // HarfBuzz reads the tables through FreeType's own directory, so both always see the same
    // table even where a damaged file lists one twice.
    hb_face_t* hb = hb_ft_face_create_referenced(f);
    // Every size is worked out from the em; a font whose em is 0 (or absurd) has no sizes at all.
    // FreeType knows the em of outline fonts only; a colour bitmap font's is in its head table.
    const int em = FT_IS_SCALABLE(f) ? int(f->units_per_EM) : int(hb_face_get_upem(hb));
    if (em < 16 || em > 16384)
    {
        hb_face_destroy(hb);
        return error = "the font's units per em (" + std::to_string(em) + ") lie outside 16..16384", false;
    }
    if (f->num_glyphs <= 0)
    {
        hb_face_destroy(hb);
        return error = "the font has no glyphs", false;
    }
    m_UnitsPerEm = em;
    m_GlyphCount = static_cast<int>(f->num_glyphs);
    m_Ascent = f->ascender;
    // FreeType gives the descender as a negative number below the baseline: -200 is stored as 200.
    m_Descent = -f->descender;
    m_LineHeight = f->height;
    // Implausible metrics are replaced by 0.8 and 0.2 of the em: with 2048 units, 1638 above the
    // baseline and 409 below.
    if (m_Ascent <= 0 || m_Descent < 0 || m_Ascent + m_Descent > 4 * m_UnitsPerEm)
        m_Ascent = m_UnitsPerEm * 8 / 10, m_Descent = m_UnitsPerEm / 5;
    // Lines never sit closer than ascent plus descent. The check above keeps that sum within 4 em,
    // as std::clamp needs its lower bound not to exceed the upper.
    m_LineHeight = std::clamp(m_LineHeight, m_Ascent + m_Descent, 4 * m_UnitsPerEm);
    hb_face_set_upem(hb, static_cast<unsigned>(m_UnitsPerEm));
    m_Shaper = hb_font_create(hb);
    // The HarfBuzz font keeps its own reference to the hb_face, so ours can go.
    hb_face_destroy(hb);
    // With the scale equal to the em, HarfBuzz's positions come out directly in font units.
    hb_font_set_scale(m_Shaper, m_UnitsPerEm, m_UnitsPerEm);
    return true;
}

// Index 0 is the font's missing-glyph box; an index beyond the glyph count becomes 0 too, so
// Render's range check accepts whatever this returns. The built-in face shows '?' for anything
// outside ASCII.
uint32_t FontFace::GlyphFor(char32_t codepoint) const
{
    if (!m_Face)
        return codepoint < 128 ? uint32_t(codepoint) : uint32_t('?');
    const FT_UInt g = FT_Get_Char_Index(m_Face, codepoint);
    return g < uint32_t(m_GlyphCount) ? g : 0;
}

// In font units. The built-in face's 600 of 1000 matches the 0.6 wide cell that Render draws.
int FontFace::Advance(uint32_t glyph) const
{
    if (!m_Shaper)
        return m_UnitsPerEm * 6 / 10;
    return hb_font_get_glyph_h_advance(m_Shaper, glyph);
}

bool FontFace::Render(uint32_t glyph, int pixelSize, GlyphBitmap& out) const
{
    // Reset first, so each early return below leaves an empty box.
    out = GlyphBitmap{};
    out.pixels.clear();
    if (!m_Face)
    {
        // The 6 x 8 cell (glyph, spacing column and row) scaled to 0.6 x 1 of the size.
        const float size = static_cast<float>(pixelSize);
        // At size 20 the cell is 12 wide and 20 high, with its bottom edge 4 pixels below the
        // baseline.
        const int width = std::max(1, static_cast<int>(std::round(size * 0.6f)));
        const int height = pixelSize;
        out.x0 = 0;
        out.y0 = -static_cast<int>(std::round(size * 0.2f));
        out.width = width;
        out.height = height;
        out.pixels.resize(size_t(width) * height);
        // Each pixel takes the nearest cell point: at width 12, x of 10 and 11 both read column 5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.pixels[size_t(y) * width + x] =
                    BitmapFont::Pixel(static_cast<unsigned char>(glyph), x * 6 / width, y * 8 / height) ? 255
                                                                                                        : 0;
        return true;
    }
    if (glyph >= uint32_t(m_GlyphCount))
        return false;
    if (m_Color)
    {
        // The strike nearest above the size (or the largest), scaled down by averaging.
        int strike = 0;
        // With strikes of 20, 40 and 109, size 30 picks 40 and size 200 picks 109. The sizes are
        // 26.6 fixed point, hence the shift by 6.
        for (int i = 0; i < m_Face->num_fixed_sizes; ++i)
        {
            const int ppem = static_cast<int>(m_Face->available_sizes[i].y_ppem >> 6);
            const int best = static_cast<int>(m_Face->available_sizes[strike].y_ppem >> 6);
            if ((best < pixelSize && ppem > best) || (ppem >= pixelSize && ppem < best))
                strike = i;
        }
        // Strikes are remembered as -1 - strike, so strike 0 is -1 and differs from the initial 0,
        // which means no size was set.
        if (m_SizeSet != -1 - strike)
        {
            if (FT_Select_Size(m_Face, strike) != 0)
                return false;
            m_SizeSet = -1 - strike;
        }
        if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_COLOR) != 0)
            return false;
        const FT_Bitmap& b = m_Face->glyph->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_BGRA)
            return false;
        const int ppem = std::max(1, static_cast<int>(m_Face->available_sizes[strike].y_ppem >> 6));
        // Capped at 1: a strike smaller than the size asked for is drawn as it is, not enlarged.
        const double scale = std::min(1.0, double(pixelSize) / ppem);
        const int sw = static_cast<int>(b.width), sh = static_cast<int>(b.rows);
        if (sw <= 0 || sh <= 0)
            return true;
        if (sw > MAX_BOX || sh > MAX_BOX)
            return true;
        const int w = std::max(1, static_cast<int>(std::lround(sw * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(sh * scale)));
        out.width = w;
        out.height = h;
        out.x0 = static_cast<int>(std::lround(m_Face->glyph->bitmap_left * scale));
        // bitmap_top is the height of the top row above the baseline, so taking off the rows gives
        // the bottom edge: 100 - 128 is -28, or -14 at half scale.
        out.y0 = static_cast<int>(std::lround((m_Face->glyph->bitmap_top - sh) * scale));
        out.pixels.assign(size_t(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
        {
            // The source spans meet without gap or overlap: 5 rows into 2 give rows 0 to 1 and 2
            // to 4.
            const int sy0 = y * sh / h, sy1 = std::max(sy0 + 1, (y + 1) * sh / h);
            for (int x = 0; x < w; ++x)
            {
                const int sx0 = x * sw / w, sx1 = std::max(sx0 + 1, (x + 1) * sw / w);
                // Averaged premultiplied, stored straight: FreeType's colour pixels are premultiplied BGRA.
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int sy = sy0; sy < sy1; ++sy)
                {
                    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(sy) * b.pitch;
                    for (int sx = sx0; sx < sx1; ++sx)
                        for (int c = 0; c < 4; ++c)
                            sum[c] += row[sx * 4 + c];
                }
                const uint32_t n = uint32_t((sy1 - sy0) * (sx1 - sx0));
                const uint32_t a = sum[3] / n;
                uint8_t* d = &out.pixels[(size_t(y) * w + x) * 4];
                if (a > 0)
                {
                    // Dividing by the alpha keeps edges from darkening. Two opaque pixels of red
                    // 200 and two clear ones give a sum of 400 and a mean alpha of 127, so red is
                    // 400 * 255 / 508 = 200. The mean is rounded down, so full red would reach 256
                    // without the cap.
                    d[0] = uint8_t(std::min<uint32_t>(255, sum[2] * 255 / (a * n)));
                    d[1] = uint8_t(std::min<uint32_t>(255, sum[1] * 255 / (a * n)));
                    d[2] = uint8_t(std::min<uint32_t>(255, sum[0] * 255 / (a * n)));
                }
                d[3] = uint8_t(a);
            }
        }
        return true;
    }
    if (m_SizeSet != pixelSize)
    {
        if (FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
            return false;
        m_SizeSet = pixelSize;
    }
    // Unhinted: the pen moves by HarfBuzz's unhinted advances, so the ink must not snap apart from it.
    if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = m_Face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // Tested before rendering, so that no huge bitmap is rasterized first; the metrics are 26.6
    // fixed point.
    if (std::abs(slot->metrics.width >> 6) > MAX_BOX || std::abs(slot->metrics.height >> 6) > MAX_BOX)
        return true; // a box no sane glyph has: drawn empty
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& b = slot->bitmap;
    if (b.width == 0 || b.rows == 0)
        return true;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width > unsigned(MAX_BOX) || b.rows > unsigned(MAX_BOX))
        return true;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.x0 = slot->bitmap_left;
    out.y0 = slot->bitmap_top - out.height;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
    {
        // A negative pitch means the rows are stored bottom up. Rows may also be padded beyond the
        // width, so they are copied one by one.
        const uint8_t* row = b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(y) * b.pitch
                                          : b.buffer + static_cast<ptrdiff_t>(out.height - 1 - y) * -b.pitch;
        std::copy_n(row, out.width, &out.pixels[size_t(y) * out.width]);
    }
    return true;
}

} // namespace engine
