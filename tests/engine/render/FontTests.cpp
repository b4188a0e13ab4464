/*
 * Tests the text path from bytes to placed quads: UTF-8 decoding, glyph lookup and rendering into
 * an atlas, loading of font files, and line layout. Some tests use the default font; others read a
 * system font file and damage copies of it to see that bad data is refused or drawn empty. Glyphs
 * are cached by size in an atlas that can grow, so the tests also watch the cache count and the
 * atlas generation.
 */
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace engine::testing
{
namespace
{

// Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty vector, not an
// exception.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An absolute path on the system, so these tests need the DejaVu fonts installed there.
const std::string LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<char32_t> Decode(const std::string& bytes)
{
    // An exact-size heap copy, so a read past the end is caught by the sanitizer build.
    auto copy = std::make_unique<char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    std::string_view text(copy.get(), bytes.size());
    std::vector<char32_t> out;
    for (size_t at = 0; at < text.size();)
    {
        // DecodeUtf8 moves at forward itself. Each call must consume at least one byte, or this
        // loop would not end, and must not step past the end of the text.
        size_t before = at;
        out.push_back(DecodeUtf8(text, at));
        EXPECT_GT(at, before);
        EXPECT_LE(at, text.size());
    }
    return out;
}

TEST(FontTest, Utf8DecodesValidTextAndReplacesEveryBadByte)
{
    // The replacement character. One is expected for each bad byte, not for each bad sequence: a
    // surrogate encoded in three bytes gives three of them.
    constexpr char32_t R = 0xFFFD;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    };
    // In the truncated case the lead byte and its continuation are replaced separately. In the
    // last case the bad lead must not swallow the letters after it; its literal is split because a
    // and b are hex digits and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes (CJK)", "\xE5\x8A\xA0\xE8\xBD\xBD", {0x52A0, 0x8F7D}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"truncated at the end", "a\xE4\xB8", {'a', R, R}},
        {"lone lead at the end", "\xC3", {R}},
        {"lone continuation", "a\x80z", {'a', R, 'z'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead bytes", "\xFF\xFE", {R, R}},
        {"lead followed by ascii",
         "\xE4"
         "ab",
         {R, 'a', 'b'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

TEST(FontTest, DefaultFontHasLatinAndChineseGlyphsWithScaledMetrics)
{
    Font* font = Font::Default();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasGlyph('H'));
    EXPECT_TRUE(font->HasGlyph(0x52A0)); // from the CJK face behind the Latin one
    EXPECT_TRUE(font->HasGlyph(0xFFFD));
    EXPECT_FALSE(font->HasGlyph(0x10FFFD)); // private use: no face has it

    // Metrics scale linearly with the size, so the ascent at 40 is twice that at 20.
    const Font::LineMetrics m20 = font->Metrics(20), m40 = font->Metrics(40);
    EXPECT_GT(m20.ascent, 15.0f);
    EXPECT_LT(m20.ascent, 20.0f);
    EXPECT_GT(m20.descent, 3.0f);
    EXPECT_GE(m20.lineHeight, m20.ascent + m20.descent);
    EXPECT_NEAR(m40.ascent, 2.0f * m20.ascent, 1e-3f);

    // A capital H of the Latin face at 40 pixels: about 0.73 em tall, sitting on the baseline, with
    // two full-height stems and an empty gap between them above the bar.
    const Font::Glyph h = font->GetGlyph('H', 40);
    EXPECT_NEAR(h.height, 29, 1);
    EXPECT_NEAR(h.y0, 0, 1);
    EXPECT_NEAR(h.advance, 30.1f, 0.5f);
    EXPECT_GT(h.width, 20);
    EXPECT_LT(h.width, h.advance);
    const Texture& atlas = font->Atlas();
    // Atlas rows count upwards from the bottom, so the row is flipped. With a height of 29,
    // yFromTop = 5 reads the row 23 above atlasY.
    auto coverage = [&](int x, int yFromTop)
    { return atlas.GetPixel32(h.atlasX + x, h.atlasY + h.height - 1 - yFromTop).a; };
    // Two pixels in from either side is inside a stem, half the width is in the gap between them,
    // and a fifth of the way down is above the bar.
    const int stem = 2, gap = h.width / 2, row = h.height / 5;
    EXPECT_EQ(coverage(stem, row), 255);
    EXPECT_EQ(coverage(h.width - 1 - stem, row), 255);
    EXPECT_EQ(coverage(gap, row), 0);
    EXPECT_EQ(coverage(gap, h.height / 2), 255); // the bar

    // Cached per size: the same glyph again costs no atlas space, another size does.
    const size_t cached = font->CachedGlyphCount();
    font->GetGlyph('H', 40);
    EXPECT_EQ(font->CachedGlyphCount(), cached);
    font->GetGlyph('H', 41);
    EXPECT_EQ(font->CachedGlyphCount(), cached + 1);
    // A space advances but draws nothing.
    const Font::Glyph space = font->GetGlyph(' ', 40);
    EXPECT_GT(space.advance, 5.0f);
    // Width 0 with a positive advance is how a glyph says that it has no ink.
    EXPECT_EQ(space.width, 0);
}

// Offsets of a table in a TrueType file, read the plain way (for damaging one on purpose).
bool FindTable(const std::vector<uint8_t>& b, const char* tag, uint32_t& offset, uint32_t& length)
{
    // TrueType numbers are big-endian, so the bytes are combined by hand whatever the machine's
    // own order.
    auto u16 = [&](size_t at) { return uint32_t(b[at] << 8 | b[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    // The table count is at byte 4 and the directory starts at byte 12 with 16 bytes per entry:
    // the tag first, the offset at +8 and the length at +12. The bytes must hold a complete
    // directory, since the reads aren't bounded.
    for (uint32_t i = 0, n = u16(4); i < n; ++i)
        if (std::memcmp(&b[12 + i * 16], tag, 4) == 0)
        {
            offset = u32(12 + i * 16 + 8);
            length = u32(12 + i * 16 + 12);
            return true;
        }
    return false;
}

TEST(FontTest, ContentFontBytesAreCheckedBeforeUse)
{
    const std::vector<uint8_t> good = ReadBytes(LATIN);
    ASSERT_GT(good.size(), 1000u);
    std::string error;
    auto font = Font::FromBytes(good, "Title", error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->GetName(), "Title");
    // The font's own faces lack Chinese; the default faces behind them supply it.
    EXPECT_TRUE(font->HasGlyph(0x52A0));

    // Applies one edit to a fresh copy, so a case differs from the good file in that single fault
    // and the cases can't affect each other.
    auto damaged = [&](auto edit)
    {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // OTTO is the signature of fonts with PostScript outlines. Byte 12 + 12 is the high byte of
    // the first table's length, which becomes at least 0x7F000000. Setting byte 4 to 0xFF claims
    // at least 65280 tables. The last edit changes an entry of loca, the table that says where
    // each glyph's outline starts in glyf.
    const Case cases[] = {
        {"empty", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
        {"PostScript outlines", damaged([](auto& b) { std::memcpy(b.data(), "OTTO", 4); })},
        {"table past the end", damaged([](auto& b) { b[12 + 12] = 0x7F; })}, // first table's length
        {"too many tables", damaged([](auto& b) { b[4] = 0xFF; })},
        {"glyph index past the outlines", damaged(
                                              [](auto& b)
                                              {
                                                  uint32_t loca, locaLength, glyf, glyfLength;
                                                  FindTable(b, "loca", loca, locaLength);
                                                  FindTable(b, "glyf", glyf, glyfLength);
                                                  std::memset(&b[loca + 8], 0x7F, 2);
                                              })},
    };
    for (const Case& c : cases)
    {
        std::string why;
        EXPECT_FALSE(Font::FromBytes(c.bytes, "Bad", why)) << c.name;
        // A refusal must also give a reason, so callers can report it.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(FontTest, DamagedOutlineDrawsEmptyWithAWarningInsteadOfBeingRead)
{
    TestWorld w; // log capture
    std::vector<uint8_t> bytes = ReadBytes(LATIN);
    std::string error;
    auto probe = Font::FromBytes(bytes, "Probe", error);
    ASSERT_TRUE(probe) << error;
    // The undamaged font is loaded first just to learn H's glyph index, which is needed to find
    // its outline in the raw bytes.
    const uint32_t index = probe->GetGlyph('H', 20).index;
    // Give H's outline one contour whose last point lies far past its bytes.
    uint32_t head, headLength, loca, locaLength, glyf, glyfLength;
    ASSERT_TRUE(FindTable(bytes, "head", head, headLength));
    ASSERT_TRUE(FindTable(bytes, "loca", loca, locaLength));
    ASSERT_TRUE(FindTable(bytes, "glyf", glyf, glyfLength));
    // The low byte of the head table's format field says how loca stores offsets: 0 for two-byte
    // entries, otherwise four-byte ones.
    const bool longLoca = bytes[head + 51] != 0;
    // Short entries hold half the real offset, so they are doubled; long entries hold it directly.
    uint32_t at = longLoca ? uint32_t(bytes[loca + index * 4] << 24 | bytes[loca + index * 4 + 1] << 16 |
                                      bytes[loca + index * 4 + 2] << 8 | bytes[loca + index * 4 + 3])
                           : uint32_t(bytes[loca + index * 2] << 8 | bytes[loca + index * 2 + 1]) * 2;
    // An outline starts with a 10-byte header: the contour count in two bytes, then four two-byte
    // bounds. The index of the first contour's last point follows at byte 10, and 0xFFF0 is 65520.
    uint8_t* outline = &bytes[glyf + at];
    outline[0] = 0, outline[1] = 1;         // one contour
    outline[10] = 0xFF, outline[11] = 0xF0; // ending at point 65520
    auto font = Font::FromBytes(bytes, "Damaged", error);
    // Loading still succeeds, because this damage lies inside one outline and is found only when
    // that glyph is drawn.
    ASSERT_TRUE(font) << error;
    const Font::Glyph g = font->GetGlyph('H', 20);
    EXPECT_EQ(g.width, 0);
    // The advance isn't stored in the outline, so the text after the damaged glyph keeps its
    // place.
    EXPECT_GT(g.advance, 0.0f);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "damaged"));
    EXPECT_GT(font->GetGlyph('A', 20).width, 0); // the rest of the font still draws
}

TEST(FontTest, LayoutBreaksAlignsAndMeasuresLines)
{
    Font* font = Font::Default();
    TextSettings s;
    s.fontSize = 20;
    // The case widths are built from measured advances, so they hold whatever the exact metrics of
    // the default font are.
    const float a = font->GetGlyph('a', 20).advance, space = font->GetGlyph(' ', 20).advance;
    // Layout is expected to step by whole pixels, so the line height is rounded before it is
    // multiplied by the number of lines.
    const float lineStep = std::round(font->Metrics(20).lineHeight);

    struct Case
    {
        const char* name;
        std::string text;
        bool wrap;
        float width;
        int lines;
    };
    // Without wrapping the width is ignored, and an empty line counts. 7 * a + space + 1 has room
    // for "aaa aaa" (6 * a + space) but not for a third word. Eight letters at three to a line
    // break inside the word as 3, 3 and 2. The four Chinese characters are about 20 pixels wide
    // each, so 45 holds two, and they may break without a space.
    const Case cases[] = {
        {"one line", "aaa aaa", false, 10, 1},
        {"explicit breaks", "aa\naa\n\naa", false, 1000, 4},
        {"wrap at a space", "aaa aaa aaa", true, 7 * a + space + 1, 2},
        {"wide enough", "aaa aaa aaa", true, 1000, 1},
        {"word wider than the line", "aaaaaaaa", true, 3 * a + 1, 3},
        {"CJK without spaces", "\xE5\x8A\xA0\xE8\xBD\xBD\xE5\xA4\xB1\xE8\xB4\xA5", true, 45, 2},
    };
    for (const Case& c : cases)
    {
        s.wrap = c.wrap;
        TextLayoutResult r;
        TextLayout::Layout(c.text, s, Rect(0, 0, c.width, 200), r);
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_FLOAT_EQ(r.size.y, lineStep * float(c.lines)) << c.name;
        if (c.wrap)
        {
            EXPECT_LE(r.size.x, c.width) << c.name;
        }
        // Measuring must agree with laying out; a width of 0 stands for no limit when wrapping is
        // off.
        EXPECT_EQ(TextLayout::PreferredSize(c.text, s, c.wrap ? c.width : 0.0f).y, r.size.y) << c.name;
    }

    // Natural width: the advances; centring puts the ink symmetric about the rectangle's centre.
    s.wrap = false;
    EXPECT_NEAR(TextLayout::PreferredSize("aaa", s).x, 3 * a, 1.0f);
    s.horizontal = 1;
    s.vertical = 1;
    TextLayoutResult centred;
    // The rectangle runs from -100 to 100, so for centred text the left and right ink edges add up
    // to about 0. Two pixels are allowed for the blank margins within the glyphs.
    TextLayout::Layout("aaa", s, Rect(-100, -50, 200, 100), centred);
    ASSERT_EQ(centred.quads.size(), 3u);
    const float left = centred.quads.front().position.xMin(), right = centred.quads.back().position.xMax();
    EXPECT_NEAR(left + right, 0.0f, 2.0f);
    // Right-aligned: the last glyph ends near the right edge.
    s.horizontal = 2;
    TextLayoutResult right2;
    TextLayout::Layout("aaa", s, Rect(-100, -50, 200, 100), right2);
    // The tolerance is half a letter, as the ink may stop short of the advance.
    EXPECT_NEAR(right2.quads.back().position.xMax(), 100.0f, a * 0.5f);

    // Bad bytes draw one replacement glyph each, all sharing the cached glyph.
    s.horizontal = 0;
    TextLayoutResult bad;
    TextLayout::Layout("\xFF\xFE", s, Rect(0, 0, 200, 100), bad);
    ASSERT_EQ(bad.quads.size(), 2u);
    // Equal uv rectangles show that both quads sample the same place in the atlas.
    EXPECT_EQ(bad.quads[0].uv, bad.quads[1].uv);
}

TEST(FontTest, AtlasGrowsAndStartsOverWithoutLosingAGlyphBeingLaidOut)
{
    std::string error;
    auto font = Font::FromBytes(ReadBytes(LATIN), "Big", error);
    ASSERT_TRUE(font) << error;
    // Taken before the loop, which draws the 94 characters from '!' to '~' at 120 pixels. The
    // generation must have gone up by the end, as the atlas can't stay as it was.
    const uint32_t generation = font->AtlasGeneration();
    // Many large glyphs: more than the first atlas holds.
    for (char32_t c = 0x21; c < 0x7F; ++c)
        font->GetGlyph(c, 120);
    EXPECT_GT(font->Atlas().width(), 512);
    EXPECT_GT(font->AtlasGeneration(), generation);
    // Asked for again after the growth, the glyph's rectangle must lie inside the atlas at its
    // present size.
    const Font::Glyph last = font->GetGlyph('~', 120);
    EXPECT_LE(last.atlasX + last.width, font->Atlas().width());
    EXPECT_LE(last.atlasY + last.height, font->Atlas().height());
    // Clearing forgets all cached glyphs at once, so the count drops to 0.
    font->ClearGlyphCache();
    EXPECT_EQ(font->CachedGlyphCount(), 0u);
}

} // namespace
} // namespace engine::testing
