/*
 * Tests UTF-8 decoding, font loading, glyph drawing into the atlas and line layout, with the
 * default font and with fonts built from a file's bytes. The damage tests read an intact TrueType
 * file, find its tables with FindTable and OutlineAt, edit the bytes and pass them to
 * Font::FromBytes. Glyph indices come from the undamaged font first, since the edits aim at the
 * outlines of particular letters. A damaged file may be refused with a reason, or open and then go
 * through layout and drawing.
 */
#include "engine/core/Log.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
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

// A file that cannot be opened gives an empty vector, because both iterators then compare equal.
// Callers notice through a size check or a failed Font::FromBytes.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        size_t before = at;
        out.push_back(DecodeUtf8(text, at));
        // Each call must use up at least one byte, or the loop would make no headway, and may not
        // step past the end even when a sequence is cut short.
        EXPECT_GT(at, before);
        EXPECT_LE(at, text.size());
    }
    return out;
}

TEST(FontTest, Utf8DecodesValidTextAndReplacesEveryBadByte)
{
    constexpr char32_t R = 0xFFFD;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    };
    // One replacement stands for each bad byte, not each bad sequence: \xE4\xB8 lacks its third
    // byte and gives two. \xC3\xA9 decodes as 3 << 6 | 0x29 = 0xE9. Decoded blindly, \xC0\xAF
    // would be '/', \xED\xA0\x80 would be 0xD800 and \xF4\x90\x80\x80 would be 0x110000. The last
    // literal is split because a and b are hex digits and would join the escape.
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

    // Metrics scale without rounding to whole pixels: 18.6 and 37.2 rounded to 19 and 37 would
    // fail the factor of two below.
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
    // The glyph's bottom row lies at atlasY, so rows counted from the top are turned round: with
    // height 29, row 0 is read at atlasY + 28.
    auto coverage = [&](int x, int yFromTop)
    { return atlas.GetPixel32(h.atlasX + x, h.atlasY + h.height - 1 - yFromTop).a; };
    // With height 29 the row is 5, above the bar, which is met at 29 / 2 = 14. Two pixels in from
    // either side lands inside a stem.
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
    EXPECT_EQ(space.width, 0);
}

// Offsets of a table in a TrueType file, read the plain way (for damaging one on purpose).
bool FindTable(const std::vector<uint8_t>& b, const char* tag, uint32_t& offset, uint32_t& length)
{
    // The directory starts at byte 12 with 16 bytes a record: tag, checksum, offset, length. The
    // table count is at byte 4. The first record with the tag wins. Without one the outputs stay
    // unset, so callers that ignore the result need a font known to have the table.
    auto u16 = [&](size_t at) { return uint32_t(b[at] << 8 | b[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    for (uint32_t i = 0, n = u16(4); i < n; ++i)
        if (std::memcmp(&b[12 + i * 16], tag, 4) == 0)
        {
            offset = u32(12 + i * 16 + 8);
            length = u32(12 + i * 16 + 12);
            return true;
        }
    return false;
}

// TrueType numbers are big-endian: bytes 0x01 0x2C read as 300.
uint32_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] << 8 | b[at + 1]);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return U16(b, at) << 16 | U16(b, at + 2);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8),
    b[at + 3] = uint8_t(v);
}

// Where glyph `index`'s outline starts in the file.
size_t OutlineAt(const std::vector<uint8_t>& b, uint32_t index)
{
    uint32_t head, headLength, loca, locaLength, glyf, glyfLength;
    FindTable(b, "head", head, headLength);
    FindTable(b, "loca", loca, locaLength);
    FindTable(b, "glyf", glyf, glyfLength);
    // Byte 51 of head is the low byte of the loca format. Non-zero means 4-byte offsets, zero
    // means 2-byte entries holding half the offset. For index 43 the entry is at loca + 172 or
    // loca + 86, and a short entry of 100 means 200 bytes into glyf.
    const bool longLoca = b[head + 51] != 0;
    return glyf + (longLoca ? U32(b, loca + index * 4) : U16(b, loca + index * 2) * 2);
}

// Makes the directory list `tag` twice: the record of another table takes the tag and points at
// the bytes of `other`, so a reader taking the first record and one taking the last disagree.
void Duplicate(std::vector<uint8_t>& b, const char* tag, const char* other)
{
    uint32_t o, ol;
    FindTable(b, other, o, ol);
    // Gives up the first name or post record, so the table count stays the same and no bytes move.
    // For loca and hmtx, that record becomes a second loca with the offset and length of hmtx. A
    // font with neither record is left unchanged.
    for (uint32_t i = 0, n = U16(b, 4); i < n; ++i)
    {
        uint8_t* rec = &b[12 + i * 16];
        if (std::memcmp(rec, "name", 4) == 0 || std::memcmp(rec, "post", 4) == 0)
        {
            std::memcpy(rec, tag, 4);
            Put32(b, 12 + i * 16 + 8, o);
            Put32(b, 12 + i * 16 + 12, ol);
            return;
        }
    }
}

TEST(FontTest, ContentFontsThatCannotBeReadAreRefusedWithTheReason)
{
    const std::vector<uint8_t> good = ReadBytes(LATIN);
    // Catches a missing font file, and keeps the iterator range of the 1000-byte cut below valid.
    ASSERT_GT(good.size(), 1000u);
    std::string error;
    auto font = Font::FromBytes(good, "Title", error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->GetName(), "Title");
    // The font's own faces lack Chinese; the default faces behind them supply it.
    EXPECT_TRUE(font->HasGlyph(0x52A0));

    uint32_t head, headLength;
    ASSERT_TRUE(FindTable(good, "head", head, headLength));
    // unitsPerEm is two bytes at offset 18 of head, high byte first. Sizes are scaled by dividing
    // by it, so 0 has no meaning, and 65535 is above the format's limit of 16384.
    auto withEm = [&](uint16_t em)
    {
        std::vector<uint8_t> b = good;
        b[head + 18] = uint8_t(em >> 8), b[head + 19] = uint8_t(em);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not a font", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a font"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 1000), "not a font"},
        {"unitsPerEm 0", withEm(0), "not a font"},
        {"unitsPerEm 65535", withEm(65535), "not a font"},
    };
    for (const Case& c : cases)
    {
        std::string why;
        EXPECT_FALSE(Font::FromBytes(c.bytes, "Bad", why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// Damaged files that FreeType may still open: whatever it reads of them, laying text out and
// drawing it stays inside the file and ends (the sanitizer build checks the reads).
TEST(FontTest, HostileFontTablesAreReadSafely)
{
    TestWorld w; // log capture
    const std::vector<uint8_t> good = ReadBytes(LATIN);
    std::string error;
    auto probe = Font::FromBytes(good, "Probe", error);
    ASSERT_TRUE(probe) << error;
    const uint32_t h = probe->GetGlyph('H', 20).index, umlaut = probe->GetGlyph(U'Ä', 20).index;
    // A negative contour count marks a composite glyph: 0xFFFF as int16_t is -1. Without this the
    // composite edits below would hit ordinary outline data.
    ASSERT_LT(int16_t(U16(good, OutlineAt(good, umlaut))), 0) << "Ä is a composite in this font";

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
    // Each case edits its own copy. 0x7F in the top byte of a length claims over two billion
    // bytes, and 0xFF in the high byte of the table count claims at least 65280 tables.
    std::vector<Case> cases = {
        {"table past the end", damaged([](auto& b) { b[12 + 12] = 0x7F; })}, // first table's length
        {"too many tables", damaged([](auto& b) { b[4] = 0xFF; })},
        {"glyph index past the outlines", damaged(
                                              [](auto& b)
                                              {
                                                  uint32_t loca, locaLength;
                                                  FindTable(b, "loca", loca, locaLength);
                                                  // With 4-byte offsets this fills the upper half of
                                                  // entry 2, which becomes at least 0x7F7F0000; with
                                                  // 2-byte entries it replaces entry 4.
                                                  std::memset(&b[loca + 8], 0x7F, 2);
                                              })},
        {"contour starting off the curve", damaged(
                                               [&](auto& b)
                                               {
                                                   const size_t at = OutlineAt(b, h);
                                                   const uint32_t contours = U16(b, at);
                                                   // After the 10-byte header come two bytes per
                                                   // contour, the instruction length, the instructions
                                                   // and then the flags. With one contour and 20
                                                   // instruction bytes the first flag is at + 12 + 2 +
                                                   // 20 = at + 34. Clearing its bit 0 turns the first
                                                   // point into a control point.
                                                   const size_t instructions = at + 10 + contours * 2;
                                                   b[instructions + 2 + U16(b, instructions)] &= 0xFE;
                                               })},
        {"composite placed by matching points", damaged(
                                                    [&](auto& b)
                                                    {
                                                        // The first component follows the 10-byte header and
                                                        // opens with two flag bytes, so at + 1 is the low
                                                        // one. With bit 0x02 set, the arguments would be x
                                                        // and y offsets.
                                                        const size_t at = OutlineAt(b, umlaut) + 10;
                                                        b[at + 1] &= uint8_t(~0x02); // args are points
                                                    })},
        {"composite matching points it does not have", damaged(
                                                           [&](auto& b)
                                                           {
                                                               const size_t at = OutlineAt(b, umlaut) + 10;
                                                               b[at + 1] &= uint8_t(~0x02);
                                                               // Bit 0x01 tells whether the two arguments are words
                                                               // or bytes. They come after the flags and glyph
                                                               // index, so 4 or 2 bytes are filled, asking for
                                                               // point 65535 or 255.
                                                               if (b[at + 1] & 0x01)
                                                                   std::memset(&b[at + 4], 0xFF, 4);
                                                               else
                                                                   std::memset(&b[at + 4], 0xFF, 2);
                                                           })},
    };
    // Each table the shaper or rasterizer reads, listed twice.
    const char* pairs[][2] = {{"loca", "hmtx"}, {"glyf", "cmap"}, {"head", "hhea"},
                              {"hhea", "maxp"}, {"hmtx", "loca"}, {"cmap", "glyf"}};
    for (const auto& p : pairs)
        cases.push_back({p[0], damaged([&](auto& b) { Duplicate(b, p[0], p[1]); })});

    const std::string text = "Hello HÄÖ world 0123 ,.;!? 你好 שלום مرحبا";
    for (const Case& c : cases)
    {
        std::string why;
        auto font = Font::FromBytes(c.bytes, c.name, why);
        // Refusal is an accepted outcome if a reason is given; a file that opens goes on to layout
        // and drawing.
        if (!font)
        {
            EXPECT_FALSE(why.empty()) << c.name;
            continue;
        }
        for (int size : {9, 20, 64})
        {
            TextSettings s;
            s.font = font.get();
            s.fontSize = size;
            s.wrap = true;
            TextLayoutResult r;
            TextLayout::Layout(text, s, Rect(0, 0, 300, 400), r);
            EXPECT_GT(r.lines, 0) << c.name;
        }
        // Draws by glyph index in face 0, the loaded font's own, which also reaches glyphs the
        // text does not use. No result is compared: the loop only has to finish.
        for (uint32_t g = 0; g < 300; ++g)
            font->GetGlyph(0, g, 24);
    }
}

TEST(FontTest, DamagedOutlineDrawsEmptyWithAWarningInsteadOfBeingRead)
{
    TestWorld w; // log capture
    std::vector<uint8_t> bytes = ReadBytes(LATIN);
    std::string error;
    auto probe = Font::FromBytes(bytes, "Probe", error);
    ASSERT_TRUE(probe) << error;
    const uint32_t index = probe->GetGlyph('H', 20).index;
    // Give H's outline one contour whose last point lies far past its bytes.
    uint32_t head, headLength, loca, locaLength, glyf, glyfLength;
    ASSERT_TRUE(FindTable(bytes, "head", head, headLength));
    ASSERT_TRUE(FindTable(bytes, "loca", loca, locaLength));
    ASSERT_TRUE(FindTable(bytes, "glyf", glyf, glyfLength));
    const bool longLoca = bytes[head + 51] != 0;
    uint32_t at = longLoca ? uint32_t(bytes[loca + index * 4] << 24 | bytes[loca + index * 4 + 1] << 16 |
                                      bytes[loca + index * 4 + 2] << 8 | bytes[loca + index * 4 + 3])
                           : uint32_t(bytes[loca + index * 2] << 8 | bytes[loca + index * 2 + 1]) * 2;
    uint8_t* outline = &bytes[glyf + at];
    // Bytes 0 and 1 hold the contour count; after the 8-byte bounding box, bytes 10 and 11 hold
    // the first contour's last point.
    outline[0] = 0, outline[1] = 1;         // one contour
    outline[10] = 0xFF, outline[11] = 0xF0; // ending at point 65520
    auto font = Font::FromBytes(bytes, "Damaged", error);
    // The font tables are still intact, so loading succeeds and the damage shows only when H is
    // drawn.
    ASSERT_TRUE(font) << error;
    const Font::Glyph g = font->GetGlyph('H', 20);
    EXPECT_EQ(g.width, 0);
    // The advance remains although nothing is drawn, so the letters after it keep their places.
    EXPECT_GT(g.advance, 0.0f);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "damaged"));
    EXPECT_GT(font->GetGlyph('A', 20).width, 0); // the rest of the font still draws
}

TEST(FontTest, LayoutBreaksAlignsAndMeasuresLines)
{
    Font* font = Font::Default();
    TextSettings s;
    s.fontSize = 20;
    const float a = font->GetGlyph('a', 20).advance, space = font->GetGlyph(' ', 20).advance;
    const float lineStep = std::round(font->Metrics(20).lineHeight);

    struct Case
    {
        const char* name;
        std::string text;
        bool wrap;
        float width;
        int lines;
    };
    // At 7 * a + space + 1 the first two words need 6 * a + space and fit, while the third needs
    // another space + 3 * a and wraps. Eight letters with room for three split 3 + 3 + 2. Four
    // ideographs of 20 pixels at width 45 go two to a line. Without wrapping, width 10 is ignored.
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
        EXPECT_EQ(TextLayout::PreferredSize(c.text, s, c.wrap ? c.width : 0.0f).y, r.size.y) << c.name;
    }

    // Natural width: the advances; centring puts the ink symmetric about the rectangle's centre.
    s.wrap = false;
    EXPECT_NEAR(TextLayout::PreferredSize("aaa", s).x, 3 * a, 1.0f);
    s.horizontal = 1;
    s.vertical = 1;
    TextLayoutResult centred;
    TextLayout::Layout("aaa", s, Rect(-100, -50, 200, 100), centred);
    ASSERT_EQ(centred.quads.size(), 3u);
    // The rectangle runs from -100 to 100, so the edges of centred ink cancel out, as in -18 + 18
    // = 0.
    const float left = centred.quads.front().position.xMin(), right = centred.quads.back().position.xMax();
    EXPECT_NEAR(left + right, 0.0f, 2.0f);
    // Right-aligned: the last glyph ends near the right edge.
    s.horizontal = 2;
    TextLayoutResult right2;
    TextLayout::Layout("aaa", s, Rect(-100, -50, 200, 100), right2);
    EXPECT_NEAR(right2.quads.back().position.xMax(), 100.0f, a * 0.5f);

    // Bad bytes draw one replacement glyph each, all sharing the cached glyph.
    s.horizontal = 0;
    TextLayoutResult bad;
    TextLayout::Layout("\xFF\xFE", s, Rect(0, 0, 200, 100), bad);
    ASSERT_EQ(bad.quads.size(), 2u);
    EXPECT_EQ(bad.quads[0].uv, bad.quads[1].uv);
}

TEST(FontTest, AtlasGrowsAndStartsOverWithoutLosingAGlyphBeingLaidOut)
{
    std::string error;
    auto font = Font::FromBytes(ReadBytes(LATIN), "Big", error);
    ASSERT_TRUE(font) << error;
    // Read before 94 glyphs at 120 pixels are added; the number must have risen once the atlas has
    // changed.
    const uint32_t generation = font->AtlasGeneration();
    // Many large glyphs: more than the first atlas holds.
    for (char32_t c = 0x21; c < 0x7F; ++c)
        font->GetGlyph(c, 120);
    EXPECT_GT(font->Atlas().width(), 512);
    EXPECT_GT(font->AtlasGeneration(), generation);
    // Requested after the growth, so its place must lie inside the atlas as it is now.
    const Font::Glyph last = font->GetGlyph('~', 120);
    EXPECT_LE(last.atlasX + last.width, font->Atlas().width());
    EXPECT_LE(last.atlasY + last.height, font->Atlas().height());
    font->ClearGlyphCache();
    EXPECT_EQ(font->CachedGlyphCount(), 0u);
}

} // namespace
} // namespace engine::testing
