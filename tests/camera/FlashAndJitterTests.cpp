#include "camera/GColorFlash.h"
#include "camera/GTweenDivide.h"
#include "camera/KvColorFlash.h"
#include "camera/SpeedLine.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game
{
namespace
{

using engine::Color;
using engine::Material;
using engine::Shader;
using engine::testing::TestWorld;

const Color NORMAL{0.2f, 0.3f, 0.4f, 1.0f};
const Color FLASH{1.0f, 0.0f, 0.0f, 1.0f};

// A character whose skinned mesh renderer shares one material (normal colour NORMAL); the flash
// must change only the character's own copy.
struct Character
{
    explicit Character(TestWorld& w)
    {
        shared->SetColor("_Color", NORMAL);
        shared->SetColor("_RimColor", NORMAL);
        shared->SetFloat("_RimWidth", 0.1f);
        object = w.Create("Hero");
        skin = object->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMaterial(shared.get());
    }
    std::unique_ptr<Material> shared = std::make_unique<Material>(Shader::Find(Shader::DEFAULT));
    engine::SceneObject* object = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;
};

// 'F' while the flash colour shows, '-' while the normal one does, frame by frame.
template <typename Read> std::string Trace(TestWorld& w, int frames, Read read)
{
    std::string trace;
    for (int i = 0; i < frames; ++i)
    {
        w.Step();
        trace += read() == FLASH ? 'F' : '-';
    }
    return trace;
}

TEST(GColorFlash, FlashesOnTheOwnMaterialAndQueuesAtMostMaxCycleFlashes)
{
    // delta 0.09 s at 30 frames a second: a switch every third frame once the first has come.
    struct Case
    {
        int maxCycle;
        int requests;
        const char* trace;
    };
    const Case cases[] = {
        {1, 1, "FFF---------"},
        {1, 2, "FFF---------"}, // the second request finds two switches queued
        {3, 2, "FFF---FFF---"},
        {3, 5, "FFF---FFF---FFF---"},
    };
    for (const Case& c : cases)
    {
        TestWorld w;
        Character hero(w);
        auto* flash = hero.object->AddComponent<GColorFlash>();
        flash->delta = 0.09f;
        flash->maxCycle = c.maxCycle;
        flash->destColor = FLASH;
        for (int i = 0; i < c.requests; ++i)
            flash->AddFlash();
        const std::string expected = c.trace;
        const std::string trace = Trace(w, static_cast<int>(expected.size()),
                                        [&] { return hero.skin->material()->GetColor("_Color"); });
        EXPECT_EQ(trace, expected) << "maxCycle " << c.maxCycle << ", requests " << c.requests;
        EXPECT_EQ(hero.shared->GetColor("_Color"), NORMAL);
        w.Step(4);
        EXPECT_FALSE(flash->IsEnabled()) << "switches itself off when nothing is queued";
    }
}

TEST(GColorFlash, ARequestDuringTheRestoreExtendsTheSequenceAndEndsOnTheNormalColour)
{
    TestWorld w;
    Character hero(w);
    auto* flash = hero.object->AddComponent<GColorFlash>();
    flash->delta = 0.09f;
    flash->maxCycle = 2;
    flash->destColor = FLASH;
    flash->AddFlash();
    w.Step(); // flash colour on, one switch (the restore) left
    EXPECT_FLOAT_EQ(flash->CurCycle(), 1.0f);
    flash->AddFlash(); // three switches now: restore, flash, restore
    const std::string trace = Trace(w, 11, [&] { return hero.skin->material()->GetColor("_Color"); });
    EXPECT_EQ(trace, "FF---FFF---");
}

TEST(GColorFlash, NamedParameterAndAMissingRendererLogsAndSwitchesOff)
{
    TestWorld w;
    Character hero(w);
    auto* flash = hero.object->AddComponent<GColorFlash>();
    flash->colorName = "_RimColor";
    flash->destColor = FLASH;
    flash->AddFlash();
    w.Step();
    EXPECT_EQ(hero.skin->material()->GetColor("_RimColor"), FLASH);
    EXPECT_EQ(hero.skin->material()->GetColor("_Color"), NORMAL);

    auto* bare = w.Create("Prop")->AddComponent<GColorFlash>();
    w.Step();
    EXPECT_FALSE(bare->IsEnabled());
    EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "GColorFlash: no skinned mesh renderer on Prop"));
    bare->AddFlash(); // a later request switches it on, and it flashes nothing
    w.Step(10);
    EXPECT_FALSE(bare->IsEnabled());
}

TEST(KvColorFlash, SwitchesRimColourAndWidthAndStaysOn)
{
    TestWorld w;
    Character hero(w);
    auto* flash = hero.object->AddComponent<KvColorFlash>();
    flash->delta = 0.09f;
    flash->destWidth = 0.9f;
    flash->destColor = Color(0, 1, 0, 1);
    w.Step(); // the first frame reads the normal rim and takes the flash values
    EXPECT_TRUE(flash->IsEnabled());
    flash->setFlashColor(FLASH);
    flash->addFlash();
    flash->addFlash(); // maxCycle 1: still one flash
    Material* own = hero.skin->material();
    const std::string trace = Trace(w, 9, [&] { return own->GetColor("_RimColor"); });
    EXPECT_EQ(trace, "FFF------");
    EXPECT_FLOAT_EQ(own->GetFloat("_RimWidth"), 0.1f);
    EXPECT_TRUE(flash->IsEnabled()) << "waits for the next flash";
    // The last restore left a full interval to wait, so a later flash comes up to delta late.
    flash->addFlash();
    w.Step(2);
    EXPECT_FLOAT_EQ(own->GetFloat("_RimWidth"), 0.1f);
    w.Step();
    EXPECT_FLOAT_EQ(own->GetFloat("_RimWidth"), 0.9f);

    auto* bare = w.Create("Prop")->AddComponent<KvColorFlash>();
    w.Step();
    EXPECT_FALSE(bare->IsEnabled());
    EXPECT_TRUE(
        w.log().Contains(engine::LogLevel::Warning, "KvColorFlash: no skinned mesh renderer on Prop"));
}

TEST(GTweenDivide, JumpsSidesFartherEachFrameWhileShrinking)
{
    TestWorld w;
    auto* o = w.Create("Clone");
    auto* divide = o->AddComponent<GTweenDivide>();
    divide->Begin();
    const float dt = 1.0f / 30.0f;
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i)
    {
        w.Step();
        xs.push_back(o->GetTransform()->GetLocalPosition().x);
    }
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_NEAR(xs[1], 0.5f * dt, 1e-6f);
    EXPECT_NEAR(xs[2], -2 * 0.5f * dt, 1e-6f);
    EXPECT_NEAR(xs[3], 3 * 0.5f * dt, 1e-6f);
    EXPECT_NEAR(o->GetTransform()->GetLocalScale().x, 1.0f - 3 * 0.1f * dt, 1e-6f);

    const float reached = divide->Stop();
    EXPECT_NEAR(reached, 4 * 0.5f * dt, 1e-6f);
    const engine::Vector3 kept = o->GetTransform()->GetLocalPosition();
    w.Step(3);
    EXPECT_EQ(o->GetTransform()->GetLocalPosition(), kept);

    // Begin restarts distance and size but keeps the side the jumps had reached.
    divide->Begin();
    w.Step(2);
    EXPECT_NEAR(o->GetTransform()->GetLocalPosition().x, 0.5f * dt, 1e-6f);
    EXPECT_FLOAT_EQ(o->GetTransform()->GetLocalScale().y, 1.0f - 0.1f * dt);

    // The scale has no floor: it passes zero after ten seconds.
    w.Step(30 * 11);
    EXPECT_LT(o->GetTransform()->GetLocalScale().z, 0.0f);
}

TEST(SpeedLine, FlipsWhenTheIntervalIsExceededAndDropsTheExcess)
{
    engine::WorldSettings settings;
    settings.targetFrameRate = 25; // 0.04 s frames: 0.12 > 0.1 on every third frame
    TestWorld w(settings);
    auto* o = w.Create("Lines");
    o->GetTransform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    o->AddComponent<SpeedLine>();
    std::string signs;
    for (int i = 0; i < 9; ++i)
    {
        w.Step();
        signs += o->GetTransform()->GetLocalScale().x > 0.0f ? '+' : '-';
    }
    EXPECT_EQ(signs, "++---+++-");
    EXPECT_FLOAT_EQ(std::abs(o->GetTransform()->GetLocalScale().x), 2.0f);
}

} // namespace
} // namespace game
