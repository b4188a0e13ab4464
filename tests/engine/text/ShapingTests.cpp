/*
 * Checks shaping and line layout against outside references: HarfBuzz's command for glyphs and
 * positions, expected line breaks for several scripts, and pictures put together from the glyph
 * atlas. Text goes through TextShaper to runs of glyphs that name their face, then through
 * TextLayout to quads whose uv points into the atlas, which Draw copies into a plain image.
 * Several expectations name installed font files and depend on them. The last two tests cover
 * reuse: a shaped text comes back from the cache, and a repeated layout allocates nothing.
 */
#include "engine/text/Font.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextShaper.h"
#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace engine::testing
{
namespace
{

const std::string NOTO = "/usr/share/fonts/truetype/noto/";

// Holds whole font units, so shaped results are compared exactly, with no tolerance.
struct HbGlyph
{
    uint32_t id;
    int advance, x, y;
    bool operator==(const HbGlyph&) const = default;
};

std::ostream& operator<<(std::ostream& o, const HbGlyph& g)
{
    return o << g.id << "@" << g.x << "," << g.y << "+" << g.advance;
}

// HarfBuzz's own command on the same font and text, in font units: "[gid=cluster@x,y+adv|...]".
std::vector<HbGlyph> HbShape(const std::string& font, const std::string& text)
{
    // mkstemp replaces the six X in place, so this must be a writable array.
    char path[] = "/tmp/tessary-hbshape-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return {};
    ::close(fd);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the command reads it. A file also keeps the text out of shell quoting.
    std::ofstream(path) << text;
    const std::string command =
        "hb-shape --no-glyph-names --text-file='" + std::string(path) + "' '" + font + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        ::pclose(pipe);
    }
    ::unlink(path);
    std::vector<HbGlyph> out;
    // Without brackets the command failed or printed something else; the empty result then trips
    // the caller's ASSERT_FALSE.
    const size_t open = output.find('['), close = output.rfind(']');
    if (open == std::string::npos || close == std::string::npos)
        return out;
    std::stringstream items(output.substr(open + 1, close - open - 1));
    for (std::string item; std::getline(items, item, '|');)
    {
        // Items without an offset have no '@', and g{} leaves their x and y at 0. 57=1@0,5+1401
        // gives glyph 57, offset 0,5 and advance 1401. The cluster is read only to get past it.
        HbGlyph g{};
        unsigned cluster = 0;
        if (item.find('@') != std::string::npos)
            std::sscanf(item.c_str(), "%u=%u@%d,%d+%d", &g.id, &cluster, &g.x, &g.y, &g.advance);
        else
            std::sscanf(item.c_str(), "%u=%u+%d", &g.id, &cluster, &g.advance);
        out.push_back(g);
    }
    return out;
}

TEST(ShapingTest, EachScriptShapesAsHarfBuzzItselfDoesInTheFaceChosenForIt)
{
    struct Case
    {
        const char* script;
        std::string font;
        std::string text;
    };
    const Case cases[] = {
        {"Latin (ligature, kerning)", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "AVAVA Toffee, W.Y."},
        {"Chinese", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "加载失败，请重试。"},
        {"Arabic (joined forms)", NOTO + "NotoSansArabic-Regular.ttf", "مرحبا بالعالم"},
        {"Hebrew (points)", NOTO + "NotoSansHebrew-Regular.ttf", "שָׁלוֹם עולם"},
        {"Devanagari (conjuncts, reordered vowel)", NOTO + "NotoSansDevanagari-Regular.ttf", "नमस्ते किताब"},
        {"Thai (marks)", NOTO + "NotoSansThai-Regular.ttf", "สวัสดีครับ"},
        {"emoji (skin tone, family sequence)", NOTO + "NotoColorEmoji.ttf", "😀👍🏽👨‍👩‍👧"},
    };
    Font* font = Font::Default();
    for (const Case& c : cases)
    {
        ShapedText shaped;
        TextShaper::ShapeInto(*font, c.text, shaped);
        // With a single run, the first glyph's face can speak for the whole text.
        ASSERT_EQ(shaped.runs.size(), 1u) << c.script;
        const FontFace& face = font->FaceAt(shaped.glyphs.front().face);
        EXPECT_EQ(face.Path(), c.font) << c.script;
        // Shaped positions are in ems and are turned back into font units: 0.684 em at 2048 units
        // is 1400.8, rounded to 1401.
        const float em = float(face.UnitsPerEm());
        std::vector<HbGlyph> ours;
        for (const ShapedGlyph& g : shaped.glyphs)
            ours.push_back({g.index, int(std::lround(g.advance * em)), int(std::lround(g.xOffset * em)),
                            int(std::lround(g.yOffset * em))});
        const std::vector<HbGlyph> expected = HbShape(c.font, c.text);
        ASSERT_FALSE(expected.empty()) << c.script << ": hb-shape gave nothing";
        EXPECT_EQ(ours, expected) << c.script;
    }
}

TEST(ShapingTest, MixedTextTakesEachCharacterFromItsScriptsFaceAndContentFontsComeFirst)
{
    Font* font = Font::Default();
    ShapedText shaped;
    TextShaper::ShapeInto(*font, "Score 得分 نقاط 😀!", shaped);
    // Maps each character to the font file that drew it. A glyph's cluster is an index into
    // shaped.chars; a repeated character keeps the last face seen.
    std::map<char32_t, std::string> faceOf;
    for (const ShapedRun& run : shaped.runs)
        for (uint32_t g = run.glyphBegin; g < run.glyphEnd; ++g)
            faceOf[shaped.chars[shaped.glyphs[g].cluster]] = font->FaceAt(shaped.glyphs[g].face).Path();
    EXPECT_EQ(faceOf[U'S'], "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(faceOf[U'得'], "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    // DejaVu has Arabic letters too; the Arabic face is preferred for them.
    EXPECT_EQ(faceOf[U'ن'], NOTO + "NotoSansArabic-Regular.ttf");
    EXPECT_EQ(faceOf[U'😀'], NOTO + "NotoColorEmoji.ttf");
    EXPECT_GE(shaped.runs.size(), 4u);
    // Every character is shaped exactly once: the clusters cover the text.
    for (size_t i = 0; i < shaped.chars.size(); ++i)
    {
        if (shaped.chars[i] != ' ')
        {
            EXPECT_TRUE(faceOf.count(shaped.chars[i])) << i;
        }
    }
}

// Ems let the cases count ideographs: 4.5 at size 20 is 90 pixels, room for four.
std::vector<std::string> Lines(const std::string& text, float widthInEms, int size = 20)
{
    TextSettings s;
    s.fontSize = size;
    s.wrap = true;
    return TextLayout::Lines(text, s, widthInEms * float(size));
}

// Unwrapped width in ems; adding 0.1 gives Lines just enough room for that text.
float Ems(const std::string& text, int size = 20)
{
    TextSettings s;
    s.fontSize = size;
    return TextLayout::PreferredSize(text, s).x / float(size);
}

// Vowel signs and tone marks that sit above or below a consonant. U+0E32 and U+0E33 are left out,
// as they take space of their own.
bool IsThaiMark(char32_t c)
{
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

TEST(ShapingTest, LinesBreakWhereTheUnicodeRulesAllow)
{
    using V = std::vector<std::string>;
    // The ideographs are one em wide each.
    EXPECT_EQ(Lines("加载失败。你好", 4.5f), (V{"加载失", "败。你好"})) << "no line starts with 。";
    // Four ideographs would fit, but then ， would open the second line, so 败 moves down with it.
    EXPECT_EQ(Lines("加载失败，请重试", 4.5f), (V{"加载失", "败，请重", "试"})) << "nor with ，";
    EXPECT_EQ(Lines("「你好」世界", 2.5f), (V{"「你", "好」", "世界"})) << "「 stays with what follows";
    EXPECT_EQ(Lines("Hello 世界 and more", Ems("Hello 世界 and") + 0.1f), (V{"Hello 世界 and", "more"}));
    EXPECT_EQ(Lines("Hello世界", Ems("Hello世") + 0.1f), (V{"Hello世", "界"}));
    EXPECT_EQ(Lines("Hello 12.5%", Ems("Hello 12.") + 0.1f), (V{"Hello", "12.5%"})) << "a number stays whole";
    EXPECT_EQ(Lines("สวัสดีครับ ยินดีต้อนรับ", Ems("สวัสดีครับ ยินดี")), (V{"สวัสดีครับ", "ยินดีต้อนรับ"}));
    // A Thai word wider than the line is cut only between clusters: a mark never starts a line.
    const V cut = Lines("ยินดีต้อนรับสู่เกม", 2.0f);
    // More than two lines shows that the word really was cut, so there are line starts to check.
    ASSERT_GT(cut.size(), 2u);
    for (const std::string& line : cut)
    {
        size_t at = 0;
        ASSERT_FALSE(line.empty());
        EXPECT_FALSE(IsThaiMark(DecodeUtf8(line, at))) << line;
    }
    // Flags (pairs of regional indicators) and U+FFFF, which the break rules cannot take as they
    // are: a flag is never cut in two.
    EXPECT_EQ(Lines("🇯🇵🇫🇷🇧🇷", 1.5f), (V{"🇯🇵", "🇫🇷", "🇧🇷"}));
    EXPECT_EQ(Lines("a\uFFFFb", 100.0f), (V{"a\uFFFFb"}));
    // Explicit breaks, and the Arabic paragraph breaks at its spaces.
    EXPECT_EQ(Lines("مرحبا بالعالم\nسلام", 100.0f), (V{"مرحبا بالعالم", "سلام"}));
    EXPECT_EQ(Lines("مرحبا بالعالم", Ems("مرحبا") + 0.5f), (V{"مرحبا", "بالعالم"}));
}

// The coverage of a laid-out text as an image, from the font's atlas (no renderer needed).
struct Coverage
{
    int width, height;
    std::vector<uint8_t> alpha;
    std::vector<Color32> color;
};

// Pixels outside the image are dropped, so it must be large enough for the whole text when
// pictures are compared.
Coverage Draw(const std::string& text, int size, int width, int height)
{
    Font* font = Font::Default();
    TextSettings s;
    s.fontSize = size;
    TextLayoutResult r;
    TextLayout::Layout(text, s, Rect(0, 0, float(width), float(height)), r);
    Coverage out{width, height, std::vector<uint8_t>(size_t(width) * height, 0),
                 std::vector<Color32>(size_t(width) * height, Color32{0, 0, 0, 0})};
    // Read after the layout, which may add glyphs and grow the atlas, because uv is relative to
    // the atlas size.
    const Texture& atlas = font->Atlas();
    for (const GlyphQuad& q : r.quads)
    {
        // uv runs from 0 to 1: 0.25 in an atlas 512 wide is pixel 128. Rounding removes float
        // error.
        const int ax = int(std::lround(q.uv.x * float(atlas.width())));
        const int ay = int(std::lround(q.uv.y * float(atlas.height())));
        for (int y = 0; y < int(q.position.height); ++y)
            for (int x = 0; x < int(q.position.width); ++x)
            {
                const int px = int(q.position.x) + x, py = int(q.position.y) + y;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const Color32 texel = atlas.GetPixel32(ax + x, ay + y);
                const size_t at = size_t(py) * width + px;
                // Keeping the larger alpha stops overlapping quads from erasing each other's ink.
                out.alpha[at] = std::max(out.alpha[at], texel.a);
                if (q.color)
                    out.color[at] = texel;
            }
    }
    return out;
}

TEST(ShapingTest, RightToLeftTextIsDrawnMirroredAndMixedTextInVisualOrder)
{
    // Hebrew letters do not join, so "שלום" read right to left is the same picture as its letters
    // forced left to right in the reverse order.
    const Coverage rtl = Draw("שלום", 32, 200, 48);
    // U+202D forces left to right until U+202C, so the letters are stored here in the order the
    // eye meets them.
    const Coverage forced = Draw("\u202Dםולש\u202C", 32, 200, 48);
    // Counts inked pixels, as two blank pictures would also be equal.
    int ink = 0;
    for (uint8_t a : rtl.alpha)
        ink += a > 128;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(rtl.alpha, forced.alpha);
    // The same letters in logical order left to right are a different picture.
    EXPECT_NE(rtl.alpha, Draw("\u202Dשלום\u202C", 32, 200, 48).alpha);

    // Left-to-right text around a right-to-left word: "ab", then the word's last letter first.
    TextSettings s;
    s.fontSize = 32;
    TextLayoutResult r;
    TextLayout::Layout("ab אב cd", s, Rect(0, 0, 400, 48), r);
    ASSERT_EQ(r.quads.size(), 6u);
    Font* font = Font::Default();
    // Finds where a letter landed: shapes it alone, looks its glyph up at the same size and takes
    // the quad whose uv points at that glyph's place in the atlas, or -1 if none does. The 32 must
    // equal s.fontSize, because glyphs are cached per size.
    const auto quadOf = [&](const char* c)
    {
        ShapedText one;
        TextShaper::ShapeInto(*font, c, one);
        const Font::Glyph& g = font->GetGlyph(one.glyphs[0].face, one.glyphs[0].index, 32);
        for (const GlyphQuad& q : r.quads)
            if (std::abs(q.uv.x * float(font->Atlas().width()) - float(g.atlasX)) < 0.5f &&
                std::abs(q.uv.y * float(font->Atlas().height()) - float(g.atlasY)) < 0.5f)
                return q.position.x;
        return -1.0f;
    };
    // The visual order is a b ב א c d: א comes first in the text but stands to the right of ב.
    EXPECT_LT(quadOf("b"), quadOf("ב"));
    EXPECT_LT(quadOf("ב"), quadOf("א"));
    EXPECT_LT(quadOf("א"), quadOf("c"));
}

TEST(ShapingTest, EmojiKeepTheirColoursAndScaleToTheTextSize)
{
    const Coverage c = Draw("😀", 32, 64, 48);
    int yellow = 0, opaque = 0;
    for (const Color32& p : c.color)
    {
        opaque += p.a > 200;
        yellow += p.a > 200 && p.r > 200 && p.g > 140 && p.b < 120;
    }
    EXPECT_GT(opaque, 300);
    EXPECT_GT(yellow, 200);
    TextSettings s;
    s.fontSize = 32;
    TextLayoutResult r;
    TextLayout::Layout("a😀", s, Rect(0, 0, 200, 48), r);
    ASSERT_EQ(r.quads.size(), 2u);
    EXPECT_FALSE(r.quads[0].color);
    EXPECT_TRUE(r.quads[1].color);
    // The emoji comes out about 1.2 times the text size, here 38.4 pixels, give or take 6.
    EXPECT_NEAR(r.quads[1].position.height, 32.0f * 1.2f, 6.0f);
}

TEST(ShapingTest, ShapedTextsComeFromTheCacheOnceShaped)
{
    std::string error;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A font of its own starts with nothing shaped, which makes the count of one below exact.
    auto font = Font::FromBytes(bytes, "Own", error);
    ASSERT_TRUE(font) << error;
    const ShapedText& first = TextShaper::Shape(*font, "Hello שלום");
    // Compares addresses, not contents: the second call must return the cached entry itself.
    EXPECT_EQ(&TextShaper::Shape(*font, "Hello שלום"), &first);
    EXPECT_EQ(font->CachedShapeCount(), 1u);
    // The content font's own face draws what it has, Hebrew included; the rest falls back.
    EXPECT_EQ(first.glyphs.front().face, 0);
    EXPECT_EQ(first.glyphs.back().face, 0);
    const ShapedText& chinese = TextShaper::Shape(*font, "你");
    EXPECT_NE(chinese.glyphs.front().face, 0);
    font->ClearGlyphCache();
    EXPECT_EQ(font->CachedShapeCount(), 0u);
}

TEST(ShapingTest, LayingOutAShapedTextAgainAllocatesNothing)
{
    const std::string text = "Score 得分 نقاط שלום नमस्ते สวัสดี 😀 and a longer tail to wrap";
    TextSettings s;
    s.fontSize = 18;
    s.wrap = true;
    s.horizontal = 1;
    TextLayoutResult r;
    // This first round may allocate: it shapes the text, draws its glyphs and grows the buffers of
    // r. The loop must reuse r, and the same text, settings and width, to need nothing new.
    TextLayout::Layout(text, s, Rect(0, 0, 160, 200), r);
    TextLayout::PreferredSize(text, s, 160);
    const uint64_t before = tessary::testing::AllocationCount();
    for (int i = 0; i < 10; ++i)
    {
        TextLayout::Layout(text, s, Rect(0, 0, 160, 200), r);
        TextLayout::PreferredSize(text, s, 160);
    }
    EXPECT_EQ(tessary::testing::AllocationCount(), before);
    // Shows that the text did wrap, so the repeated rounds covered line breaking too.
    EXPECT_GT(r.lines, 2);
}

} // namespace
} // namespace engine::testing
