// Sound as a game's CI hears it: a script plays through the SoundManager and `tessary run
// --audio-out` captures the mix; the test reads the WAV file the player wrote.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

constexpr int RATE = 48000;
constexpr int SPF = RATE / 30;

// A mono 16-bit WAV file of `samples`.
std::string Wav(const std::vector<int16_t>& samples, int rate)
{
    auto le = [](uint32_t v, int bytes)
    {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += char(v >> (8 * i));
        return s;
    };
    const auto data = uint32_t(samples.size() * 2);
    std::string out = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
                      le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
    out.append(reinterpret_cast<const char*>(samples.data()), data);
    return out;
}

std::vector<int16_t> Tone(double hz, double seconds)
{
    std::vector<int16_t> s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lrint(12000 * std::sin(2 * std::numbers::pi * hz * double(i) / RATE)));
    return s;
}

// The game: each step of the timeline on its frame, counted from the first Update.
const char* MAIN = R"(Main = {}
local sm, rm
local started, frame, buzzer = false, -1, nil
local steps = {}
steps[10] = function() Util.Log("game: click voice " .. sm:Play("click", 1, 1)) end
steps[30] = function()
    buzzer = SceneObject.New("buzzer")
    buzzer.transform:SetPosition(-6, 0, 2)
    sm:PlayOn("tone", buzzer, SoundManager.WHEN_GONE.STOP, 1, 1)
end
steps[90] = function() Scene.Destroy(buzzer); buzzer = nil end
steps[100] = function() sm:PlayMusic("music", 0, 1) end
steps[110] = function() sm:SetGroupMute("music", true) end
steps[120] = function() sm:SetGroupMute("music", false) end
steps[130] = function() sm:Pause() end
steps[140] = function() sm:Resume() end
steps[150] = function() sm:StopMusic(0) end
steps[160] = function() Util.Log("game: broken voice " .. sm:Play("broken", 1, 1)) end
steps[170] = function() App.Quit() end

function Update()
    if not started then return end
    frame = frame + 1
    if frame == 0 then Util.Log("game: timeline starts on frame " .. Time.frame) end
    if buzzer then buzzer.transform:SetPosition(-6 + 12 * (frame - 30) / 60, 0, 2) end
    if steps[frame] then steps[frame]() end
end

function Main.main()
    sm = SceneObject.Find("GameManager"):GetComponent(SoundManager)
    rm = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    Util.Log("game: max voices " .. sm.maxVoices)
    rm:Initialize("PublishAssets", function()
        rm:LoadAsset("sfx.quenta3d", {"click", "tone", "music"}, SoundClip, function(list)
            Util.Log("game: loaded " .. #list .. " sounds, the click lasts " .. list[1].length)
            started = true
        end)
    end)
end
)";

struct Capture
{
    int status = -1;
    std::string out;
    std::vector<int16_t> mix; // stereo
    int64_t start = 0;        // the engine frame of the timeline's frame 0
};

Capture Play(const TempFolder& dir, const std::string& wav)
{
    const std::string log = dir / "run.log";
    const std::string command = "cd '" + dir.path() + "' && '" + Player() +
                                "' run src --data data --seed 3 --frames 400 --strict --audio-out " + wav +
                                " >'" + log + "' 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    Capture r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(log), {}, 0};
    const std::string bytes = Slurp(dir / wav);
    if (bytes.size() > 44)
    {
        r.mix.resize((bytes.size() - 44) / 2);
        std::memcpy(r.mix.data(), bytes.data() + 44, r.mix.size() * 2);
    }
    if (const size_t at = r.out.find("timeline starts on frame "); at != std::string::npos)
        r.start = std::stoll(r.out.substr(at + 25));
    return r;
}

double Rms(const std::vector<int16_t>& mix, int channel, int64_t engineFrame)
{
    double sum = 0;
    for (int64_t i = engineFrame * SPF; i < (engineFrame + 1) * SPF && size_t(i * 2 + 1) < mix.size(); ++i)
        sum += std::pow(mix[size_t(i * 2 + channel)] / 32768.0, 2);
    return std::sqrt(sum / SPF);
}

} // namespace

TEST(SoundPlayer, AScriptsSoundsLandInTheCaptureOnTheirFramesAndTheSameRunWritesTheSameBytes)
{
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    Put(dir / "src/bundles/Sfx/click.wav", Wav(std::vector<int16_t>(RATE / 10, 8000), RATE));
    Put(dir / "src/bundles/Sfx/tone.wav", Wav(Tone(500, 6.0), RATE));
    Put(dir / "src/bundles/Sfx/music.wav", Wav(Tone(600, 10.0), RATE));
    std::string broken = Wav(Tone(500, 1.0), RATE);
    broken.resize(broken.size() / 3);
    Put(dir / "src/bundles/Sfx/broken.wav", broken);

    const Capture run = Play(dir, "first.wav");
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_GT(run.start, 0) << run.out;
    EXPECT_NE(run.out.find("game: loaded 3 sounds, the click lasts 0.1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("game: max voices 32"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("audio: first.wav"), std::string::npos) << run.out;
    EXPECT_EQ(run.mix.size(), size_t(run.start + 170 + 1) * SPF * 2) << "one frame of audio per engine frame";

    // The click: its first sample is the first sample of its frame.
    const int64_t click = run.start + 10;
    int64_t first = -1;
    for (size_t i = 0; i < run.mix.size() && first < 0; ++i)
        if (run.mix[i] != 0)
            first = int64_t(i / 2);
    EXPECT_EQ(first, click * SPF);

    // The buzzer crosses from left to right and goes quiet with its object.
    auto side = [&](int64_t f)
    {
        const double l = Rms(run.mix, 0, run.start + f), r = Rms(run.mix, 1, run.start + f);
        return l + r < 1e-4 ? '.' : l > 1.5 * r ? 'L' : r > 1.5 * l ? 'R' : 'C';
    };
    std::string pan;
    for (int64_t f : {32, 40, 60, 80, 88, 92, 95})
        pan += side(f);
    EXPECT_EQ(pan, "LLCRR..") << "frames 32, 40, 60, 80, 88, then after the destruction";

    // Music: on, muted, on, paused, on, stopped, a letter every five frames. A change of volume ramps
    // over the frame it is made on (no click), so each letter is two frames into its step.
    std::string music;
    for (int64_t f = 102; f < 160; f += 5)
        music += Rms(run.mix, 0, run.start + f) > 0.05 ? '#' : '.';
    EXPECT_EQ(music, "##..##..##..");

    // The broken file: one error naming it, and the run went on.
    EXPECT_NE(run.out.find("broken"), std::string::npos);
    EXPECT_NE(run.out.find("game: broken voice 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("truncated"), std::string::npos) << run.out;

    const Capture again = Play(dir, "second.wav");
    EXPECT_EQ(Slurp(dir / "first.wav"), Slurp(dir / "second.wav")) << "same seed, same bytes";
}
