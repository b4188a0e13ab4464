#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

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
