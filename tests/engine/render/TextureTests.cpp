#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include "engine/render/Screen.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
// Fixture pictures are made with stb's writer, whose body lives in this one file of the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace engine
{
namespace
{

TEST(Texture, PngRoundTripKeepsSizePixelsAndRowOrder)
{
    Texture t(3, 2);
    t.SetPixel32(0, 0, {255, 0, 0, 255}); // bottom left
    t.SetPixel32(2, 1, {0, 0, 255, 128}); // top right
    const std::vector<uint8_t> png = t.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    Texture back(64, 64);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.Pixels(), t.Pixels());
}

TEST(Texture, DecodesJpegAndRefusesOtherBytes)
{
    std::vector<uint8_t> jpg;
    std::vector<uint8_t> grey(16 * 8 * 3, 128);
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpg, 16, 8, 3, grey.data(), 90);
    Texture t;
    ASSERT_TRUE(t.LoadImage(jpg));
    EXPECT_EQ(t.width(), 16);
    EXPECT_NEAR(t.GetPixel32(5, 5).r, 128, 3);
    EXPECT_EQ(t.GetPixel32(5, 5).a, 255);

    testing::TestWorld w;
    Texture keep(2, 2);
    keep.Fill({1, 2, 3, 4});
    EXPECT_FALSE(keep.LoadImage({}));
    EXPECT_FALSE(keep.LoadImage({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    std::vector<uint8_t> truncated = t.EncodeToPNG();
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(keep.LoadImage(truncated));
    EXPECT_EQ(keep.width(), 2);
    EXPECT_EQ(keep.GetPixel32(1, 1), (Color32{1, 2, 3, 4}));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Texture.LoadImage"));
}

// A Huffman table declaring more symbols than a JPEG allows (256) would be written past the
// decoder's arrays; the picture is refused and the texture keeps its pixels.
std::vector<uint8_t> GreyJpeg()
{
    std::vector<uint8_t> jpg;
    std::vector<uint8_t> grey(8 * 8 * 3, 128);
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpg, 8, 8, 3, grey.data(), 90);
    return jpg;
}

TEST(Texture, RefusesJpegHuffmanTableWithTooManySymbols)
{
    const std::vector<uint8_t> jpg = GreyJpeg();
    Texture sound;
    ASSERT_TRUE(sound.LoadImage(jpg));

    // A whole, well-formed segment right after the start marker: 255 codes of 15 bits and 255 of
    // 16 bits fit the code space, but 510 symbols do not fit the table.
    const size_t symbols = 510;
    std::vector<uint8_t> table = {0xFF, 0xC4, uint8_t((2 + 17 + symbols) >> 8),
                                  uint8_t((2 + 17 + symbols) & 0xFF), 0x00};
    for (int length = 1; length <= 16; ++length)
        table.push_back(length >= 15 ? 255 : 0);
    table.insert(table.end(), symbols, 0);
    std::vector<uint8_t> hostile = jpg;
    hostile.insert(hostile.begin() + 2, table.begin(), table.end());

    testing::TestWorld w;
    Texture keep(2, 2);
    keep.Fill({1, 2, 3, 4});
    EXPECT_FALSE(keep.LoadImage(hostile));
    EXPECT_EQ(keep.width(), 2);
    EXPECT_EQ(keep.GetPixel32(0, 0), (Color32{1, 2, 3, 4}));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Huffman table"));
}

// A scan naming a Huffman table the file never defined would be decoded with uninitialised lookup
// tables; such a scan is refused, for either table class.
TEST(Texture, RefusesAJpegScanNamingAnUndefinedHuffmanTable)
{
    const std::vector<uint8_t> jpg = GreyJpeg();
    size_t sos = 0;
    for (size_t i = 2; i + 1 < jpg.size() && !sos; ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA)
            sos = i;
    ASSERT_NE(sos, 0u);
    for (uint8_t tables : {uint8_t(0x02), uint8_t(0x20), uint8_t(0x33)}) // AC 2, DC 2, both 3: never defined
    {
        std::vector<uint8_t> hostile = jpg;
        hostile[sos + 6] = tables; // the first component's DC/AC table ids
        testing::TestWorld w;
        Texture keep(2, 2);
        EXPECT_FALSE(keep.LoadImage(hostile)) << int(tables);
        EXPECT_EQ(keep.width(), 2);
        EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Huffman table")) << int(tables);
    }
}

// A PNG data chunk declaring 2 GB in a file of a few bytes is refused before the decoder sizes a
// buffer by that declaration.
TEST(Texture, RefusesPngChunkRunningPastTheEnd)
{
    Texture source(4, 4);
    std::vector<uint8_t> png = source.EncodeToPNG();
    const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, png.end());
    const size_t at = size_t(idat - png.begin()) - 4;
    png[at] = 0x7F;
    png[at + 1] = png[at + 2] = png[at + 3] = 0xF0;

    testing::TestWorld w;
    Texture keep(2, 2);
    EXPECT_FALSE(keep.LoadImage(png));
    EXPECT_EQ(keep.width(), 2);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "runs past the end"));
}

TEST(Texture, SamplingWrapsOrClampsAndSpritesClipToTheTexture)
{
    Texture t(2, 1);
    t.SetPixel32(0, 0, {255, 0, 0, 255});
    t.SetPixel32(1, 0, {0, 255, 0, 255});
    EXPECT_EQ(t.Sample(0.25f, 0.5f), Color(1, 0, 0, 1));
    EXPECT_EQ(t.Sample(1.75f, 0.5f), Color(0, 1, 0, 1)); // repeat
    t.wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(t.Sample(-3.0f, 0.5f), Color(1, 0, 0, 1));

    std::unique_ptr<Sprite> sprite(Sprite::Create(&t, Rect(1, 0, 5, 5), {0.5f, 0.5f}, "leaf"));
    EXPECT_EQ(sprite->name(), "leaf");
    EXPECT_EQ(sprite->texture(), &t);
    EXPECT_EQ(sprite->rect(), Rect(1, 0, 1, 1));
    EXPECT_EQ(sprite->size(), Vector2(1, 1));
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{
// A size the pixels could not be made for used to stay behind, so GetPixel read far past them.
TEST(Texture, ScriptsGetAnErrorForSizesPastTheLimitAndTheTextureStaysWhole)
{
    testing::TestWorld w;
    tessary::test::LuaFixture lua;
    Texture t(2, 2, "Pic");
    t.SetPixel32(1, 1, {9, 8, 7, 6});
    lua.SetObject("pic", &t);
    for (const char* size : {"2147483647, 2147483647", "16385, 1", "1, -1", "-2147483648, 4"})
    {
        const std::string error = lua.Error(std::string("pic:Reinitialize(") + size + ")");
        EXPECT_NE(error.find("not a size of 0 to 16384 pixels a side"), std::string::npos)
            << size << ": " << error;
        EXPECT_EQ(t.width(), 2);
        EXPECT_EQ(t.height(), 2);
        EXPECT_EQ(lua.Number("math.floor(pic:GetPixel(1, 1) * 255 + 0.5)"), 9);
    }
    ASSERT_TRUE(lua.Run("pic:Reinitialize(16384, 1)"));
    EXPECT_EQ(t.width(), Texture::MAX_SIZE);
}

TEST(Screen, SetResolutionIsClampedToWhatATextureMayBe)
{
    testing::TestWorld w;
    struct Case
    {
        int width, height, wantWidth, wantHeight;
        bool warned;
    };
    for (const Case& c :
         {Case{2147483647, 2147483647, Texture::MAX_SIZE, Texture::MAX_SIZE, true}, Case{0, -5, 1, 1, true},
          Case{-2147483647 - 1, 20000, 1, Texture::MAX_SIZE, true}, Case{640, 360, 640, 360, false}})
    {
        const size_t before = w.log().Count(LogLevel::Warning);
        Screen::SetResolution(c.width, c.height);
        EXPECT_EQ(Screen::width(), c.wantWidth) << c.width;
        EXPECT_EQ(Screen::height(), c.wantHeight) << c.height;
        EXPECT_EQ(w.log().Count(LogLevel::Warning) > before, c.warned) << c.width;
    }
    Screen::ResetResolution();
}
} // namespace
} // namespace engine
