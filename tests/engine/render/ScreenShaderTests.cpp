/*
 * Checks the full-screen shaders, first as plain blits of a small gradient and then as passes on a
 * camera. The gradient tests compare the result with the source pixel by pixel and lean on pixel
 * (2, 2), whose centre in a 5 x 5 picture is exactly (0.5, 0.5), the point the effects turn
 * around. The camera tests put components with an OnScreenPass on the camera object, and rendering
 * sends the picture through them. Those tests change global state, the screen size and the
 * post-processing switch, and put it back before they end.
 */
#include "RenderFixture.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine
{
namespace
{

// A 5 x 5 picture whose pixels all differ: red grows with x, green with y.
std::unique_ptr<Texture> MakeGradient()
{
    // The largest value is 4 * 60 = 240, which still fits a byte. Neighbours differ by 60, so a
    // sample taken from the wrong pixel is plain to see; the centre is (120, 120, 100).
    auto p = std::make_unique<Texture>(5, 5);
    Texture& t = *p;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            t.SetPixel32(x, y, Color32{static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 100, 255});
    return p;
}

TEST(ScreenShaders, ZeroStrengthIsTheIdentityForEveryShader)
{
    const auto gradient = MakeGradient();
    const Texture& src = *gradient;
    Material blur(Shader::Find(Shader::SCREEN_RADIAL_BLUR));
    blur.SetFloat("_Factor", 0.0f);
    Material wave(Shader::Find(Shader::SCREEN_WAVE));
    // Here the fourth number is the strength. The centre and the third number keep working values,
    // so the picture must stay unchanged because of the zero alone.
    wave.SetVector("_P1", {0.5f, 0.5f, 16.0f, 0.0f});
    Material vortex(Shader::Find(Shader::SCREEN_VORTEX));
    vortex.SetVector("_P1", {0.5f, 0.5f, 0.1f, 0.0f});
    Material motion(Shader::Find(Shader::SCREEN_MOTION_BLUR));
    motion.SetFloat("_Value", 0.0f);
    // No shader has this name, yet Find gives something a material can hold, and the blit then has
    // to act as a plain copy.
    Material unknown(Shader::Find("Screen/SomethingElse"));
    // The cast gives the list a single element type; a bare nullptr beside the Material pointers
    // would not compile.
    for (Material* m : {&blur, &wave, &vortex, &motion, &unknown, static_cast<Material*>(nullptr)})
    {
        Texture dst;
        // The destination starts out empty and takes its size from the source.
        Graphics::Blit(&src, &dst, m);
        ASSERT_EQ(dst.width(), 5);
        EXPECT_EQ(dst.Pixels(), src.Pixels()) << (m ? m->shader()->GetName() : "no material");
    }
}

// The source through the screen shader `shader` with the properties `set` gives it.
template <typename F> void Pass(const Texture& source, Texture& out, const char* shader, F&& set)
{
    // Each pass gets a new material, so no property set for one can leak into the next.
    Material m(Shader::Find(shader));
    set(m);
    Graphics::Blit(&source, &out, &m);
}

TEST(ScreenShaders, RadialBlurPullsTowardsItsCentreAndKeepsIt)
{
    const auto gradient = MakeGradient();
    const Texture& src = *gradient;
    Texture dst;
    Pass(src, dst, Shader::SCREEN_RADIAL_BLUR, [](Material& m) { m.SetFloat("_Factor", 1.0f); });
    EXPECT_EQ(dst.GetPixel32(2, 2), src.GetPixel32(2, 2)); // the centre samples only itself
    // The corner averages its way to the centre: redder than itself, less red than the centre... (x = 0 has
    // red 0)
    EXPECT_GT(dst.GetPixel32(0, 0).r, 0);
    // On the way to the centre red runs from 0 to 120, so an average of those samples cannot
    // exceed 120.
    EXPECT_LE(dst.GetPixel32(0, 0).r, src.GetPixel32(2, 2).r);
    // The opposite corner has red 240, the highest in the picture, so samples nearer the centre
    // can only lower it.
    EXPECT_LT(dst.GetPixel32(4, 4).r, 240);
    // A flat picture stays flat under any blur.
    Texture flat(4, 4);
    // Averaging equal pixels must give the same pixel back, even with an off-centre start; weights
    // that did not add up to one would show as a change in brightness.
    flat.Fill(Color32{10, 20, 30, 255});
    Pass(flat, dst, Shader::SCREEN_RADIAL_BLUR,
         [](Material& m)
         {
             m.SetFloat("_Factor", 0.7f);
             m.SetFloat("_StartX", 0.2f);
             m.SetFloat("_StartY", 0.9f);
         });
    for (const Color32& c : dst.Pixels())
        EXPECT_EQ(c, (Color32{10, 20, 30, 255}));
}

TEST(ScreenShaders, VortexAndWaveLeaveTheCentrePixel)
{
    const auto gradient = MakeGradient();
    const Texture& src = *gradient;
    Texture dst;
    Pass(src, dst, Shader::SCREEN_VORTEX, [](Material& m) { m.SetVector("_P1", {0.5f, 0.5f, 0.5f, 0.25f}); });
    EXPECT_EQ(dst.GetPixel32(2, 2), src.GetPixel32(2, 2));
    // The centre of pixel (1, 2) is at (0.3, 0.5), only 0.2 from the middle and so inside the
    // radius of 0.5.
    EXPECT_NE(dst.GetPixel32(1, 2), src.GetPixel32(1, 2)); // a quarter turn near the centre moves it
    // The corner pixel's centre is at (0.1, 0.1), about 0.57 from the middle, just beyond the
    // radius.
    EXPECT_EQ(dst.GetPixel32(0, 0), src.GetPixel32(0, 0)); // outside the radius nothing moves

    Pass(src, dst, Shader::SCREEN_WAVE,
         [](Material& m)
         {
             m.SetVector("_P1", {0.5f, 0.5f, 1.0f, 0.1f});
             m.SetFloat("_Offset", 0.25f);
         });
    EXPECT_EQ(dst.GetPixel32(2, 2), src.GetPixel32(2, 2));
    // Which pixels the wave moves is left open; it is enough that the picture as a whole differs.
    EXPECT_NE(dst.Pixels(), src.Pixels());
}

TEST(ScreenShaders, MotionBlurZoomsTowardsItsPoint)
{
    const auto gradient = MakeGradient();
    const Texture& src = *gradient;
    Texture dst;
    Pass(src, dst, Shader::SCREEN_MOTION_BLUR,
         [](Material& m)
         {
             m.SetFloat("_IterationNumber", 15);
             m.SetFloat("_Value", 0.5f);
             // Matches the 5 x 5 size of the source.
             m.SetVector("_ScreenResolution", {5, 5, 0, 0});
         });
    EXPECT_EQ(dst.GetPixel32(2, 2), src.GetPixel32(2, 2));
    // Along the middle row red grows from 0 to 240. Samples drawn towards the centre therefore
    // raise the left end and lower the right one.
    EXPECT_GT(dst.GetPixel32(0, 2).r, src.GetPixel32(0, 2).r);
    EXPECT_LT(dst.GetPixel32(4, 2).r, src.GetPixel32(4, 2).r);
}

class InvertPass : public Component
{
public:
    int calls = 0;
    void OnScreenPass(RenderTexture* source, RenderTexture* destination) override
    {
        ++calls;
        // The copy comes first because it gives the destination its size and content; the loop
        // then inverts red in place. Two such passes cancel out, while a single one turns black
        // into 255 red.
        Graphics::Blit(source, destination);
        for (Color32& c : destination->Pixels())
            c.r = static_cast<uint8_t>(255 - c.r);
    }
};

TEST(ScreenShaders, CameraPassesRunInOrderOnlyWhenSupportedAndEnabled)
{
    testing::RenderScene s;
    s.camera->backgroundColor = Color(0, 0, 0, 1);
    Screen::SetResolution(8, 8);
    auto* first = s.cameraObject->AddComponent<InvertPass>();
    auto* second = s.cameraObject->AddComponent<InvertPass>();
    RenderTexture image;
    s.camera->Render(image);
    // One render calls each pass once; with both in the chain, red goes from 0 to 255 and back to
    // 0.
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(image.GetPixel32(3, 3).r, 0); // inverted twice

    second->SetEnabled(false);
    s.camera->Render(image);
    EXPECT_EQ(image.GetPixel32(3, 3).r, 255);

    // The switch is global, so it goes back on straight after the one render that needs it off.
    Graphics::SetImagePostProcessingSupported(false);
    s.camera->Render(image);
    Graphics::SetImagePostProcessingSupported(true);
    // Two calls from the first two renders and none from the third, in which the background comes
    // through uninverted.
    EXPECT_EQ(first->calls, 2);
    EXPECT_EQ(image.GetPixel32(3, 3).r, 0);
    Screen::ResetResolution();
}

// A pass on the camera running the named screen shader.
class MaterialPass : public Component
{
public:
    // Borrowed, not owned: it has to live as long as the camera renders with this pass. Left null,
    // the pass is a plain copy.
    Material* material = nullptr;
    void OnScreenPass(RenderTexture* source, RenderTexture* destination) override
    {
        Graphics::Blit(source, destination, material);
    }
};

TEST(ScreenShaders, EachPassChangesTheFrameAroundItsCentreAndKeepsTheCentre)
{
    struct Case
    {
        const char* shader;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set)(Material&);
    };
    const Case cases[] = {
        {Shader::SCREEN_RADIAL_BLUR, [](Material& m) { m.SetFloat("_Factor", 0.5f); }},
        {Shader::SCREEN_WAVE,
         [](Material& m)
         {
             m.SetVector("_P1", {0.5f, 0.5f, 4.0f, 0.05f});
             m.SetFloat("_Offset", 0.1f);
         }},
        {Shader::SCREEN_VORTEX,
         [](Material& m) {
             m.SetVector("_P1", {0.5f, 0.5f, 0.5f, 0.3f});
         }},
        {Shader::SCREEN_MOTION_BLUR,
         [](Material& m)
         {
             m.SetFloat("_Value", 0.3f);
             m.SetVector("_ScreenResolution", {64, 64, 0, 0});
         }},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case, so the passes of earlier cases do not pile up on one camera.
        testing::RenderScene s;
        Screen::SetResolution(64, 64);
        s.camera->backgroundColor = Color(0, 0, 0, 1);
        // The red box begins at x = 0.1 and the green one ends at x = -0.2, so the centre of the
        // view falls between them, on the black background.
        s.Box({0.6f, 0.3f, 4}, Color::Red());
        s.Box({-0.7f, -0.4f, 4}, Color::Green());
        RenderTexture plain;
        ASSERT_TRUE(s.w->GetSystem<RenderSystem>().RenderFrame(plain));
        Material m(Shader::Find(c.shader));
        c.set(m);
        // Added only after the plain frame is drawn, so the two frames differ by this pass alone.
        s.cameraObject->AddComponent<MaterialPass>()->material = &m;
        RenderTexture passed;
        ASSERT_TRUE(s.w->GetSystem<RenderSystem>().RenderFrame(passed));
        int changed = 0;
        for (size_t i = 0; i < plain.Pixels().size(); ++i)
            changed += plain.Pixels()[i] == passed.Pixels()[i] ? 0 : 1;
        // 50 of the 4096 pixels is a low bar: it asks for a visible effect, not for a certain
        // picture.
        EXPECT_GT(changed, 50) << c.shader;
        EXPECT_EQ(passed.GetPixel32(32, 32), plain.GetPixel32(32, 32)) << c.shader;
        Screen::ResetResolution();
    }
}

} // namespace
} // namespace engine
