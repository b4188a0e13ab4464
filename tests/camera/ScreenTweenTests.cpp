/*
 * Checks the screen effects and tweens by reading back what they leave behind: material
 * parameters, pixels, particle budgets, and object scale and visibility. Timed tests step a test
 * world at a thirtieth of a second per frame, while others set the tween factor or call the screen
 * pass directly and need no frame. Materials made here are owned by the test and handed to
 * components as handles, so each must live as long as its component is used. Several components
 * take in their surroundings when they are added, so the order of setup inside a test matters.
 */
#include "camera/GMaterialShow.h"
#include "camera/GTweenBlur.h"
#include "camera/GTweenDoor.h"
#include "camera/GTweenMaterial.h"
#include "camera/GTweenParticle.h"
#include "camera/GTweenVortex.h"
#include "camera/GTweenWave.h"
#include "camera/MotionBlurEffects.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace game
{
namespace
{

using engine::Material;
using engine::Shader;
using engine::testing::TestWorld;

// The caller owns the result. Components get only a handle to it, so the pointer has to be kept
// for the length of the test.
std::unique_ptr<Material> MakeMaterial(const char* shader)
{
    return std::make_unique<Material>(Shader::Find(shader));
}

// Starts a distortion the way the game camera does (centre, reset, play forward) with `from` 0.1,
// `to` 0.4 over half a second, and reads the tweened parameter frame by frame.
template <typename T> void ExpectTimeline(const char* shader, const char* parameter)
{
    TestWorld w;
    auto material = MakeMaterial(shader);
    auto* cam = w.Create("Camera");
    auto* tween = cam->AddComponent<T>();
    tween->_Material = engine::Handle<Material>(material.get());
    tween->from = 0.1f;
    tween->to = 0.4f;
    tween->duration = 0.5f;
    tween->SetCenter(0.25f, 0.75f);
    tween->ResetToBeginning();
    tween->PlayForward();

    struct Row
    {
        int frame; // frames stepped since the start
        float value;
    };
    // Half a second is 15 frames, so the value rises by 0.3 / 15 = 0.02 a frame: at frame 6 it is
    // 0.1 + 6 * 0.02 = 0.22. Row 0 is read before any frame, so starting the tween must already
    // write the start value.
    const Row rows[] = {{0, 0.1f}, {3, 0.16f}, {6, 0.22f}, {9, 0.28f}, {12, 0.34f}, {14, 0.38f}};
    int stepped = 0;
    for (const Row& row : rows)
    {
        // Steps only the difference to the previous row, so the rows have to be in rising frame
        // order.
        w.Step(row.frame - stepped);
        stepped = row.frame;
        EXPECT_TRUE(tween->IsEnabled()) << parameter << " at frame " << row.frame;
        EXPECT_NEAR(material->GetFloat(parameter), row.value, 1e-4f)
            << parameter << " at frame " << row.frame;
        EXPECT_NEAR(tween->value, row.value, 1e-4f);
    }
    // 17 frames in all, two past the end, and the value must stop at 0.4 without overshooting.
    w.Step(3);
    EXPECT_FALSE(tween->IsEnabled()) << parameter << ": a finished distortion switches its pass off";
    EXPECT_NEAR(material->GetFloat(parameter), 0.4f, 1e-6f);

    tween->PlayForward();
    w.Step(2);
    tween->Stop(); // back to the start value, switched off
    EXPECT_FALSE(tween->IsEnabled());
    // No frame runs after Stop, so the start value has to be written by the call itself.
    EXPECT_NEAR(material->GetFloat(parameter), 0.1f, 1e-6f);
}

TEST(Distortions, TweenTheirParameterFromStartToEndAndSwitchOff)
{
    ExpectTimeline<GTweenBlur>(Shader::SCREEN_RADIAL_BLUR, "_Factor");
    ExpectTimeline<GTweenWave>(Shader::SCREEN_WAVE, "_Offset");
    ExpectTimeline<GTweenVortex>(Shader::SCREEN_VORTEX, "_Offset");
}

TEST(Distortions, CentresReachTheMaterialEvenBeforeTheFirstFrame)
{
    TestWorld w;
    auto blurMaterial = MakeMaterial(Shader::SCREEN_RADIAL_BLUR);
    auto waveMaterial = MakeMaterial(Shader::SCREEN_WAVE);
    auto vortexMaterial = MakeMaterial(Shader::SCREEN_VORTEX);
    auto* cam = w.Create("Camera");
    auto* blur = cam->AddComponent<GTweenBlur>();
    auto* wave = cam->AddComponent<GTweenWave>();
    auto* vortex = cam->AddComponent<GTweenVortex>();
    blur->_Material = engine::Handle<Material>(blurMaterial.get());
    wave->_Material = engine::Handle<Material>(waveMaterial.get());
    vortex->_Material = engine::Handle<Material>(vortexMaterial.get());

    blur->SetCenter(0.2f, 0.3f);
    EXPECT_FLOAT_EQ(blurMaterial->GetFloat("_StartX"), 0.2f);
    EXPECT_FLOAT_EQ(blurMaterial->GetFloat("_StartY"), 0.3f);

    // The width and strength come from the component's tuning at creation.
    wave->SetCenter(0.6f, 0.4f);
    // The first two numbers are the centre and the last two the tuning. All four share one vector,
    // so setting the centre writes the tuning along with it.
    EXPECT_EQ(waveMaterial->GetVector("_P1"), engine::Vector4(0.6f, 0.4f, 16.0f, 0.03f));
    vortex->SetCenter(0.5f, 0.5f);
    EXPECT_EQ(vortexMaterial->GetVector("_P1"), engine::Vector4(0.5f, 0.5f, 0.1f, 0.1f));

    // SetWave alone changes nothing on screen until the next centre.
    wave->SetWave(4.0f, 0.2f);
    EXPECT_EQ(waveMaterial->GetVector("_P1"), engine::Vector4(0.6f, 0.4f, 16.0f, 0.03f));
    wave->SetCenter(0.1f, 0.9f);
    EXPECT_EQ(waveMaterial->GetVector("_P1"), engine::Vector4(0.1f, 0.9f, 4.0f, 0.2f));
}

TEST(Distortions, ADefaultBlurHoldsItsStrengthForItsWholeRun)
{
    TestWorld w;
    auto material = MakeMaterial(Shader::SCREEN_RADIAL_BLUR);
    auto* blur = w.Create("Camera")->AddComponent<GTweenBlur>();
    blur->_Material = engine::Handle<Material>(material.get());
    // Only the duration is set. The start and end values stay at their defaults, and the constant
    // 0.03 shows that these are equal.
    blur->duration = 0.2f;
    blur->ResetToBeginning();
    blur->PlayForward();
    // The run is 6 frames long and the loop looks at frames 0 to 4, all inside it. The two steps
    // that follow make 7, just past the end.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(blur->IsEnabled());
        EXPECT_FLOAT_EQ(material->GetFloat("_Factor"), 0.03f);
        w.Step();
    }
    w.Step(2);
    EXPECT_FALSE(blur->IsEnabled());
}

// A 16 x 16 picture with a bright left half, for the passes.
void FillHalves(engine::RenderTexture& t)
{
    t.Reinitialize(16, 16);
    // The hard edge between columns 7 and 8 gives a blur something to change. On a picture of one
    // colour a working blur would look like a plain copy.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            t.SetPixel32(x, y,
                         x < 8 ? engine::Color32{250, 250, 250, 255} : engine::Color32{10, 10, 10, 255});
}

TEST(MotionBlurEffects, WritesItsParametersOnlyWhileOnAndWithAShader)
{
    TestWorld w;
    auto* cam = w.Create("Camera");
    auto* blur = cam->AddComponent<MotionBlurEffects>();
    // This frame has to pass before the test turns the blur on, or the component's own first frame
    // would turn it off again.
    w.Step(); // the first frame switches it off
    EXPECT_FALSE(blur->startBlur);
    engine::RenderTexture src, dst;
    FillHalves(src);

    blur->startBlur = true; // on, but no shader: the picture passes unchanged
    blur->OnScreenPass(&src, &dst);
    // The target picture was never given a size, so equal pixels also show that the unchanged path
    // fills it completely.
    EXPECT_EQ(dst.Pixels(), src.Pixels());
    EXPECT_EQ(blur->material(), nullptr);

    blur->CurShader = Shader::Find(Shader::SCREEN_MOTION_BLUR);
    blur->Intensity = 0.4f;
    blur->OffsetX = 0.25f;
    blur->IterationNumber = 20.0f;
    blur->OnScreenPass(&src, &dst);
    Material* m = blur->material();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->GetFloat("_IterationNumber"), 20.0f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Value"), 0.4f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Value2"), 0.25f);
    // The test never sets this one, so 0.5 is the component's own default coming through.
    EXPECT_FLOAT_EQ(m->GetFloat("_Value3"), 0.5f);
    // The resolution is taken from the source picture, 16 by 16, with the last two numbers left at
    // zero.
    EXPECT_EQ(m->GetVector("_ScreenResolution"), engine::Vector4(16, 16, 0, 0));
    EXPECT_NE(dst.Pixels(), src.Pixels());

    blur->startBlur = false; // off again: unchanged, and the material keeps its last values
    // A changed intensity makes a stray write visible: had the pass touched the material while
    // off, 0.1 would be read below instead of 0.4.
    blur->Intensity = 0.1f;
    blur->OnScreenPass(&src, &dst);
    EXPECT_EQ(dst.Pixels(), src.Pixels());
    EXPECT_FLOAT_EQ(m->GetFloat("_Value"), 0.4f);
}

TEST(MotionBlurEffects, SwitchingOffDropsTheMaterialAndANewOneIsMadeOnNextUse)
{
    TestWorld w;
    auto* blur = w.Create("Camera")->AddComponent<MotionBlurEffects>();
    blur->CurShader = Shader::Find(Shader::SCREEN_MOTION_BLUR);
    // The first call makes the material and later calls return the same one. A handle is used
    // because it turns null when the material is destroyed, where a plain pointer would dangle.
    engine::Handle<Material> first(blur->material());
    ASSERT_TRUE(first.Get());
    EXPECT_EQ(blur->material(), first.Get());
    blur->SetEnabled(false);
    EXPECT_EQ(first.Get(), nullptr) << "the material goes at once";
    blur->SetEnabled(true);
    Material* second = blur->material();
    ASSERT_NE(second, nullptr);
    // The new material is checked by its shader and not by comparing addresses, since the freed
    // address may be used again.
    EXPECT_EQ(second->shader(), Shader::Find(Shader::SCREEN_MOTION_BLUR));
}

TEST(MotionBlurEffects, SwitchesItselfOffWhereImagesAreNotPostProcessed)
{
    // This is set through a static call and not on the world, so the test has to put it back
    // itself. It must be off before the component's first frame.
    engine::Graphics::SetImagePostProcessingSupported(false);
    TestWorld w;
    auto* blur = w.Create("Camera")->AddComponent<MotionBlurEffects>();
    w.Step();
    engine::Graphics::SetImagePostProcessingSupported(true);
    EXPECT_FALSE(blur->IsEnabled());
}

TEST(GMaterialShow, CopiesThroughItsMaterialOrUnchangedWithout)
{
    TestWorld w;
    auto* show = w.Create("Camera")->AddComponent<GMaterialShow>();
    engine::RenderTexture src, dst;
    FillHalves(src);
    show->OnScreenPass(&src, &dst);
    EXPECT_EQ(dst.Pixels(), src.Pixels());
    auto material = MakeMaterial(Shader::SCREEN_RADIAL_BLUR);
    material->SetFloat("_Factor", 0.8f);
    show->_Material = engine::Handle<Material>(material.get());
    show->OnScreenPass(&src, &dst);
    EXPECT_NE(dst.Pixels(), src.Pixels());
}

TEST(GTweenMaterial, TweensANumberOrAColourOfTheOwnOrTheSharedMaterial)
{
    TestWorld w;
    auto shared = MakeMaterial(Shader::DEFAULT);
    // Set on the shared material first, so the renderer's own copy starts with the parameter and
    // the shared 1.0 can be compared afterwards.
    shared->SetFloat("_Alpha", 1.0f);
    auto* a = w.Create("A");
    auto* b = w.Create("B");
    auto* ra = a->AddComponent<engine::MeshRenderer>();
    auto* rb = b->AddComponent<engine::MeshRenderer>();
    ra->SetSharedMaterial(shared.get());
    rb->SetSharedMaterial(shared.get());

    auto* number = a->AddComponent<GTweenMaterial>(); // takes the renderer beside it
    number->SetModifyName("_Alpha");
    number->fromNumber = 1.0f;
    number->toNumber = 0.0f;
    // Setting the factor applies the value at once, with no frame needed: 1 + (0 - 1) * 0.25 =
    // 0.75.
    number->SetTweenFactor(0.25f);
    EXPECT_FLOAT_EQ(number->valueNumber, 0.75f);
    EXPECT_FLOAT_EQ(ra->material()->GetFloat("_Alpha"), 0.75f);
    EXPECT_NE(ra->material(), shared.get()) << "the renderer's own copy changes";
    EXPECT_FLOAT_EQ(shared->GetFloat("_Alpha"), 1.0f);

    auto* colour = b->AddComponent<GTweenMaterial>();
    colour->modifyStyle = GTweenMaterial::ModifyStyle::Color;
    colour->SetModifyName("_Color");
    colour->fromColor = engine::Color(1, 0, 0, 1);
    colour->toColor = engine::Color(0, 0, 1, 0);
    // With this on, the tween writes to the material both renderers use and makes no copy for its
    // own renderer. Alpha is blended like the other channels, from 1 to 0.5.
    colour->sharedMateral = true;
    colour->SetTweenFactor(0.5f);
    EXPECT_EQ(shared->GetColor("_Color"), engine::Color(0.5f, 0, 0.5f, 0.5f))
        << "every user of it sees the change";
    EXPECT_EQ(colour->valueColor, engine::Color(0.5f, 0, 0.5f, 0.5f));
}

TEST(GTweenMaterial, AMissingParameterOrAnUnusedStyleChangesNothing)
{
    TestWorld w;
    auto shared = MakeMaterial(Shader::DEFAULT);
    auto* o = w.Create("A");
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(shared.get());
    struct Case
    {
        GTweenMaterial::ModifyStyle style;
        const char* name;
    };
    // Two ways to have nothing to do: a supported style with a parameter the material lacks, and
    // vector styles with a parameter that does exist. The second pair shows that the style alone
    // is enough to stop the write.
    for (const Case c : {Case{GTweenMaterial::ModifyStyle::Number, "_NoSuchThing"},
                         Case{GTweenMaterial::ModifyStyle::Color, "_NoSuchThing"},
                         Case{GTweenMaterial::ModifyStyle::Vector2, "_Color"},
                         Case{GTweenMaterial::ModifyStyle::Vector3, "_Color"}})
    {
        auto* t = o->AddComponent<GTweenMaterial>();
        t->modifyStyle = c.style;
        t->SetModifyName(c.name);
        t->fromNumber = 5.0f;
        t->toNumber = 6.0f;
        // A marker outside the range of 5 to 6. A tween that worked out its value before finding
        // the parameter missing would leave 5.5 here.
        t->valueNumber = -1.0f;
        t->fromColor = engine::Color(0, 0, 0, 0);
        t->SetTweenFactor(0.5f);
        EXPECT_FLOAT_EQ(t->valueNumber, -1.0f) << c.name;
        EXPECT_EQ(t->valueColor, engine::Color::White()) << c.name;
        EXPECT_FALSE(r->material()->HasProperty("_NoSuchThing"));
        EXPECT_EQ(r->material()->GetColor("_Color"), engine::Color::White());
    }
    // Without any renderer the tween runs and does nothing.
    auto* lone = w.Create("Lone")->AddComponent<GTweenMaterial>();
    lone->SetModifyName("_Color");
    lone->PlayForward();
    // 40 frames are 1.33 s, longer than the default duration, so the tween must have ended and
    // switched itself off even with nothing to change.
    w.Step(40);
    EXPECT_FALSE(lone->IsEnabled());
}

TEST(GTweenParticle, ScalesEveryBudgetItFoundTruncatingTowardsZero)
{
    TestWorld w;
    auto* root = w.Create("Fx");
    auto* child = w.Create("Sparks", root->GetTransform());
    auto* off = w.Create("Off", root->GetTransform());
    auto* a = root->AddComponent<engine::ParticleSystem>();
    auto* b = child->AddComponent<engine::ParticleSystem>();
    auto* c = off->AddComponent<engine::ParticleSystem>();
    a->maxParticles = 50;
    b->maxParticles = 7;
    c->maxParticles = 40;
    // Budgets and the inactive child must be settled before the tween is added, because it finds
    // the systems and records their counts at that moment.
    off->SetActive(false); // only active descendants are found
    auto* tween = root->AddComponent<GTweenParticle>();
    EXPECT_EQ(tween->SystemCount(), 2u);
    tween->fromNumber = 1.0f;
    tween->toNumber = 0.0f;
    struct Row
    {
        float f;
        int a, b;
    };
    // The percentage is 1 minus the factor, applied to the recorded counts: at 0.33, 50 * 0.67 =
    // 33.5 becomes 33 and 7 * 0.67 = 4.69 becomes 4. The third row asks for more than the second,
    // which fails if the tween scales the already reduced budgets.
    for (const Row r : {Row{0.0f, 50, 7}, Row{0.5f, 25, 3}, Row{0.33f, 33, 4}, Row{1.0f, 0, 0}})
    {
        tween->SetTweenFactor(r.f);
        EXPECT_EQ(a->maxParticles, r.a) << r.f;
        EXPECT_EQ(b->maxParticles, r.b) << r.f;
    }
    EXPECT_EQ(c->maxParticles, 40);
    // Both budgets stand at 0 here, so 100 can only come from the recorded 50. A percentage above
    // 1 is not cut off.
    tween->SetPercent(2.0f); // the recorded counts stay the reference
    EXPECT_EQ(a->maxParticles, 100);
}

TEST(GTweenDoor, ClosesToNothingAndHidesThenReopensVisible)
{
    TestWorld w;
    auto* panel = w.Create("Panel");
    // An uneven scale, so that reopening has to bring back the panel's own size and not simply 1
    // on each axis.
    panel->GetTransform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    auto* door = panel->AddComponent<GTweenDoor>();
    door->duration = 0.2f;
    door->PlayForward();
    // The run takes 6 frames: this is halfway, still visible, and the five steps further on end it
    // with two to spare.
    w.Step(3);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_GT(panel->GetTransform()->GetLocalScale().x, 0.0f);
    w.Step(5);
    EXPECT_EQ(panel->GetTransform()->GetLocalScale(), engine::Vector3(0.0f));
    EXPECT_FALSE(panel->activeSelf());

    door->PlayReverse();
    EXPECT_TRUE(panel->activeSelf()) << "shown before it grows";
    // Ten frames are more than the six the way back needs. Hiding depends on ending closed, not on
    // merely reaching an end.
    w.Step(10);
    EXPECT_EQ(panel->GetTransform()->GetLocalScale(), engine::Vector3(2.0f, 1.0f, 1.0f));
    EXPECT_TRUE(panel->activeSelf()) << "a door that ends open stays shown";
}

} // namespace
} // namespace game
