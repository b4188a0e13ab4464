// The sound service's costs against floors written for this benchmark:
//  - mixing 64 looping voices (32 positional, moving) for frames of 30 fps: our service's frame
//    against a small program driving the same sources directly on OpenAL Soft's loopback device;
//  - decoding a 5-minute Ogg Vorbis track through our stream (worker thread, chunks handed over)
//    into a WAV file, whole process, against `sndfile-convert` of the same file;
//  - the main thread's share of streaming per frame while that track plays.
// Both sides of a pair are timed the same way and alternated; the median and spread of the pairs'
// ratios are printed. `bench_audio --stream-decode IN OUT` is the process the second line times.
#include "support/PairedRuns.h"

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundService.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Compares callables in pairs: MedianOfPairs alternates ours with its floor and times every call.
// For mixing, ServiceMix and DirectMix are built once from the same tones, and each call moves
// their still-playing voices on by 30 frames. For decoding, a call is a whole process, started by
// Spawn: either this program again, which main sends straight to StreamDecode, or sndfile-convert.
// The last part has no floor and reads the service's own streaming counter while a track plays.
// The sound settings and the clock are process-wide, so main sets them again before it makes each
// World.
extern char** environ;

namespace
{

using tessary::bench::MedianOfPairs;
using tessary::bench::PrintPaired;

constexpr int RATE = 48000;
constexpr int FPS = 30;
// Sample frames in one game frame: 48000 / 30 = 1600. The division is exact, so 30 frames render
// precisely one second of audio.
constexpr int SPF = RATE / FPS;
constexpr int VOICES = 64;
constexpr int POSITIONAL = 32;
constexpr int FRAMES_PER_RUN = 30;

// Mono sine at about a quarter of full scale. The voices loop it, so its length should hold whole
// cycles: 2 s of 275 Hz is 550 cycles, and the end meets the start without a click.
std::vector<int16_t> Tone(double hz, double seconds, int rate)
{
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lrint(8000 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return s;
}

// A pure function of voice and frame, so both sides move their sources along the same circles. The
// radius is 2 to 6 by voice % 5, and a frame turns a voice by 0.05 radians; voice 0 at frame 0 is
// at (2, 0.5, 0).
engine::Vector3 Orbit(int voice, int64_t frame)
{
    const float a = float(voice) * 0.7f + float(frame) * 0.05f;
    return {std::cos(a) * (2.0f + float(voice % 5)), 0.5f, std::sin(a) * (2.0f + float(voice % 5))};
}

// The floor: the same 64 sources on a loopback device of its own, positions set each frame, the
// frame rendered and turned into 16-bit samples as a capture would.
class DirectMix
{
public:
    explicit DirectMix(const std::vector<std::vector<int16_t>>& tones)
    {
        m_Device = alcLoopbackOpenDeviceSOFT(nullptr);
        // Pairs of name and value, ended by the 0. The format fixes what alcRenderSamplesSOFT
        // writes: interleaved stereo floats at 48000 Hz, which m_Mix must match. With the limiter
        // off, a loud mix can pass 1.0, hence the clamp when converting.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     RATE,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     ALC_OUTPUT_LIMITER_SOFT,
                                     ALC_FALSE,
                                     0};
        m_Context = alcCreateContext(m_Device, attributes);
        alcMakeContextCurrent(m_Context);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(0.0f);
        m_Buffers.resize(tones.size());
        alGenBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
        // The size is in bytes, two a sample. The 44100 must equal the rate main passes to Tone,
        // or the pitch shifts. The buffers are mono because OpenAL does not place multi-channel
        // ones in space by default.
        for (size_t i = 0; i < tones.size(); ++i)
            alBufferData(m_Buffers[i], AL_FORMAT_MONO16, tones[i].data(), ALsizei(tones[i].size() * 2),
                         44100);
        m_Sources.resize(VOICES);
        alGenSources(VOICES, m_Sources.data());
        for (int i = 0; i < VOICES; ++i)
        {
            const ALuint s = m_Sources[size_t(i)];
            // Sources share the buffers in turn: with 8 tones, sources 0, 8, 16 and so on play the
            // first one.
            alSourcei(s, AL_BUFFER, ALint(m_Buffers[size_t(i) % m_Buffers.size()]));
            alSourcei(s, AL_LOOPING, AL_TRUE);
            alSourcef(s, AL_GAIN, 0.05f);
            alSourcef(s, AL_MAX_DISTANCE, 100.0f);
            // The other 32 stay at the default origin relative to the listener, with no rolloff,
            // so distance never changes their level and they need no position updates.
            if (i >= POSITIONAL)
            {
                alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
            }
        }
        alSourcePlayv(VOICES, m_Sources.data());
        m_Mix.resize(SPF * 2);
        m_Out.resize(SPF * 2);
    }
    ~DirectMix()
    {
        // The order matters: AL calls act on the current context, a buffer still attached to a
        // source cannot be deleted, and a context should not be current when it is destroyed. The
        // device goes last, after its context.
        alcMakeContextCurrent(m_Context);
        alDeleteSources(VOICES, m_Sources.data());
        alDeleteBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_Context);
        alcCloseDevice(m_Device);
    }
    void operator()()
    {
        // The current context is process-wide and the service takes it for its own calls, so each
        // run must claim it back before touching a source.
        alcMakeContextCurrent(m_Context);
        for (int f = 0; f < FRAMES_PER_RUN; ++f, ++m_Frame)
        {
            for (int i = 0; i < POSITIONAL; ++i)
            {
                const engine::Vector3 p = Orbit(i, m_Frame);
                // The z axis is flipped because OpenAL's default listener looks down negative z; a
                // point with positive z from Orbit ends up in front.
                alSource3f(m_Sources[size_t(i)], AL_POSITION, p.x, p.y, -p.z);
            }
            // The last argument counts sample frames, not floats: 1600 of them fill the 3200
            // floats of m_Mix.
            alcRenderSamplesSOFT(m_Device, m_Mix.data(), SPF);
            for (size_t i = 0; i < m_Mix.size(); ++i)
                m_Out[i] = int16_t(std::lrint(std::clamp(m_Mix[i], -1.0f, 1.0f) * 32767.0f));
        }
    }

private:
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    std::vector<ALuint> m_Buffers, m_Sources;
    std::vector<float> m_Mix;
    std::vector<int16_t> m_Out;
    // Runs on across calls, so the orbits continue where the previous run left them.
    int64_t m_Frame = 0;
};

// Ours: the service's frame with the same voices, moved through its API.
class ServiceMix
{
public:
    ServiceMix(engine::SoundService& service, const std::vector<std::unique_ptr<engine::SoundClip>>& clips)
        : m_Service(service)
    {
        m_Service.MakeCurrent();
        // The limit is set before the voices start, so that it covers all 64 of them.
        m_Service.SetMaxVoices(VOICES);
        for (int i = 0; i < VOICES; ++i)
        {
            engine::SoundPlay play;
            play.volume = 0.05f;
            play.loop = true;
            play.positional = i < POSITIONAL;
            play.position = Orbit(i, 0);
            m_Voices.push_back(m_Service.Play(clips[size_t(i) % clips.size()].get(), play));
        }
    }
    void operator()()
    {
        // Counterpart of the context switch in DirectMix: the two sides alternate in one process.
        // The positions are set before EndOfFrame, in the same order as the floor sets and then
        // renders.
        m_Service.MakeCurrent();
        for (int f = 0; f < FRAMES_PER_RUN; ++f)
        {
            ++engine::Time::frame;
            for (int i = 0; i < POSITIONAL; ++i)
                m_Service.SetPosition(m_Voices[size_t(i)], Orbit(i, engine::Time::frame));
            m_Service.EndOfFrame();
        }
    }

private:
    engine::SoundService& m_Service;
    std::vector<uint32_t> m_Voices;
};

// Runs a program found through PATH, with its output discarded, and blocks until it ends, so
// timing a call covers the whole process. Returns the exit code, or -1 if it could not start or
// was ended by a signal; callers need only test for 0.
int Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn. The cast is for the
    // signature; posix_spawnp does not change the strings.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process the decode comparison times: the whole track through a stream into a 16-bit WAV.
int StreamDecode(const char* in, const char* out)
{
    std::ifstream file(in, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(file),
                                                              std::istreambuf_iterator<char>());
    std::string error;
    auto decoder = engine::SoundDecoder::Open(bytes, error);
    if (!decoder)
    {
        std::fprintf(stderr, "%s: %s\n", in, error.c_str());
        return 1;
    }
    // Copied out now, because the decoder is moved into the stream on the next line and the header
    // needs the format at the end.
    const engine::SoundFormat format = decoder->Format();
    engine::SoundStream stream(std::move(decoder), false);
    std::FILE* f = std::fopen(out, "wb");
    if (!f)
        return 1;
    // Zeros hold the header's place, since the sizes are known only after the last chunk; the real
    // header is written over them.
    uint8_t header[44] = {};
    std::fwrite(header, 1, sizeof header, f);
    std::vector<int16_t> chunk;
    int64_t samples = 0;
    while (stream.Next(chunk, true) == engine::SoundStream::Take::Chunk)
    {
        std::fwrite(chunk.data(), 2, chunk.size(), f);
        samples += int64_t(chunk.size());
    }
    // Stores the low n bytes of v, lowest first, as WAV requires: 44100 in 4 bytes becomes 68,
    // 172, 0, 0.
    auto le = [&](size_t at, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            header[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 = 36 plus the data. samples
    // counts both channels: one second of stereo at 44100 Hz is 88200 samples, 176400 data bytes
    // and a size of 176436.
    le(4, uint32_t(36 + samples * 2), 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    le(16, 16, 4);
    le(20, 1, 2);
    le(22, uint32_t(format.channels), 2);
    le(24, uint32_t(format.sampleRate), 4);
    le(28, uint32_t(format.sampleRate * format.channels * 2), 4);
    le(32, uint32_t(format.channels * 2), 2);
    le(34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    le(40, uint32_t(samples * 2), 4);
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, f);
    // Buffered writes may fail only at closing, so the result of fclose decides the exit code.
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--stream-decode")
        return StreamDecode(argv[2], argv[3]);
    engine::Log::SetConsoleEnabled(false);
    // Any value of SMOKE counts, even an empty one.
    const bool smoke = std::getenv("SMOKE") != nullptr;
    const int pairs = smoke ? 3 : 41;

    // ---- mixing 64 voices ----
    {
        engine::SoundService::settings =
            engine::SoundSettings{engine::SoundOutput::Loopback, "", RATE, false};
        engine::Time::Reset();
        // 1/30 s at 48000 Hz is 1600 sample frames, the amount DirectMix renders a frame.
        engine::Time::unscaledDelta = 1.0f / FPS;
        engine::World world;
        std::vector<std::vector<int16_t>> tones;
        std::vector<std::unique_ptr<engine::SoundClip>> clips;
        for (int i = 0; i < 8; ++i)
        {
            tones.push_back(Tone(220.0 * (1 + i * 0.25), 2.0, 44100));
            clips.push_back(engine::SoundClip::FromSamples(tones.back(), 1, 44100, "tone"));
        }
        auto& service = world.GetSystem<engine::SoundService>();
        ServiceMix ours(service, clips);
        DirectMix floor(tones);
        // Passed by reference because a copy of DirectMix would hold the same device and sources,
        // and its destructor would free them twice.
        const auto r = MedianOfPairs(pairs, std::ref(ours), std::ref(floor));
        // A timed call covers 30 frames, hence the division: a median of 0.030 s prints as 1.000
        // ms.
        std::printf("64 voices (32 positional, moving), per 30 fps frame of audio: ours %.3f ms, OpenAL Soft "
                    "driven directly %.3f ms (medians)\n",
                    r.medianA * 1e3 / FRAMES_PER_RUN, r.medianB * 1e3 / FRAMES_PER_RUN);
        PrintPaired("mix 64 voices a frame: sound service / OpenAL loopback by hand", r, "target <= 1.2");
    }

    // ---- a 5-minute Ogg Vorbis track ----
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "tessary-bench-audio";
    std::filesystem::create_directories(work);
    // The track stays in the temporary folder for later runs. The smoke track has its own name, so
    // a 20 s file is never taken for the 300 s one.
    const std::string track = (work / (smoke ? "track-smoke.ogg" : "track.ogg")).string();
    const int seconds = smoke ? 20 : 300;
    if (!std::filesystem::exists(track))
    {
        const std::string s = std::to_string(seconds);
        // -R seeds sox's random numbers with a fixed value, so the plucked strings come out the
        // same whenever the track is made.
        if (Spawn({"sox", "-R", "-n", "-r", "44100", "-c", "2", track, "synth", s, "pluck", "220", "pluck",
                   "330", "tremolo", "3", "40", "gain", "-6"}) != 0)
        {
            std::printf("sox is not installed: no streaming figures\n");
            return 0;
        }
    }
    {
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        const std::string oursOut = (work / "ours.wav").string(), theirsOut = (work / "theirs.wav").string();
        auto ours = [&] { Spawn({self, "--stream-decode", track, oursOut}); };
        auto theirs = [&] { Spawn({"sndfile-convert", "-pcm16", track, theirsOut}); };
        // This untimed run shows whether the tool is there, and reads the track once before the
        // pairs begin.
        if (Spawn({"sndfile-convert", "-pcm16", track, theirsOut}) != 0)
            std::printf("sndfile-convert is not installed (sndfile-programs): no decode comparison\n");
        else
        {
            const auto r = MedianOfPairs(smoke ? 3 : 15, ours, theirs);
            PrintPaired(smoke ? "stream-decode a 20 s Ogg Vorbis to WAV / sndfile-convert, whole process"
                              : "stream-decode a 5-min Ogg Vorbis to WAV / sndfile-convert, whole process",
                        r, "target <= 1.1");
            const auto a = std::filesystem::file_size(oursOut), b = std::filesystem::file_size(theirsOut);
            std::printf("decoded sizes: ours %ju bytes, sndfile-convert %ju bytes\n", uintmax_t(a),
                        uintmax_t(b));
        }
    }
    {
        std::ifstream file(track, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        engine::SoundService::settings =
            engine::SoundSettings{engine::SoundOutput::Loopback, "", RATE, false};
        engine::Time::Reset();
        engine::Time::unscaledDelta = 1.0f / FPS;
        engine::World world;
        auto& service = world.GetSystem<engine::SoundService>();
        auto clip = engine::SoundClip::FromBytes(std::move(bytes), "track", track);
        service.PlayMusic(clip.get(), 0.0f);
        // Frames at the game's pace, so the worker has the time it has in a game: a deterministic run
        // faster than real time makes the mix wait for chunks instead (docs/decisions.md).
        const int frames = smoke ? 30 : 450;
        std::vector<double> perFrame;
        // The counter is a running total, so a frame's share is the difference between two
        // readings. The first is taken after PlayMusic, which keeps the cost of starting out of
        // the per-frame list.
        double before = service.StreamingSeconds();
        auto next = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f)
        {
            // The deadline moves by a fixed 33333 microseconds from the previous deadline, not
            // from the time of waking, so late wake-ups do not add up.
            next += std::chrono::microseconds(1000000 / FPS);
            std::this_thread::sleep_until(next);
            ++engine::Time::frame;
            service.EndOfFrame();
            perFrame.push_back(service.StreamingSeconds() - before);
            before = service.StreamingSeconds();
        }
        // Divides the whole total, including anything counted before the loop, while the median,
        // 99th and maximum come from the loop's frames alone.
        const double mean = service.StreamingSeconds() / frames;
        // Sorted so that percentiles are plain indices: of 450 frames, 225 is the median and 445
        // the 99th. With the 30 smoke frames, the 99th is index 29, the same as the maximum.
        std::sort(perFrame.begin(), perFrame.end());
        std::printf("main thread's streaming per frame, frames paced at 30 fps, over %d frames (%d s of the "
                    "track): mean %.4f ms, "
                    "median %.4f ms, 99th %.4f ms, max %.4f ms (target: mean < 0.05 ms)\n",
                    frames, frames / FPS, mean * 1e3, perFrame[perFrame.size() / 2] * 1e3,
                    perFrame[perFrame.size() * 99 / 100] * 1e3, perFrame.back() * 1e3);
    }
    return 0;
}
