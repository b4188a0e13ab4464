// The sound service: voices on OpenAL Soft (positional or not, looped, faded, attached to a
// transform), music cross-faded between streamed tracks, volume groups, pause, a voice limit, and
// the listener on the battle camera (else the main camera). A world makes one on first use. On the
// loopback device it mixes exactly one frame of audio per engine frame, so a headless run with the
// same seed and feed captures the same bytes.
#pragma once

#include "engine/audio/SoundStream.h"
#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Camera;
class SoundClip;
class Transform;
class World;

enum class SoundGroup : uint8_t
{
    Master,
    Music,
    Effects,
    Voice,
};
constexpr int SOUND_GROUP_COUNT = 4;

enum class SoundOutput : uint8_t
{
    Device,   // the default audio device, mixed in real time (the window)
    Loopback, // mixed frame by frame on the engine clock (headless); captured when a file is named
};

struct SoundSettings
{
    SoundOutput output = SoundOutput::Loopback;
    // Loopback: the WAV file the mix goes to, written whole at the end of the run; empty: none.
    std::string captureFile;
    int sampleRate = 48000;
    // Tests read the mix from memory.
    bool keepCapture = false;
};

// How one voice plays.
struct SoundPlay
{
    float volume = 1.0f;
    float pitch = 1.0f;
    SoundGroup group = SoundGroup::Effects;
    // Which voice gives way at the limit: the lowest priority, then the oldest. A voice of a lower
    // priority than every playing one is not started.
    int priority = 0;
    bool loop = false;
    // At `position` (or on `follow`) in the world; otherwise at the listener, unattenuated.
    bool positional = false;
    Vector3 position{0.0f};
    Handle<Transform> follow;
    // When `follow` is destroyed: stop at once, or finish where it was (a loop plays to its end).
    bool finishWhenGone = false;
};

class SoundService : public WorldSystem
{
public:
    static constexpr int DEFAULT_MAX_VOICES = 32;
    static constexpr float REFERENCE_DISTANCE = 1.0f;
    static constexpr float MAX_DISTANCE = 100.0f;

    // What the next service made uses; the player sets it from its command line.
    static inline SoundSettings settings;
    // The camera the listener follows (the battle camera, set by the camera layer); the main camera
    // while it is null.
    static inline Handle<Camera> listenerCamera;
    static SoundService* Current() { return s_Current; }

    explicit SoundService(World& world);
    ~SoundService() override;
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // After every other system: the frame's changes are all in when it mixes.
    int Order() const override { return 1000; }
    void EndOfFrame() override;

    // ---- voices: a voice is a nonzero number, 0 when it was not started ----
    uint32_t Play(SoundClip* clip, const SoundPlay& play);
    void Stop(uint32_t voice);
    // Moves the voice's volume to `volume` over `seconds` of real time; `stopAtEnd` stops it there.
    void Fade(uint32_t voice, float volume, float seconds, bool stopAtEnd);
    bool IsPlaying(uint32_t voice) const;
    void SetLoop(uint32_t voice, bool loop);
    void SetVolume(uint32_t voice, float volume);
    void SetPitch(uint32_t voice, float pitch);
    void SetPosition(uint32_t voice, const Vector3& position);
    void SetPriority(uint32_t voice, int priority);
    void StopAll();
    int PlayingCount() const { return int(m_Active.size()); }

    // ---- music: one track at a time, cross-faded over `fadeSeconds`; the track already playing
    // goes on ----
    uint32_t PlayMusic(SoundClip* clip, float fadeSeconds, float volume = 1.0f, bool loop = true);
    void StopMusic(float fadeSeconds);
    uint32_t Music() const { return IsPlaying(m_Music) ? m_Music : 0; }

    // ---- groups: a voice's volume is its own times its group's times the master's ----
    void SetGroupVolume(SoundGroup group, float volume);
    float GroupVolume(SoundGroup group) const { return m_Groups[size_t(group)].volume; }
    void SetGroupMuted(SoundGroup group, bool muted);
    bool GroupMuted(SoundGroup group) const { return m_Groups[size_t(group)].muted; }
    // A group that follows the time scale plays slower and lower in slow motion, and stands still
    // at a scale of 0.
    void SetGroupFollowsTimeScale(SoundGroup group, bool follows);
    bool GroupFollowsTimeScale(SoundGroup group) const { return m_Groups[size_t(group)].followsTimeScale; }

    // Pauses every voice; what the scripts ask and what focus loss asks are kept apart.
    void SetPaused(bool paused);
    bool Paused() const { return m_Paused; }
    void SetFocusLost(bool lost);

    // Voices of every group but music; music streams are not counted.
    void SetMaxVoices(int count);
    int MaxVoices() const { return m_MaxVoices; }

    // ---- output ----
    bool HasOutput() const { return m_Context != nullptr; }
    // Whether the output was opened (or tried): a run that plays nothing never opens it.
    bool OutputOpened() const { return m_OpenTried; }
    SoundOutput Output() const { return m_Output; }
    int SampleRate() const { return m_SampleRate; }
    // Loopback: stereo frames mixed so far (kept with settings.keepCapture), 16-bit interleaved.
    const std::vector<int16_t>& Captured() const { return m_Captured; }
    int64_t CapturedFrames() const { return m_MixedFrames; }
    // Writes the capture file (when one was named): whole or not at all. False with the reason.
    bool FinishCapture(std::string& error);
    const std::string& CaptureFile() const { return m_CaptureFile; }

    // Makes the service's OpenAL context the current one again (a program that drives another
    // context beside it: the benchmark's floor).
    void MakeCurrent();
    // Main-thread seconds spent handing streamed chunks to OpenAL, since the service began.
    double StreamingSeconds() const { return m_StreamingSeconds; }

    // Drops the voices of a clip going away and the buffer made of it.
    void ForgetClip(SoundClip& clip);

private:
    struct Voice
    {
        uint32_t generation = 0;
        uint32_t source = 0;
        SoundClip* clip = nullptr;
        SoundGroup group = SoundGroup::Effects;
        bool live = false;
        bool loop = false;
        bool positional = false;
        bool finishWhenGone = false;
        bool stopAtFadeEnd = false;
        bool started = false;  // the source was told to play
        bool alPaused = false; // the source is held (pause, focus, a stopped clock)
        bool streamEnded = false;
        bool failedLogged = false;
        int priority = 0;
        uint64_t order = 0;
        float volume = 1.0f, pitch = 1.0f;
        float fade = 1.0f, fadeFrom = 1.0f, fadeTo = 1.0f, fadeTime = 0.0f, fadeLength = 0.0f;
        float appliedGain = -1.0f, appliedPitch = -1.0f;
        Vector3 position{0.0f}, appliedPosition{1e30f};
        Handle<Transform> follow;
        std::unique_ptr<SoundStream> stream;
        std::vector<uint32_t> streamBuffers; // free buffers of the stream
        std::vector<uint32_t> streamAll;
    };
    struct Group
    {
        float volume = 1.0f;
        bool muted = false;
        bool followsTimeScale = false;
    };

    // Opens the device and its context once; false when there is none (the run goes on silently).
    bool OpenOutput();
    Voice* Find(uint32_t voice);
    const Voice* Find(uint32_t voice) const;
    void Release(uint32_t slot);
    bool MakeRoom(int priority);
    uint32_t BufferOf(SoundClip& clip);
    void Update();
    void UpdateListener();
    void FeedStream(Voice& v);
    void Mix();
    float GainOf(const Voice& v) const;
    bool HeldOf(const Voice& v) const;

    static inline SoundService* s_Current = nullptr;
    World& m_World;

    void* m_Device = nullptr;  // ALCdevice*
    void* m_Context = nullptr; // ALCcontext*
    SoundOutput m_Output = SoundOutput::Loopback;
    int m_SampleRate = 48000;
    bool m_OpenTried = false;
    std::string m_WantedCapture;
    bool m_Deferring = false;
    bool m_Spatialize = false; // a positional stereo clip is placed as a whole

    std::vector<Voice> m_Voices;
    std::vector<uint32_t> m_FreeSlots;
    std::vector<uint32_t> m_Active; // slots of live voices, in start order
    std::vector<uint32_t> m_FreeSources;
    std::vector<SoundClip*> m_BufferedClips;
    uint64_t m_NextOrder = 1;
    uint32_t m_Music = 0;
    int m_MaxVoices = DEFAULT_MAX_VOICES;
    std::array<Group, SOUND_GROUP_COUNT> m_Groups{};
    bool m_Paused = false;
    bool m_FocusLost = false;

    Vector3 m_ListenerPosition{1e30f}, m_ListenerForward{0.0f}, m_ListenerUp{0.0f};

    // Loopback mixing and capture.
    int64_t m_MixedFrames = 0;
    std::vector<float> m_MixBuffer;
    std::vector<int16_t> m_Captured;
    std::vector<int16_t> m_Frame16;
    std::string m_CaptureFile;
    void* m_CaptureStream = nullptr; // FILE* of the temporary capture file
    std::string m_CaptureTemp;
    bool m_CaptureFailed = false;
    std::vector<int16_t> m_StreamChunk;
    std::vector<uint32_t> m_Scratch;
    double m_StreamingSeconds = 0.0;
};

} // namespace engine
