// Sound files as bundles carry them: the formats that play, and every kind of bad file failing alone
// with one clear reason.
#include "SoundFixtures.h"

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundService.h"
#include "engine/core/Error.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// libsndfile 1.2.0 leaves the Vorbis set-up of an Ogg file it gives up on half-way unfreed (inside
// its failed open, nothing of ours holds it); fuzz/lsan.supp says the same for the fuzz target.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}
#endif

namespace engine::testing
{
namespace
{

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> Wav(int rate = 22050, double seconds = 0.2, int channels = 1)
{
    return Encode(Tone(440, seconds, rate, 0.5, channels), channels, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST(SoundDecoderTest, EveryBundleFormatDecodesToItsSamples)
{
    struct Row
    {
        const char* name;
        int format;
        int rate;
        int channels;
        const char* container;
    };
    const Row rows[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, "wav"},
        {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2, "wav"},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, "flac"},
        {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, "ogg vorbis"},
        {"ogg opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, "ogg opus"},
    };
    for (const Row& row : rows)
    {
        const auto tone = Tone(440, 0.5, row.rate, 0.5, row.channels);
        const auto bytes = Encode(tone, row.channels, row.rate, row.format);
        ASSERT_FALSE(bytes.empty()) << row.name;
        auto clip = SoundClip::FromBytes(bytes, "tone", std::string("b:") + row.name);
        EXPECT_EQ(clip->Format().container, row.container) << row.name;
        EXPECT_EQ(clip->channels(), row.channels) << row.name;
        EXPECT_EQ(clip->frequency(), row.rate) << row.name;
        EXPECT_NEAR(clip->length(), 0.5, 0.01) << row.name;
        // Lossy codecs shift and smear a little: compare the levels, not the samples.
        double in = 0, out = 0;
        for (size_t i = 0; i < std::min(tone.size(), clip->Samples().size()); ++i)
            in += std::abs(tone[i]), out += std::abs(clip->Samples()[i]);
        EXPECT_NEAR(out / in, 1.0, 0.05) << row.name;
    }
}

TEST(SoundDecoderTest, BadFilesFailWithOneReasonNamingTheAsset)
{
    auto wav = Wav();
    auto truncated = std::vector<uint8_t>(wav.begin(), wav.begin() + long(wav.size() / 2));
    auto rateZero = wav, rateHuge = wav, hugeLength = wav, noData = wav;
    PutLe32(rateZero, 24, 0);
    PutLe32(rateHuge, 24, 10'000'000);
    PutLe32(hugeLength, 40, 0x7FFFFFF0);
    PutLe32(hugeLength, 4, 0x7FFFFFF8);
    noData.resize(44);
    PutLe32(noData, 40, 0);
    auto ogg = Encode(Tone(440, 1.0, 44100), 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto damagedOgg = ogg;
    for (size_t i = ogg.size() / 3; i < ogg.size() * 2 / 3; ++i)
        damagedOgg[i] ^= 0x5A;
    const auto aiff = Encode(Tone(440, 0.2, 22050), 1, 22050, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    const auto threeChannels =
        Encode(Tone(440, 0.2, 22050, 0.5, 3), 3, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string text = "this is a text file named hit.ogg";
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"empty", {}, "empty"},
        {"text", {text.begin(), text.end()}, "not a sound file"},
        {"truncated wav", truncated, "truncated"},
        {"sample rate 0", rateZero, "not a sound file"},
        {"sample rate 10 MHz", rateHuge, "sample rate 10000000 Hz"},
        {"no samples", noData, "no samples"},
        {"aiff", aiff, "unsupported format AIFF"},
        {"three channels", threeChannels, "3 channels"},
        {"damaged ogg", damagedOgg, ""},
        {"two gigabytes declared", hugeLength, "declares 2147"},
    };
    for (const Row& row : rows)
    {
        try
        {
            SoundClip::FromBytes(row.bytes, "hit", "fx.quenta3d:hit.ogg");
            ADD_FAILURE() << row.name << " was accepted";
        }
        catch (const Error& e)
        {
            const std::string what = e.what();
            EXPECT_NE(what.find("fx.quenta3d:hit.ogg: "), std::string::npos) << row.name << ": " << what;
            EXPECT_NE(what.find(row.reason), std::string::npos) << row.name << ": " << what;
        }
    }
}

TEST(SoundDecoderTest, ALongSoundIsStreamedAndLoopsWithoutAGap)
{
    Time::Reset();
    const SoundSettings saved = SoundService::settings;
    SoundService::settings = SoundSettings{SoundOutput::Loopback, "", 48000, true};
    {
        TestWorld world;
        auto& sound = world->GetSystem<SoundService>();
        // 31 s at 8 kHz: over the decoded limit, so it streams; 400 Hz divides the rate, so the
        // loop joins in phase and any gap shows as silence.
        const auto tone = Tone(400, 31.0, 8000, 0.5);
        auto clip = SoundClip::FromBytes(Encode(tone, 1, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16), "music",
                                         "m:music.flac");
        ASSERT_TRUE(clip->IsStreamed());
        const uint32_t music = sound.PlayMusic(clip.get(), 0);
        // Past the loop point at 31 s, at 30 frames a second.
        world.Step(31 * 30 + 30);
        EXPECT_TRUE(sound.IsPlaying(music));
        const auto& mix = sound.Captured();
        int64_t quietFrames = 0;
        for (int64_t f = 2; f < int64_t(world->FrameCount()); ++f)
            quietFrames += Rms(mix, 0, f * 1600, (f + 1) * 1600) < 0.1;
        EXPECT_EQ(quietFrames, 0);
    }
    SoundService::settings = saved;
}

} // namespace
} // namespace engine::testing
