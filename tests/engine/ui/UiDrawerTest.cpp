#include "UiFixture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/text/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"

namespace engine::testing
{
namespace
{

class UiDrawerTest : public UiFixture
{
protected:
    void Frame(RenderTexture& image)
    {
        w.Step(1);
        w->GetSystem<RenderSystem>().RenderFrame(image);
    }
    static int CountColour(const Texture& t, Color32 c, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += t.GetPixel32(x, y) == c ? 1 : 0;
        return n;
    }
};

TEST_F(UiDrawerTest, FrameShowsImagesTextsAndLabelsOverTheCameraImage)
{
    // A red square in the middle, a half-faded white one over its right half.
    SceneObject* red = Element("Red", canvasObject, {0, 0}, {100, 100}, false);
    red->AddComponent<Image>()->SetColor(Color::Red());
    SceneObject* white = Element("White", canvasObject, {50, 0}, {100, 100}, false);
    auto* whiteImage = white->AddComponent<Image>();
    whiteImage->SetAlpha(0.5f);
    // A sprite: the right half of a 2 x 1 texture, green.
    Texture texture(2, 1);
    texture.SetPixel(0, 0, Color::Blue());
    texture.SetPixel(1, 0, Color::Green());
    SceneObject* pic = Element("Pic", canvasObject, {-400, 0}, {40, 40}, false);
    Sprite sprite;
    sprite.Set(&texture, Rect(1, 0, 1, 1), {0.5f, 0.5f});
    pic->AddComponent<Image>()->SetSprite(&sprite);
    SceneObject* label = Element("Digits", canvasObject, {0, -200}, {300, 40}, false);
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("88");
    struct Gui : Component
    {
        void OnImmediateGui() override
        {
            GuiStyle style;
            style.fontSize = 20;
            style.textColor = Color::Green();
            ImmediateGui::Label(Rect(0, 0, 400, 100), "FPS:30", style);
        }
    };
    ImmediateGui::Use(w.world());
    w.Create("Gui")->AddComponent<Gui>();

    RenderTexture image;
    Frame(image);
    ASSERT_EQ(image.width(), 1280);
    EXPECT_EQ(image.GetPixel32(600, 360), Color32::From(Color::Red()));
    Color32 mixed = image.GetPixel32(680, 360);
    EXPECT_NEAR(mixed.r, 255, 1);
    EXPECT_NEAR(mixed.g, 128, 1);
    EXPECT_EQ(image.GetPixel32(720, 360),
              Color32::From(Color(0.5f, 0.5f, 0.5f, 1.0f))); // over the black background
    EXPECT_EQ(image.GetPixel32(240, 360), Color32::From(Color::Green()));
    // The digits fill part of their cells only; the label sits at the top-left, y counted down.
    int lit = CountColour(image, Color32::From(Color::White()), 490, 140, 790, 180);
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, 2 * 24 * 40);
    EXPECT_GT(CountColour(image, Color32::From(Color::Green()), 0, 700, 120, 720), 20);
    EXPECT_EQ(CountColour(image, Color32::From(Color::Green()), 0, 600, 120, 690), 0);
}

TEST_F(UiDrawerTest, GlyphsLandWhereTheLayoutPutsThemWithTheirInk)
{
    // "H" in white at 40 pixels, from the top-left of a 200 x 100 rectangle centred on the screen.
    SceneObject* label = Element("H", canvasObject, {0, 0}, {200, 100}, false);
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("H");
    RenderTexture image;
    Frame(image);
    ASSERT_EQ(text->Mesh().VertexCount(), 4);
    const Vector3 lo = text->Mesh().Vertices()[0].position, hi = text->Mesh().Vertices()[2].position;
    // The ink box on the screen (the overlay maps the canvas centre to 640, 360).
    int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.GetPixel32(x, y).r > 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "nothing drawn";
    EXPECT_NEAR(x0, 640 + lo.x, 1.0f);
    EXPECT_NEAR(y0, 360 + lo.y, 1.0f);
    EXPECT_NEAR(x1 + 1, 640 + hi.x, 1.0f);
    EXPECT_NEAR(y1 + 1, 360 + hi.y, 1.0f);
    EXPECT_NEAR(x0, 540, 5); // at the rectangle's left edge
    EXPECT_NEAR(y1 + 1, 410 - (text->ResolvedFont()->Metrics(40).lineHeight - 29) / 2, 8); // below its top
    // Solid stems, an open gap between them above the bar.
    const int row = y1 - (y1 - y0) / 5, middle = (x0 + x1) / 2;
    EXPECT_EQ(image.GetPixel32(x0 + 2, row), Color32::From(Color::White()));
    EXPECT_EQ(image.GetPixel32(x1 - 2, row), Color32::From(Color::White()));
    EXPECT_EQ(image.GetPixel32(middle, row), Color32::From(Color::Black()));
}

TEST_F(UiDrawerTest, ChineseAndBadBytesDrawAndAMissingFontWarnsOnce)
{
    SceneObject* label = Element("Failure", canvasObject, {0, 0}, {400, 100}, false);
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(32);
    text->SetFontName("NoSuchFont");
    text->SetText("\xE5\x8A\xA0\xE8\xBD\xBD\xE5\xA4\xB1\xE8\xB4\xA5"); // four CJK characters
    RenderTexture image;
    Frame(image);
    text->SetAllDirty();
    Frame(image);
    EXPECT_EQ(text->Mesh().VertexCount(), 4 * 4);
    EXPECT_GT(CountColour(image, Color32::From(Color::White()), 440, 310, 840, 410), 200);
    size_t warnings = 0;
    for (const LogEntry& e : w.log().Entries())
        warnings += e.message.find("NoSuchFont") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(text->ResolvedFont(), Font::Default());

    text->SetText("a\xFF"); // a glyph, then one replacement glyph: never a read past the end
    Frame(image);
    EXPECT_EQ(text->Mesh().VertexCount(), 2 * 4);
}

} // namespace
} // namespace engine::testing
