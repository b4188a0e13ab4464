#include "UiFixture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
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

} // namespace
} // namespace engine::testing
