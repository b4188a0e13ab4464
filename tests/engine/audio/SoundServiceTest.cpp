// The mix as a headless run captures it: onsets on frame boundaries, panning, attenuation, groups,
// pause, the voice limit, cross-fades, attached voices, and the same bytes twice.
#include "SoundFixtures.h"

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundService.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::testing
{
namespace
{

// Steps a test world frame by frame and judges the sound service by the samples its loopback
// output captures, or by which voices still play. A voice started between steps is heard from the
// next frame's chunk, and the tests measure windows of the capture with Rms, ToneLevel or
// FirstSound. ChunkStart joins the two clocks: engine frame n owns the audio frames from n * 1600
// up to (n + 1) * 1600, and Time::frame names the newest chunk. Settings and clock are static, so
// they are set before a world is built. The last three tests build their own worlds instead of
// using the fixture.
constexpr int RATE = 48000;
// 48000 / 30 is exactly 1600, or 3200 interleaved values of the stereo capture. A rate that 30
// does not divide would be cut to a whole number here, and ChunkStart would drift away from the
// real chunk edges.
constexpr int SPF = RATE / 30; // frames of audio per engine frame

// Gives each test a new world on a clock reset to zero, so the frame numbers in the tests can be
// counted by hand from the calls to Step.
class SoundServiceTest : public ::testing::Test
{
protected:
    // The settings are replaced before the world is built, so this world's service never exists
    // under the ones saved from outside.
    void SetUp() override
    {
        Time::Reset();
        m_Saved = SoundService::settings;
        SoundService::settings = SoundSettings{SoundOutput::Loopback, "", RATE, true};
        world = std::make_unique<TestWorld>();
        // Borrowed from the world, so it is valid only until TearDown resets the world.
        sound = &world->world().GetSystem<SoundService>();
    }
    void TearDown() override
    {
        // The world goes first, while the loopback settings still stand; only then do the saved
        // ones return. Clips made in a test body are locals and are already destroyed by this
        // point.
        world.reset();
        SoundService::settings = m_Saved;
        Time::Reset();
    }
    // Makes a mono clip at the output rate, so a tone of s seconds lasts s * 30 engine frames. The
    // caller owns the clip and must keep it while voices play it, since Play is handed a bare
    // pointer.
    std::unique_ptr<SoundClip> ToneClip(double hz, double seconds, double amplitude = 0.5)
    {
        return SoundClip::FromSamples(Tone(hz, seconds, RATE, amplitude), 1, RATE, "tone");
    }
    // Refers to the service's own buffer, which grows with each step, so the tests fetch it again
    // for each measurement.
    const std::vector<int16_t>& Mix() const { return sound->Captured(); }
    // The engine frame whose chunk holds audio frame `frame`.
    static int64_t ChunkStart(int64_t engineFrame) { return engineFrame * SPF; }

    std::unique_ptr<TestWorld> world;
    SoundService* sound = nullptr;

private:
    SoundSettings m_Saved;
};

TEST_F(SoundServiceTest, AOneShotStartsOnTheFirstSampleOfItsFrameAndEndsWithItsLength)
{
    // A click of constant level, so its first sample is its onset.
    auto clip = SoundClip::FromSamples(std::vector<int16_t>(RATE / 10, 8000), 1, RATE, "click");
    world->Step(3);
    // Between steps is the start of the next frame: what a script's Update on frame 4 does.
    const uint32_t voice = sound->Play(clip.get(), {});
    // Zero is what Play returns when it starts no voice.
    ASSERT_NE(voice, 0u);
    world->Step(10);
    sound->Play(clip.get(), {}); // frame 14
    world->Step(10);

    EXPECT_EQ(FirstSound(Mix()), ChunkStart(4));
    // 0.1 s is three frames of audio: silent from frame 7 until the second one-shot on frame 14.
    EXPECT_EQ(FirstSound(Mix(), ChunkStart(7)), ChunkStart(14));
    // Frame 0 has a chunk too, hence the + 1: after 3 + 10 + 10 steps Time::frame is 23 and 24
    // chunks, or 38400 audio frames, are captured.
    EXPECT_EQ(sound->CapturedFrames(), ChunkStart(Time::frame + 1));
    EXPECT_FALSE(sound->IsPlaying(voice)) << "a finished one-shot is over";
}

// Samples the balance six times along the path and spells it as letters. The 3 s clip lasts 90
// frames, so it cannot run out during the 60 steps.
TEST_F(SoundServiceTest, ASourcePassingTheListenerPansFromLeftToRight)
{
    auto clip = ToneClip(500, 3.0);
    SoundPlay play;
    play.positional = true;
    play.position = {-6, 0, 1};
    const uint32_t voice = sound->Play(clip.get(), play);
    // Listener at the origin looking along +z: x is to the right.
    std::string trace;
    for (int f = 0; f < 60; ++f)
    {
        // Moves x evenly from -6 at f = 0 to 6 at f = 59. The sampled steps 5, 15 and 25 give
        // about -5, -2.9 and -0.9, left of the listener; 35, 45 and 55 mirror them on the right.
        sound->SetPosition(voice, {-6.0f + 12.0f * float(f) / 59.0f, 0, 1});
        world->Step(1);
        if (f % 10 == 5)
        {
            const int64_t from = ChunkStart(Time::frame);
            const double l = Rms(Mix(), 0, from, from + SPF), r = Rms(Mix(), 1, from, from + SPF);
            // A side counts as louder only from 1.5 times the other; anything closer is C, so a
            // weak pan fails the test instead of passing by a hair.
            trace += l > r * 1.5 ? 'L' : r > l * 1.5 ? 'R' : 'C';
        }
    }
    EXPECT_EQ(trace, "LLLRRR");
}

// Keeps one source fixed in the east and changes only who listens, so a change of side can come
// only from the camera chosen.
TEST_F(SoundServiceTest, TheListenerHearsFromTheBattleCameraElseTheMainCamera)
{
    auto clip = ToneClip(500, 5.0);
    SoundPlay play;
    play.positional = true;
    play.position = {5, 0, 0}; // east of the origin
    sound->Play(clip.get(), play);
    // The main camera looks north (+z): east is on its right. The battle camera looks south.
    SceneObject* main = world->Create("Main Camera");
    main->SetTag(Camera::MAIN_CAMERA_TAG);
    main->AddComponent<Camera>();
    SceneObject* battle = world->Create("Battle Camera");
    // Half a turn about the vertical axis faces this camera south, which puts the same eastern
    // source on its left.
    battle->GetTransform()->SetEulerAngles({0, 180, 0});
    Camera* battleCamera = battle->AddComponent<Camera>();
    // Steps twice and measures only the second frame, so the frame in which the listener changes
    // does not enter the result.
    auto side = [&]
    {
        world->Step(2);
        const int64_t from = ChunkStart(Time::frame);
        const double l = Rms(Mix(), 0, from, from + SPF), r = Rms(Mix(), 1, from, from + SPF);
        return l > 1.5 * r ? 'L' : r > 1.5 * l ? 'R' : 'C';
    };
    std::string heard;
    heard += side();
    SoundService::listenerCamera = battleCamera;
    heard += side();
    battle->SetActive(false); // an inactive battle camera hears nothing: back to the main one
    heard += side();
    // The listener camera is static and would outlast this world, so it is cleared before the
    // camera it names is destroyed.
    SoundService::listenerCamera = {};
    EXPECT_EQ(heard, "RLR");
}

TEST_F(SoundServiceTest, AStereoClipPlayedAtAPositionIsPlacedAndAttenuatedAsAWhole)
{
    auto stereo = SoundClip::FromSamples(Tone(500, 5.0, RATE, 0.5, 2), 2, RATE, "stereo");
    // Plays the clip at one place and returns the left and right levels of the third of four
    // frames, away from the voice's start. The voice is then stopped and one more frame stepped,
    // so it does not sound in the next measurement.
    auto levels = [&](Vector3 at)
    {
        SoundPlay play;
        play.positional = true;
        play.position = at;
        const uint32_t voice = sound->Play(stereo.get(), play);
        world->Step(4);
        const int64_t from = ChunkStart(Time::frame - 1);
        const std::pair<double, double> lr{Rms(Mix(), 0, from, from + SPF), Rms(Mix(), 1, from, from + SPF)};
        sound->Stop(voice);
        world->Step(1);
        return lr;
    };
    const auto right = levels({4, 0, 0}), far = levels({16, 0, 0});
    EXPECT_GT(right.second, 1.5 * right.first) << "to the right";
    // Both places lie in the same direction, so panning is equal and the sum of the channels
    // changes by distance alone: 4 / 16 = 0.25.
    EXPECT_NEAR((far.first + far.second) / (right.first + right.second), 0.25, 0.03) << "four times as far";
}

TEST_F(SoundServiceTest, LoudnessFallsWithDistanceAsOneOverDistance)
{
    auto clip = ToneClip(500, 2.0);
    // Measures five whole frames after the first few have passed. After Step(10) from frame 0 the
    // window is frames 5 to 9. Adding both channels gives one loudness figure for a source
    // straight ahead.
    auto levelAt = [&](float z)
    {
        SoundPlay play;
        play.positional = true;
        play.position = {0, 0, z};
        const uint32_t voice = sound->Play(clip.get(), play);
        world->Step(10);
        const int64_t from = ChunkStart(Time::frame - 5);
        const double level = Rms(Mix(), 0, from, from + SPF * 5) + Rms(Mix(), 1, from, from + SPF * 5);
        sound->Stop(voice);
        world->Step(1);
        return level;
    };
    const double near = levelAt(1), middle = levelAt(2), far = levelAt(8), inside = levelAt(0.5f);
    // Levels are compared with the one at distance 1, so the clip's own amplitude cancels out: 1/2
    // at distance 2 and 1/8 at distance 8. At 0.5 the same formula would give 2, but the gain is
    // held at 1.
    EXPECT_NEAR(middle / near, 0.5, 0.03);
    EXPECT_NEAR(far / near, 0.125, 0.01);
    EXPECT_NEAR(inside / near, 1.0, 0.03) << "closer than the reference distance is not louder";
}

// Plays one tone per group at the same time and tells them apart by pitch. Over the two measured
// frames 600 Hz makes 40 whole cycles and 900 Hz makes 60, so neither tone shows up in the other's
// level.
TEST_F(SoundServiceTest, GroupVolumesAndMutesScaleTheirVoicesOnly)
{
    auto effect = ToneClip(600, 10.0, 0.25);
    auto voiceClip = ToneClip(900, 10.0, 0.25);
    sound->Play(effect.get(), {});
    SoundPlay speech;
    speech.group = SoundGroup::Voice;
    sound->Play(voiceClip.get(), speech);
    struct Row
    {
        const char* what;
        std::function<void()> apply;
        double effects, voice;
    };
    // The rows build on one another, so their order matters. Effects at 0.5 under a master of 0.5
    // give 0.25, while the voice group gets only the master's 0.5. Unmuting the master brings back
    // 0.25, which shows that a mute keeps the volume, and leaves the voice group's own mute in
    // force.
    const Row rows[] = {
        {"as they are", [] {}, 1.0, 1.0},
        {"effects at half", [&] { sound->SetGroupVolume(SoundGroup::Effects, 0.5f); }, 0.5, 1.0},
        {"master at half too", [&] { sound->SetGroupVolume(SoundGroup::Master, 0.5f); }, 0.25, 0.5},
        {"voice muted", [&] { sound->SetGroupMuted(SoundGroup::Voice, true); }, 0.25, 0.0},
        {"master muted", [&] { sound->SetGroupMuted(SoundGroup::Master, true); }, 0.0, 0.0},
        {"master back", [&] { sound->SetGroupMuted(SoundGroup::Master, false); }, 0.25, 0.0},
    };
    world->Step(3);
    double effects0 = 0, voice0 = 0;
    for (const Row& row : rows)
    {
        row.apply();
        world->Step(4);
        // Of the four frames just stepped this takes the second and third, leaving out the one
        // straight after the change.
        const int64_t from = ChunkStart(Time::frame - 2), to = from + SPF * 2;
        const double e = ToneLevel(Mix(), 600, RATE, from, to), v = ToneLevel(Mix(), 900, RATE, from, to);
        // The first row changes nothing and supplies the reference levels; later rows are ratios
        // to it. They are not zero from then on, so the muted rows cannot replace them.
        if (effects0 == 0)
            effects0 = e, voice0 = v;
        EXPECT_NEAR(e / effects0, row.effects, 0.02) << row.what;
        EXPECT_NEAR(v / voice0, row.voice, 0.02) << row.what;
    }
}

// The capture goes on growing with silence during a pause, so frame numbers in the trace still
// match engine frames: 5 sounding, 10 paused, the remaining 10 of the clip's 15, then 5 silent.
TEST_F(SoundServiceTest, PauseHoldsEveryVoiceAndResumeGoesOnWhereItStopped)
{
    auto clip = ToneClip(700, 0.5); // 15 frames
    const uint32_t voice = sound->Play(clip.get(), {});
    world->Step(5);
    sound->SetPaused(true);
    world->Step(10);
    sound->SetPaused(false);
    world->Step(20);
    std::string trace; // a letter per engine frame: sound or silence
    for (int64_t f = 1; f <= 30; ++f)
        trace += Rms(Mix(), 0, ChunkStart(f), ChunkStart(f + 1)) > 0.01 ? '#' : '.';
    // Frames 1-5 sound, 6-15 paused, then the 10 remaining frames, then done.
    EXPECT_EQ(trace, "#####..........##########.....");
    EXPECT_FALSE(sound->IsPlaying(voice));
}

// Never steps the world: the limit is applied inside Play and SetMaxVoices themselves, so the
// effect of each call can be checked at once.
TEST_F(SoundServiceTest, TheVoiceLimitDropsTheOldestOfTheLowestPriority)
{
    auto clip = ToneClip(400, 5.0);
    sound->SetMaxVoices(3);
    SoundPlay low, high;
    high.priority = 5;
    const uint32_t a = sound->Play(clip.get(), low);
    const uint32_t b = sound->Play(clip.get(), high);
    const uint32_t c = sound->Play(clip.get(), low);
    const uint32_t d = sound->Play(clip.get(), low);        // takes a's place
    const uint32_t music = sound->PlayMusic(clip.get(), 0); // not counted
    EXPECT_FALSE(sound->IsPlaying(a));
    EXPECT_TRUE(sound->IsPlaying(b) && sound->IsPlaying(c) && sound->IsPlaying(d) && sound->IsPlaying(music));
    // Lowering the limit ends voices already playing. Of b, c and d the two low ones are
    // candidates, and c is older than d.
    sound->SetMaxVoices(2); // c goes: the oldest low one left
    EXPECT_FALSE(sound->IsPlaying(c));
    SoundPlay lower;
    lower.priority = -1;
    EXPECT_EQ(sound->Play(clip.get(), lower), 0u) << "below every playing voice: not started";
    EXPECT_TRUE(sound->IsPlaying(b) && sound->IsPlaying(d));
    // At the limit again with b and d, a new voice of priority 5 pushes out d and leaves b, its
    // equal.
    const uint32_t e = sound->Play(clip.get(), high); // d is the only low one
    EXPECT_TRUE(sound->IsPlaying(e));
    EXPECT_FALSE(sound->IsPlaying(d));
}

TEST_F(SoundServiceTest, MusicCrossFadesLinearlyBetweenTracks)
{
    // Whole cycles in a frame of audio (15 and 20), so the two tones do not leak into each other.
    auto title = ToneClip(450, 10.0, 0.4);
    auto battle = ToneClip(600, 10.0, 0.4);
    sound->PlayMusic(title.get(), 0);
    world->Step(10);
    const uint32_t second = sound->PlayMusic(battle.get(), 1.0f); // 30 frames
    EXPECT_EQ(sound->Music(), second);
    // Asking for the track already playing returns the same voice and must not restart the fade,
    // or the levels below would come out late.
    EXPECT_EQ(sound->PlayMusic(battle.get(), 1.0f), second) << "the same track goes on";
    std::vector<std::pair<double, double>> levels;
    for (int i = 0; i < 5; ++i)
    {
        // One step, then eight at a time, lands on fade frames 1, 9, 17, 25 and 33 of 30, so the
        // last reading is past the end.
        world->Step(i == 0 ? 1 : 8);
        const int64_t from = ChunkStart(Time::frame);
        levels.emplace_back(ToneLevel(Mix(), 450, RATE, from, from + SPF),
                            ToneLevel(Mix(), 600, RATE, from, from + SPF));
    }
    world->Step(2);
    // In a linear cross-fade the two gains add up to 1, so the sum at any moment is the full
    // level; the first reading serves. The tolerance of 0.04 is a little more than one frame's
    // share of the fade, 1/30.
    const double full = levels[0].first + levels[0].second;
    // At 1/30, 9/30, 17/30, 25/30 and past the end of the fade.
    const double expected[] = {1.0 / 30, 9.0 / 30, 17.0 / 30, 25.0 / 30, 1.0};
    for (size_t i = 0; i < levels.size(); ++i)
    {
        EXPECT_NEAR(levels[i].second / full, expected[i], 0.04) << i;
        EXPECT_NEAR(levels[i].first / full, 1.0 - expected[i], 0.04) << i;
    }
    EXPECT_EQ(sound->PlayingCount(), 1) << "the faded-out track is stopped";
}

// Runs two voices of 15 frames that differ in what they do when their object goes. The same
// SoundPlay is changed between the two calls, so the second voice also loops.
TEST_F(SoundServiceTest, AVoiceOnADestroyedObjectStopsOrFinishesAsAsked)
{
    auto clip = ToneClip(800, 0.5);
    SceneObject* stopper = world->Create("stopper");
    SceneObject* finisher = world->Create("finisher");
    stopper->GetTransform()->SetPosition({0, 0, 1});
    finisher->GetTransform()->SetPosition({0, 0, 1});
    SoundPlay play;
    play.positional = true;
    play.follow = stopper->GetTransform();
    const uint32_t stopping = sound->Play(clip.get(), play);
    play.follow = finisher->GetTransform();
    play.finishWhenGone = true;
    play.loop = true;
    const uint32_t finishing = sound->Play(clip.get(), play);
    world->Step(3);
    world->world().Destroy(stopper);
    world->world().Destroy(finisher);
    world->Step(2);
    // Only 5 of the clip's 15 frames have passed, so this voice was stopped and did not simply run
    // out.
    EXPECT_FALSE(sound->IsPlaying(stopping));
    EXPECT_TRUE(sound->IsPlaying(finishing)) << "finishes where its object was";
    // Brings the total to 35 frames, more than two lengths of the clip; a voice that went on
    // looping would still be playing.
    world->Step(30);
    EXPECT_FALSE(sound->IsPlaying(finishing)) << "a loop whose object is gone plays to its end once";
}

// Slowing the clock to half must turn the 1000 Hz tone into 500 Hz, not just make it quieter, so
// both pitches are measured. A frame holds no whole number of cycles of either, so the limits are
// loose.
TEST_F(SoundServiceTest, FollowingTheTimeScaleLowersThePitchAndStopsWithTheClock)
{
    auto clip = ToneClip(1000, 10.0);
    sound->SetGroupFollowsTimeScale(SoundGroup::Effects, true);
    sound->Play(clip.get(), {});
    world->Step(3);
    Time::SetScale(0.5f);
    world->Step(3);
    int64_t from = ChunkStart(Time::frame);
    EXPECT_GT(ToneLevel(Mix(), 500, RATE, from, from + SPF), 0.2) << "half speed, an octave down";
    EXPECT_LT(ToneLevel(Mix(), 1000, RATE, from, from + SPF), 0.05);
    Time::SetScale(0.0f);
    world->Step(2);
    from = ChunkStart(Time::frame);
    EXPECT_LT(Rms(Mix(), 0, from, from + SPF), 1e-4);
    Time::SetScale(1.0f);
}

// Compares two complete runs sample for sample. The clips have rates other than the output's, and
// the voices move, change pitch and overlap with a music fade, so any of these paths would show a
// difference between runs.
TEST(SoundServiceDeterminism, TheSameRunMixesTheSameBytes)
{
    auto run = []
    {
        Time::Reset();
        const SoundSettings saved = SoundService::settings;
        SoundService::settings = SoundSettings{SoundOutput::Loopback, "", RATE, true};
        std::vector<int16_t> mix;
        {
            TestWorld world;
            auto& sound = world->GetSystem<SoundService>();
            auto a = SoundClip::FromSamples(Tone(300, 0.4, 44100), 1, 44100, "a");
            auto b = SoundClip::FromSamples(Tone(523, 5.0, 22050, 0.3, 2), 2, 22050, "b");
            SceneObject* mover = world.Create("mover");
            for (int f = 0; f < 40; ++f)
            {
                mover->GetTransform()->SetPosition({float(f) - 20.0f, 0, 2});
                // Starts a voice on steps 0, 7, 14, 21, 28 and 35, with pitches 1.0, 1.1, 1.2 and
                // again. At pitch 1.0 the 0.4 s clip lasts 12 frames, so it overlaps the next one.
                if (f % 7 == 0)
                {
                    SoundPlay play;
                    play.positional = true;
                    play.follow = mover->GetTransform();
                    play.pitch = 1.0f + 0.1f * float(f % 3);
                    sound.Play(a.get(), play);
                }
                if (f == 10)
                    sound.PlayMusic(b.get(), 0.5f);
                world.Step(1);
            }
            // Copies the capture, since the service's buffer ends with the world at the close of
            // this block.
            mix = sound.Captured();
        }
        SoundService::settings = saved;
        return mix;
    };
    const auto first = run();
    const auto second = run();
    // 40 steps plus frame 0 make 41 chunks of 1600 stereo frames, or 131200 values.
    ASSERT_EQ(first.size(), size_t(41) * SPF * 2);
    EXPECT_EQ(first, second);
    // Two silent runs would also be equal, so the mix must hold sound for the comparison to mean
    // something.
    EXPECT_GT(Rms(first, 0, 0, int64_t(first.size() / 2)), 0.01);
}

} // namespace
} // namespace engine::testing

namespace engine::testing
{
namespace
{

// Can only be checked where opening a device fails, so it skips itself on a machine that has one.
TEST(SoundServiceDevice, WithoutAnAudioDeviceTheRunGoesOnSilentlyWithOneInfoLine)
{
    const SoundSettings saved = SoundService::settings;
    SoundService::settings = SoundSettings{SoundOutput::Device, "", RATE, false};
    {
        TestWorld world;
        auto& sound = world->GetSystem<SoundService>();
        if (sound.Output() == SoundOutput::Device)
            GTEST_SKIP() << "this machine has an audio device";
        EXPECT_EQ(world.log().Count(LogLevel::Info), 1u);
        EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Sound: no audio device; the run goes on silently"));
        // Voices still start and end as they would.
        auto clip = SoundClip::FromSamples(std::vector<int16_t>(RATE / 10, 1000), 1, RATE, "click");
        const uint32_t voice = sound.Play(clip.get(), {});
        EXPECT_TRUE(sound.IsPlaying(voice));
        // The click lasts three engine frames, so six steps take the voice past its end although
        // nothing is heard.
        world.Step(6);
        EXPECT_FALSE(sound.IsPlaying(voice));
    }
    SoundService::settings = saved;
}

} // namespace
} // namespace engine::testing

namespace engine::testing
{
namespace
{

// A headless run that plays nothing must not pay for the sound library's start (its backends probe
// sound servers); the first voice opens the output and is heard from its own frame on.
TEST(SoundServiceLazyOutput, TheOutputOpensOnTheFirstVoiceAndNotBefore)
{
    Time::Reset();
    const SoundSettings saved = SoundService::settings;
    SoundService::settings = SoundSettings{SoundOutput::Loopback, "", RATE, false};
    {
        TestWorld world;
        auto& sound = world->GetSystem<SoundService>();
        // These steps and the calls after them touch the service without starting a voice; none of
        // them may open the output.
        world.Step(5);
        sound.SetGroupVolume(SoundGroup::Effects, 0.5f);
        sound.StopMusic(0.2f);
        sound.StopAll();
        EXPECT_FALSE(sound.OutputOpened());
        EXPECT_FALSE(sound.HasOutput());
        EXPECT_EQ(sound.CapturedFrames(), 0);

        auto clip = SoundClip::FromSamples(std::vector<int16_t>(RATE / 10, 1000), 1, RATE, "click");
        const uint32_t voice = sound.Play(clip.get(), {});
        EXPECT_TRUE(sound.OutputOpened());
        ASSERT_TRUE(sound.HasOutput());
        EXPECT_TRUE(sound.IsPlaying(voice));
        world.Step(6);
        EXPECT_FALSE(sound.IsPlaying(voice)) << "the voice plays out on the engine clock";
        // Frames stepped before the output opened count as well: 5 + 6 steps leave Time::frame at
        // 11, so 12 * 1600 = 19200. Audio positions therefore match engine frames however late the
        // first voice comes.
        EXPECT_EQ(sound.CapturedFrames(), (Time::frame + 1) * SPF);
    }
    SoundService::settings = saved;
    Time::Reset();
}

} // namespace
} // namespace engine::testing
