// The scripts' sound manager: the app losing focus holds every voice apart from the scripts' own
// pause, and a sound is found by its asset name in the loaded bundles.
#include "framework/SoundManager.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundService.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using engine::SoundService;
using engine::testing::TestWorld;

// A mono 16-bit WAV file of a constant level, 0.5 s at 48 kHz.
std::vector<uint8_t> LevelWav()
{
    // Appends the low n bytes of v, lowest first, because WAV fields and samples are
    // little-endian.
    auto le = [](std::vector<uint8_t>& b, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t frames = 24000;
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: 36 header bytes plus 24000 frames of 2 bytes, 48036.
    le(b, 36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(uint8_t(c));
    le(b, 16, 4), le(b, 1, 2), le(b, 1, 2), le(b, 48000, 4), le(b, 96000, 4), le(b, 2, 2), le(b, 16, 2);
    for (char c : std::string("data"))
        b.push_back(uint8_t(c));
    le(b, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        le(b, 6000, 2);
    return b;
}

// Mean absolute level over 1600 sample frames, 1/30 s at 48 kHz. Index i * 2 reads one of two
// interleaved channels; samples past the end count as silence, since the sum is still divided by
// 1600.
double FrameLevel(const std::vector<int16_t>& mix, int64_t frame)
{
    double sum = 0;
    for (int64_t i = frame * 1600; i < (frame + 1) * 1600 && size_t(i * 2) < mix.size(); ++i)
        sum += std::abs(mix[size_t(i * 2)]);
    return sum / 1600;
}

TEST(SoundManagerTest, FocusLossHoldsTheVoicesAndAnAssetNameFindsItsSound)
{
    engine::Time::Reset();
    const engine::SoundSettings saved = SoundService::settings;
    // The settings are static, so they outlive this test; the inner block destroys the world
    // before the saved ones return.
    SoundService::settings = engine::SoundSettings{engine::SoundOutput::Loopback, "", 48000, true};
    {
        TestWorld world;
        engine::AssetBundleBuilder builder("sfx.quenta3d");
        builder.AddFile("assets/level.wav", LevelWav());
        auto bundle = engine::AssetBundle::LoadFromMemory(builder.Build(), "sfx.quenta3d");
        ASSERT_NE(bundle, nullptr);
        auto* manager = world.Create("GameManager")->AddComponent<Tessary::SoundManager>();
        ASSERT_NE(manager->FindClip("LEVEL"), nullptr) << "asset names ignore case";
        EXPECT_EQ(manager->FindClip("missing"), nullptr);
        EXPECT_TRUE(world.log().ContainsText("no playable sound named missing"));

        const uint32_t voice = manager->Play("level", 1, 1);
        world.Step(3);
        world->SetApplicationFocus(false);
        world.Step(3);
        // Pausing while focus is away makes the two holds overlap, so focus returning lifts only
        // one of them.
        manager->Pause();
        world->SetApplicationFocus(true);
        world.Step(3);
        EXPECT_TRUE(manager->IsPaused()) << "focus coming back does not undo the scripts' pause";
        manager->Resume();
        world.Step(3);
        const auto& mix = world->GetSystem<SoundService>().Captured();
        std::string trace;
        // Three steps each: 1 to 3 sound, 4 to 6 lack focus, 7 to 9 are paused, 10 to 12 sound
        // again. The constant 6000 stands far above the threshold, silence far below.
        for (int64_t f = 1; f <= 12; ++f)
            trace += FrameLevel(mix, f) > 1000 ? '#' : '.';
        EXPECT_EQ(trace, "###......###");
        EXPECT_TRUE(manager->IsPlaying(voice));
        // The clip lasts 15 such frames and only 12 steps have run, so the voice stops because of
        // the unload, not by running out.
        bundle->Unload(true);
        EXPECT_FALSE(manager->IsPlaying(voice)) << "its clip went with the bundle";
    }
    SoundService::settings = saved;
}

} // namespace
