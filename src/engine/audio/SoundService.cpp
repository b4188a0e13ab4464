/*
 * Plays clips and music as voices on OpenAL sources, either on the audio device or on a loopback
 * device that mixes into memory. Play sets up a voice and returns a handle; setters mostly store
 * values, and EndOfFrame runs Update, which ends finished voices, sends changed values, feeds
 * streams and starts or pauses sources. On loopback Mix then renders the frame's samples and hands
 * them to the capture, which FinishCapture completes. Voices live in reused slots, with m_Active
 * listing the live ones in start order. Without a context Play returns 0 and EndOfFrame does
 * nothing.
 */
#include "engine/audio/SoundService.h"

#include "engine/content/OutputFile.h"

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundLibraries.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace engine
{

namespace
{

ALCdevice* DeviceOf(void* p)
{
    return static_cast<ALCdevice*>(p);
}

// OpenAL's world is right-handed with -z ahead; ours is left-handed with +z ahead: x and y agree.
void ToAl(const Vector3& v, ALfloat out[3])
{
    // Positions and directions both go through this flip, so the listener and the sources stay in
    // one space: (1, 2, 3) becomes (1, 2, -3).
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The default device. On a machine without one the system's audio libraries write their reasons to
// standard error, a dozen lines for what the run says in one; they are kept back unless the user
// asked the sound library for its log (ALSOFT_LOGLEVEL).
ALCdevice* OpenDefaultDevice()
{
    if (std::getenv("ALSOFT_LOGLEVEL"))
        return alcOpenDevice(nullptr);
    // Flushed before the switch so that text already buffered still reaches the real standard
    // error, and again after the open so that text buffered meanwhile goes to /dev/null.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    // The redirect needs both descriptors: without a saved copy there would be no way back, so the
    // messages are then let through.
    if (saved >= 0 && quiet >= 0)
        dup2(quiet, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (saved >= 0)
    {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (quiet >= 0)
        close(quiet);
    return device;
}

// Bounds of the pitch sent to OpenAL once the time scale is multiplied in. AL_PITCH must be
// positive, so a pitch of 0 or below is sent as 1/64.
constexpr float MIN_PITCH = 1.0f / 64.0f;
constexpr float MAX_PITCH = 16.0f;

void PutLe32(uint8_t* p, uint32_t v)
{
    // Written byte by byte, lowest first, so the result does not depend on the machine's byte
    // order: 48000 (0xBB80) becomes 80 BB 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// A 16-bit stereo PCM header for `frames` frames.
std::array<uint8_t, 44> WavHeader(int sampleRate, int64_t frames)
{
    std::array<uint8_t, 44> h{};
    const auto data = uint32_t(std::min<int64_t>(frames * 4, 0xFFFFFFF0ll));
    std::memcpy(h.data(), "RIFF", 4);
    PutLe32(h.data() + 4, 36 + data);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    PutLe32(h.data() + 16, 16);
    PutLe16(h.data() + 20, 1);
    PutLe16(h.data() + 22, 2);
    PutLe32(h.data() + 24, uint32_t(sampleRate));
    // Bytes per second: a frame is two channels of two bytes, so 48000 Hz gives 192000.
    PutLe32(h.data() + 28, uint32_t(sampleRate) * 4);
    PutLe16(h.data() + 32, 4);
    PutLe16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    PutLe32(h.data() + 40, data);
    return h;
}

} // namespace

SoundService::SoundService(World& world) : m_World(world)
{
    s_Current = this;
    m_SampleRate = std::clamp(settings.sampleRate, 8000, 192000);
    m_Output = settings.output;
    m_WantedCapture = settings.captureFile;
    // Opening a device starts the sound library's backends (probing sound servers, spawning helpers),
    // which a run that plays nothing should not pay for. The window's device, a named capture and a
    // kept capture start from the first frame; otherwise the first voice opens the output.
    if (m_Output == SoundOutput::Device || !m_WantedCapture.empty() || settings.keepCapture)
        OpenOutput();
}

bool SoundService::OpenOutput()
{
    // The open is tried once and its outcome kept, so a machine without sound does not pay for a
    // new attempt at each Play.
    if (m_OpenTried)
        return m_Context != nullptr;
    m_OpenTried = true;
    std::string error;
    if (!LoadOpenAl(error))
    {
        m_Output = SoundOutput::Loopback;
        return false;
    }
    if (m_Output == SoundOutput::Device)
    {
        ALCdevice* device = OpenDefaultDevice();
        const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
        ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
        if (context && alcMakeContextCurrent(context))
        {
            m_Device = device;
            m_Context = context;
            // The device may run at another rate than the one in the settings; m_SampleRate then
            // follows the device.
            ALCint rate = 0;
            alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
            if (rate > 0)
                m_SampleRate = rate;
        }
        else
        {
            if (context)
                alcDestroyContext(context);
            if (device)
                alcCloseDevice(device);
            Log::Info("Sound: no audio device; the run goes on silently");
            // Switching the output here lets the next block run in the same call. Voices then
            // still advance and end as the frames are mixed, although nobody hears them.
            m_Output = SoundOutput::Loopback;
        }
    }
    if (m_Output == SoundOutput::Loopback)
    {
        ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
        // Float out, without the limiter: levels stay linear and silence is exactly zero.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     m_SampleRate,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     ALC_OUTPUT_LIMITER_SOFT,
                                     ALC_FALSE,
                                     0};
        ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
        if (context && alcMakeContextCurrent(context))
        {
            m_Device = device;
            m_Context = context;
        }
        else
        {
            if (context)
                alcDestroyContext(context);
            if (device)
                alcCloseDevice(device);
            Log::Info("Sound: the sound library cannot mix; the run goes on silently");
        }
    }
    if (m_Context)
    {
        // With this model and a rolloff of 1, a positional voice is at full gain up to the
        // reference distance, at half gain at twice that distance, and fades no further beyond the
        // maximum distance. The zero Doppler factor keeps movement from bending the pitch.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(0.0f);
        m_Deferring = alIsExtensionPresent("AL_SOFT_deferred_updates");
        m_Spatialize = alIsExtensionPresent("AL_SOFT_source_spatialize");
    }
    // A capture is fed by Mix, which runs on loopback alone, so no file is started for a device or
    // without a context.
    m_CaptureFile = m_Output == SoundOutput::Loopback && m_Context ? m_WantedCapture : std::string();
    if (!m_CaptureFile.empty())
    {
        // Written next to its target and renamed at the end, so the file is whole or absent.
        const std::filesystem::path target = std::filesystem::absolute(m_CaptureFile);
        // The temporary file sits in the target's own directory, which keeps the rename within one
        // file system: out/run.wav is written as out/.run.wav.part.
        m_CaptureTemp = (target.parent_path() / ("." + target.filename().string() + ".part")).string();
        if (FILE* f = std::fopen(m_CaptureTemp.c_str(), "wb"))
        {
            // A header for zero frames holds the first 44 bytes; FinishCapture writes over it once
            // the number of frames is known.
            const auto header = WavHeader(m_SampleRate, 0);
            m_CaptureFailed = std::fwrite(header.data(), 1, header.size(), f) != header.size();
            m_CaptureStream = f;
        }
        else
        {
            m_CaptureFailed = true;
            Log::Error("Sound: cannot write the capture {}", m_CaptureFile);
        }
    }
    return m_Context != nullptr;
}

SoundService::~SoundService()
{
    // Goes first because it detaches the buffers and puts the sources on the free list, which the
    // loop below empties. OpenAL refuses to delete a buffer that a source still uses, and the
    // deletions need the context, so that is destroyed after them.
    StopAll();
    if (m_Context)
    {
        for (uint32_t source : m_FreeSources)
            alDeleteSources(1, &source);
        for (SoundClip* clip : m_BufferedClips)
        {
            alDeleteBuffers(1, &clip->buffer);
            clip->buffer = 0;
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        alcCloseDevice(DeviceOf(m_Device));
    }
    // The stream is still open here only if FinishCapture did not take it, so the partial file is
    // dropped and the target is left untouched.
    if (m_CaptureStream)
    {
        std::fclose(static_cast<FILE*>(m_CaptureStream));
        std::error_code ec;
        std::filesystem::remove(m_CaptureTemp, ec);
    }
    if (s_Current == this)
        s_Current = nullptr;
}

// ---------------------------------------------------------------- voices

SoundService::Voice* SoundService::Find(uint32_t voice)
{
    // A handle holds slot + 1 in its low 16 bits and the generation in its high 16: slot 2 in
    // generation 5 is 0x00050003. Low bits of zero wrap to a huge slot and fail the size test.
    // Once the slot is reused, its generation is 6 and the old handle finds nothing.
    const uint32_t slot = (voice & 0xFFFF) - 1;
    if (voice == 0 || slot >= m_Voices.size())
        return nullptr;
    Voice& v = m_Voices[slot];
    return v.live && (v.generation & 0xFFFF) == (voice >> 16) ? &v : nullptr;
}

const SoundService::Voice* SoundService::Find(uint32_t voice) const
{
    return const_cast<SoundService*>(this)->Find(voice);
}

// Uploads a clip's samples on first use and keeps the buffer name in the clip, so voices of the
// same clip share one buffer. Returns 0 on failure and leaves the clip without a buffer, so a
// later Play tries again.
uint32_t SoundService::BufferOf(SoundClip& clip)
{
    if (clip.buffer != 0)
        return clip.buffer;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    const auto& samples = clip.Samples();
    alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 ALsizei(samples.size() * sizeof(int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        Log::Error("Sound: the sound library refused the samples of {}", clip.GetName());
        return 0;
    }
    // From here the clip must stay alive or go through ForgetClip, because the destructor reaches
    // its buffer through the raw pointer in m_BufferedClips.
    clip.buffer = buffer;
    m_BufferedClips.push_back(&clip);
    return buffer;
}

// Makes way for one more voice under the limit, which music neither counts towards nor gives way
// to. An equal priority is enough to displace: with a limit of 2 and voices of priority 5 and 3, a
// new 3 replaces the old 3, while a new 2 is refused.
bool SoundService::MakeRoom(int priority)
{
    int counted = 0;
    int victim = -1;
    for (uint32_t slot : m_Active)
    {
        const Voice& v = m_Voices[slot];
        if (v.group == SoundGroup::Music)
            continue;
        ++counted;
        // m_Active is in start order: the first of the lowest priority is the oldest of them.
        if (victim < 0 || v.priority < m_Voices[size_t(victim)].priority)
            victim = int(slot);
    }
    if (counted < m_MaxVoices)
        return true;
    if (victim < 0 || m_Voices[size_t(victim)].priority > priority)
        return false;
    Release(uint32_t(victim));
    return counted - 1 < m_MaxVoices;
}

uint32_t SoundService::Play(SoundClip* clip, const SoundPlay& play)
{
    // OpenOutput stands last so that a null clip or a limit of zero does not open a device. The 0
    // returned on failure is no voice's handle, since the low bits of a real one are at least 1.
    if (!clip || m_MaxVoices <= 0 || !OpenOutput())
        return 0;
    if (play.group != SoundGroup::Music && !MakeRoom(play.priority))
        return 0;
    std::unique_ptr<SoundStream> stream;
    // Music streams from the bundle's bytes even when it is short enough to have been decoded.
    if (clip->IsStreamed() || (play.group == SoundGroup::Music && clip->Bytes()))
    {
        std::string error;
        auto decoder = SoundDecoder::Open(clip->Bytes(), error);
        if (!decoder)
        {
            Log::Error("Sound: {} cannot be played: {}", clip->GetName(), error);
            return 0;
        }
        stream = std::make_unique<SoundStream>(std::move(decoder), play.loop);
    }
    else if (BufferOf(*clip) == 0)
        return 0;

    ALuint source = 0;
    if (!m_FreeSources.empty())
    {
        source = m_FreeSources.back();
        m_FreeSources.pop_back();
    }
    else
    {
        // Clears an older error, so that the test below speaks for alGenSources alone.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return 0;
    }
    uint32_t slot;
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        // The slot must fit the handle's low 16 bits as slot + 1; the last one allowed, 0xFFFE,
        // gives 0xFFFF. The source goes back to the free list so that it is not lost.
        if (m_Voices.size() >= 0xFFFF)
        {
            m_FreeSources.push_back(source);
            return 0;
        }
        slot = uint32_t(m_Voices.size());
        m_Voices.emplace_back();
    }
    Voice& v = m_Voices[slot];
    // Worked out before the reset below wipes the old value. The count stays within the handle's
    // 16 bits and skips 0: after 0xFFFF comes 1.
    const uint32_t generation = v.generation + 1 == 0x10000 ? 1 : v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.live = true;
    v.source = source;
    v.clip = clip;
    v.group = play.group;
    v.loop = play.loop;
    v.positional = play.positional;
    v.finishWhenGone = play.finishWhenGone;
    v.priority = play.priority;
    v.order = m_NextOrder++;
    v.volume = std::max(0.0f, play.volume);
    v.pitch = play.pitch;
    v.position = play.position;
    v.follow = play.follow;
    // A target to follow overrides the position asked for, so the voice starts where the target is
    // now.
    if (Transform* t = v.follow.Get())
        v.position = t->GetPosition();
    v.stream = std::move(stream);

    // A voice without a position is placed on the listener with no rolloff, so it keeps its gain
    // wherever the camera goes. Sources are recycled, so position, velocity and distances are set
    // anew rather than left from the previous voice.
    alSourcei(source, AL_SOURCE_RELATIVE, v.positional ? AL_FALSE : AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, v.positional ? 1.0f : 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, REFERENCE_DISTANCE);
    alSourcef(source, AL_MAX_DISTANCE, MAX_DISTANCE);
    const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(source, AL_POSITION, origin);
    alSourcefv(source, AL_VELOCITY, origin);
    // OpenAL Soft otherwise places mono sounds in space and plays stereo ones flat; set
    // explicitly, the voice's own choice counts for both.
    if (m_Spatialize)
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, v.positional ? AL_TRUE : AL_FALSE);
    if (v.stream)
    {
        // Looping stays off on the source because the queue holds only pieces of the sound;
        // SoundStream does the repeating. streamAll keeps the four names for deletion, while
        // streamBuffers lists those that are free to fill, at first all of them.
        alSourcei(source, AL_BUFFER, 0);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        v.streamAll.resize(4);
        alGenBuffers(ALsizei(v.streamAll.size()), v.streamAll.data());
        v.streamBuffers = v.streamAll;
    }
    else
    {
        alSourcei(source, AL_BUFFER, ALint(clip->buffer));
        alSourcei(source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    }
    // The source is not started here: the next Update sends gain, pitch and position first, then
    // plays it. Appending keeps m_Active in start order.
    m_Active.push_back(slot);
    return (generation << 16) | (slot + 1);
}

// Ends a voice and returns its source and slot for reuse; a second call does nothing. The clip's
// shared buffer is only detached, while the stream's own buffers are deleted, which OpenAL allows
// only after the detaching.
void SoundService::Release(uint32_t slot)
{
    Voice& v = m_Voices[slot];
    if (!v.live)
        return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    m_FreeSources.push_back(v.source);
    v.stream.reset();
    // Stopping and detaching above unqueued them all.
    if (!v.streamAll.empty())
        alDeleteBuffers(ALsizei(v.streamAll.size()), v.streamAll.data());
    v.streamAll.clear();
    v.streamBuffers.clear();
    v.live = false;
    v.clip = nullptr;
    v.follow.Reset();
    // Keeps the order of the rest, on which MakeRoom relies to find the oldest voice. Callers that
    // walk m_Active itself while releasing go from the back for the same reason: the entries still
    // to come do not move.
    std::erase(m_Active, slot);
    m_FreeSlots.push_back(slot);
}

void SoundService::Stop(uint32_t voice)
{
    if (Voice* v = Find(voice))
        Release(uint32_t(v - m_Voices.data()));
}

void SoundService::StopAll()
{
    while (!m_Active.empty())
        Release(m_Active.back());
    m_Music = 0;
}

void SoundService::Fade(uint32_t voice, float volume, float seconds, bool stopAtEnd)
{
    Voice* v = Find(voice);
    if (!v)
        return;
    v->fadeFrom = v->fade;
    // A fade is a factor on the voice's volume, so the target is divided by it: volume 0.5 faded
    // to 0.25 gives 0.5. It starts from the present factor, so a fade that interrupts another does
    // not jump.
    v->fadeTo = std::max(0.0f, volume) / (v->volume > 0.0f ? v->volume : 1.0f);
    if (v->volume <= 0.0f)
    {
        // No factor can raise a volume of zero, so the target becomes the volume and the factor
        // climbs from 0 to 1 instead.
        v->volume = std::max(0.0f, volume);
        v->fadeFrom = v->fade = 0.0f;
        v->fadeTo = 1.0f;
    }
    v->fadeTime = 0.0f;
    v->fadeLength = std::max(0.0f, seconds);
    v->stopAtFadeEnd = stopAtEnd;
    // A length of zero marks that no fade is running, so an immediate change has to be completed
    // here rather than in Update.
    if (v->fadeLength <= 0.0f)
    {
        v->fade = v->fadeTo;
        if (stopAtEnd)
            Release(uint32_t(v - m_Voices.data()));
    }
}

bool SoundService::IsPlaying(uint32_t voice) const
{
    return Find(voice) != nullptr;
}

void SoundService::SetLoop(uint32_t voice, bool loop)
{
    Voice* v = Find(voice);
    if (!v)
        return;
    v->loop = loop;
    // A stream repeats inside SoundStream, so the flag goes there; setting it on the source would
    // repeat the queued chunks.
    if (v->stream)
        v->stream->SetLoop(loop);
    else
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void SoundService::SetVolume(uint32_t voice, float volume)
{
    // Stored here and sent by the next Update if the resulting gain changed. Pitch and position
    // work the same way; a stale handle is ignored.
    if (Voice* v = Find(voice))
        v->volume = std::max(0.0f, volume);
}

void SoundService::SetPitch(uint32_t voice, float pitch)
{
    if (Voice* v = Find(voice))
        v->pitch = pitch;
}

void SoundService::SetPosition(uint32_t voice, const Vector3& position)
{
    // Lasts only for a voice that follows nothing: Update overwrites the position of a following
    // voice from its target.
    if (Voice* v = Find(voice))
        v->position = position;
}

void SoundService::SetPriority(uint32_t voice, int priority)
{
    if (Voice* v = Find(voice))
        v->priority = priority;
}

// ---------------------------------------------------------------- music

uint32_t SoundService::PlayMusic(SoundClip* clip, float fadeSeconds, float volume, bool loop)
{
    fadeSeconds = std::max(0.0f, fadeSeconds);
    // Asking for the track that plays keeps it going: a screen entered again does not restart it.
    if (const Voice* current = Find(m_Music); current && current->clip == clip && clip)
        return m_Music;
    // The old track fades out as a voice of its own while the new one fades in over the same time.
    // It goes even if the new track cannot be played, so a null clip simply stops the music.
    StopMusic(fadeSeconds);
    SoundPlay play;
    play.group = SoundGroup::Music;
    play.volume = volume;
    play.loop = loop;
    m_Music = Play(clip, play);
    if (m_Music && fadeSeconds > 0.0f)
    {
        // Found without a check because Play has just made it and nothing has run since. No update
        // has run either, so the voice is silent from its first sample.
        Voice* v = Find(m_Music);
        v->fade = v->fadeFrom = 0.0f;
        v->fadeTo = 1.0f;
        v->fadeLength = fadeSeconds;
    }
    return m_Music;
}

void SoundService::StopMusic(float fadeSeconds)
{
    if (Voice* v = Find(m_Music))
        Fade(m_Music, 0.0f, fadeSeconds, true), (void)v;
    // The handle is forgotten at once although the voice may still be fading; Update releases it
    // when the fade ends.
    m_Music = 0;
}

// ---------------------------------------------------------------- groups, pause, limit

void SoundService::SetGroupVolume(SoundGroup group, float volume)
{
    // NaN and infinity become 1, since clamp would let a NaN through into every gain of the group.
    m_Groups[size_t(group)].volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 4.0f) : 1.0f;
}

void SoundService::SetGroupMuted(SoundGroup group, bool muted)
{
    m_Groups[size_t(group)].muted = muted;
}

void SoundService::SetGroupFollowsTimeScale(SoundGroup group, bool follows)
{
    m_Groups[size_t(group)].followsTimeScale = follows;
}

void SoundService::SetPaused(bool paused)
{
    // Only a flag: Update pauses and resumes the sources. It is kept apart from the lost focus, so
    // regaining the focus does not undo a pause.
    m_Paused = paused;
}

void SoundService::SetFocusLost(bool lost)
{
    m_FocusLost = lost;
}

void SoundService::SetMaxVoices(int count)
{
    // A limit of 0 ends the sounds outside the music group and makes Play refuse new ones, music
    // included. Each pass below releases one counted voice, so the loop ends.
    m_MaxVoices = std::clamp(count, 0, 255);
    // The newest give way first when the limit drops below what plays.
    for (;;)
    {
        int counted = 0;
        for (uint32_t slot : m_Active)
            counted += m_Voices[slot].group != SoundGroup::Music;
        if (counted <= m_MaxVoices)
            break;
        uint32_t victim = 0;
        bool found = false;
        for (uint32_t slot : m_Active)
            if (m_Voices[slot].group != SoundGroup::Music &&
                (!found || m_Voices[slot].priority < m_Voices[victim].priority))
                victim = slot, found = true;
        Release(victim);
    }
}

float SoundService::GainOf(const Voice& v) const
{
    const Group& master = m_Groups[size_t(SoundGroup::Master)];
    const Group& group = m_Groups[size_t(v.group)];
    if (master.muted || group.muted)
        return 0.0f;
    // For a voice in the Master group the master volume is already the group volume and must not
    // count twice. Otherwise volume 0.8, fade 0.5, group 0.5 and master 0.5 give 0.1.
    return v.volume * v.fade * group.volume * (v.group == SoundGroup::Master ? 1.0f : master.volume);
}

bool SoundService::HeldOf(const Voice& v) const
{
    // A held voice keeps its source, its place in the sound and its fade, and goes on from there.
    // A time scale of zero holds only the groups that follow it.
    return m_Paused || m_FocusLost || (m_Groups[size_t(v.group)].followsTimeScale && Time::scale <= 0.0f);
}

void SoundService::ForgetClip(SoundClip& clip)
{
    // Voices go first: they point at the clip and their sources use its buffer, which could not be
    // deleted while attached. Call this before the clip goes away.
    for (size_t i = m_Active.size(); i-- > 0;)
        if (m_Voices[m_Active[i]].clip == &clip)
            Release(m_Active[i]);
    if (clip.buffer != 0 && m_Context)
    {
        alDeleteBuffers(1, &clip.buffer);
        clip.buffer = 0;
    }
    std::erase(m_BufferedClips, &clip);
}

// ---------------------------------------------------------------- the frame

void SoundService::MakeCurrent()
{
    if (m_Context)
        alcMakeContextCurrent(static_cast<ALCcontext*>(m_Context));
}

void SoundService::EndOfFrame()
{
    if (!m_Context)
        return;
    // Runs before the mix so that this frame's changes are heard in this frame's samples.
    Update();
    if (m_Output == SoundOutput::Loopback)
        Mix();
}

void SoundService::UpdateListener()
{
    Camera* camera = listenerCamera.Get();
    // An absent or inactive listener camera gives way to the main one; without either, the
    // listener stands at the origin and looks along +z.
    if (!camera || !camera->GetSceneObject() || !camera->GetSceneObject()->activeInHierarchy())
        camera = Camera::main();
    Transform* t = camera ? camera->GetTransform() : nullptr;
    const Vector3 position = t ? t->GetPosition() : Vector3(0.0f);
    const Vector3 forward = t ? t->Forward() : Vector3(0, 0, 1);
    const Vector3 up = t ? t->Up() : Vector3(0, 1, 0);
    if (position == m_ListenerPosition && forward == m_ListenerForward && up == m_ListenerUp)
        return;
    m_ListenerPosition = position, m_ListenerForward = forward, m_ListenerUp = up;
    ALfloat p[3], o[6];
    ToAl(position, p);
    ToAl(forward, o);
    // AL_ORIENTATION takes six floats, the forward vector followed by the up vector.
    ToAl(up, o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
}

void SoundService::FeedStream(Voice& v)
{
    ALint processed = 0;
    // Buffers that have been played through come off the queue and become free to fill again.
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        v.streamBuffers.push_back(buffer);
    }
    // On the loopback device the mix waits for the worker, so the same run queues the same chunks;
    // on a device a late chunk is taken next frame.
    const bool wait = m_Output == SoundOutput::Loopback;
    while (!v.streamBuffers.empty() && !v.streamEnded)
    {
        const SoundStream::Take take = v.stream->Next(m_StreamChunk, wait);
        if (take == SoundStream::Take::NotReady)
            break;
        if (take == SoundStream::Take::End)
        {
            // Chunks already queued still play out; Update releases the voice once the source has
            // stopped.
            v.streamEnded = true;
            if (std::string error = v.stream->Error(); !error.empty() && !v.failedLogged)
            {
                v.failedLogged = true;
                Log::Error("Sound: {} cannot be decoded further: {}", v.clip->GetName(), error);
            }
            break;
        }
        // Taken only once a chunk is in hand, so a stream that is not ready keeps its free buffers
        // for the next frame.
        const ALuint buffer = v.streamBuffers.back();
        v.streamBuffers.pop_back();
        const SoundFormat& f = v.stream->Format();
        alBufferData(buffer, f.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, m_StreamChunk.data(),
                     ALsizei(m_StreamChunk.size() * sizeof(int16_t)), f.sampleRate);
        alSourceQueueBuffers(v.source, 1, &buffer);
    }
}

void SoundService::Update()
{
    // Voices that ran out in the last mix end now.
    for (size_t i = m_Active.size(); i-- > 0;)
    {
        Voice& v = m_Voices[m_Active[i]];
        // A voice not yet started, or paused, has not run out, so its state is not asked for.
        if (!v.started || v.alPaused)
            continue;
        ALint state = AL_PLAYING;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED)
            continue;
        if (!v.stream || v.streamEnded)
            Release(m_Active[i]);
        else
            v.started = false; // ran dry on a device: played again once fed
    }

    // Changes up to alProcessUpdatesSOFT take effect together, so voices started in one frame
    // start in step. Leaving the function in between would keep them back.
    if (m_Deferring)
        alDeferUpdatesSOFT();
    UpdateListener();
    const float dt = Time::unscaledDelta;
    // Releasing reorders nothing but shortens the list: walk a copy of the slots.
    m_Scratch.assign(m_Active.begin(), m_Active.end());
    for (uint32_t slot : m_Scratch)
    {
        Voice& v = m_Voices[slot];
        // A voice may have been released since the copy was made.
        if (!v.live)
            continue;
        // A target was given: while it exists the voice moves with it. Once it is gone the voice
        // either ends now or, with finishWhenGone, plays out from its last position with looping
        // turned off, since a loop would never finish.
        if (!v.follow.IsEmpty())
        {
            if (Transform* t = v.follow.Get())
                v.position = t->GetPosition();
            else if (v.finishWhenGone)
            {
                v.follow.Reset();
                if (v.loop)
                    SetLoop((v.generation << 16) | (slot + 1), false);
            }
            else
            {
                Release(slot);
                continue;
            }
        }
        const bool held = HeldOf(v);
        // Fades run on unscaled time, so slow motion does not stretch them: from 1 to 0 over 2
        // seconds, the factor is 0.75 after half a second. At the end fadeTo is set exactly, free
        // of rounding.
        if (!held && v.fadeLength > 0.0f)
        {
            v.fadeTime = std::min(v.fadeLength, v.fadeTime + dt);
            v.fade = v.fadeFrom + (v.fadeTo - v.fadeFrom) * (v.fadeTime / v.fadeLength);
            if (v.fadeTime >= v.fadeLength)
            {
                v.fadeLength = 0.0f;
                v.fade = v.fadeTo;
                if (v.stopAtFadeEnd)
                {
                    Release(slot);
                    continue;
                }
            }
        }
        const float gain = GainOf(v);
        if (gain != v.appliedGain)
        {
            alSourcef(v.source, AL_GAIN, gain);
            v.appliedGain = gain;
        }
        const float scale = m_Groups[size_t(v.group)].followsTimeScale ? Time::scale : 1.0f;
        // A group that follows the time scale slows with it: pitch 1.2 at scale 0.5 is sent as
        // 0.6.
        const float pitch = std::clamp(v.pitch * scale, MIN_PITCH, MAX_PITCH);
        if (pitch != v.appliedPitch)
        {
            alSourcef(v.source, AL_PITCH, pitch);
            v.appliedPitch = pitch;
        }
        if (v.positional && v.position != v.appliedPosition)
        {
            ALfloat p[3];
            ToAl(v.position, p);
            alSourcefv(v.source, AL_POSITION, p);
            v.appliedPosition = v.position;
        }
        if (v.stream)
        {
            // Counts the time spent feeding streams, including any wait for the worker on
            // loopback.
            const auto start = std::chrono::steady_clock::now();
            FeedStream(v);
            m_StreamingSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // Comes after the feeding, because a source played with an empty queue stops at once. A
        // stream with nothing queued yet is tried again next frame, or released if it has already
        // ended.
        if (held != v.alPaused && v.started)
        {
            if (held)
                alSourcePause(v.source);
            else
                alSourcePlay(v.source);
            v.alPaused = held;
        }
        else if (!v.started && !held)
        {
            ALint queued = 1;
            if (v.stream)
                alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0)
            {
                alSourcePlay(v.source);
                v.started = true;
            }
            else if (v.streamEnded)
                Release(slot);
        }
    }
    if (m_Deferring)
        alProcessUpdatesSOFT();
}

void SoundService::Mix()
{
    // The frame's share of the second, carried exactly: rate/fps frames each frame, and a frame the
    // service did not see (before it was made) counts as silence.
    const int fps = Time::FrameRate();
    const auto frame = std::max<int64_t>(Time::frame, 1);
    // Both bounds are computed from the frame number, so rounding does not add up. At 44100 Hz and
    // 24 fps, frame 1 covers samples 1837 to 3675 and frame 2 covers 3675 to 5512: 1838 frames,
    // then 1837.
    const int64_t target = (frame + 1) * m_SampleRate / fps;
    const int64_t silentUntil = frame * m_SampleRate / fps;
    auto emit = [this](const int16_t* data, int64_t frames)
    {
        if (settings.keepCapture)
            m_Captured.insert(m_Captured.end(), data, data + frames * 2);
        if (m_CaptureStream && !m_CaptureFailed)
            m_CaptureFailed =
                std::fwrite(data, 4, size_t(frames), static_cast<FILE*>(m_CaptureStream)) != size_t(frames);
        // Counted whether or not anything is kept or written, so the mix keeps its pace without a
        // capture or after a failed write.
        m_MixedFrames += frames;
    };
    if (m_MixedFrames < silentUntil)
    {
        m_Frame16.assign(size_t(silentUntil - m_MixedFrames) * 2, 0);
        emit(m_Frame16.data(), silentUntil - m_MixedFrames);
    }
    const int64_t frames = target - m_MixedFrames;
    // A second call for the same frame finds its share already mixed and renders nothing.
    if (frames <= 0)
        return;
    m_MixBuffer.resize(size_t(frames) * 2);
    // Loopback sources advance only by what is rendered here, so playback follows the frame count
    // and not the clock.
    alcRenderSamplesSOFT(DeviceOf(m_Device), m_MixBuffer.data(), ALCsizei(frames));
    m_Frame16.resize(m_MixBuffer.size());
    // With the limiter off, loud mixes can pass 1.0 and would overflow 16 bits: 1.5 is cut to 1
    // and becomes 32767.
    for (size_t i = 0; i < m_MixBuffer.size(); ++i)
        m_Frame16[i] = int16_t(std::lrint(std::clamp(m_MixBuffer[i], -1.0f, 1.0f) * 32767.0f));
    emit(m_Frame16.data(), frames);
}

bool SoundService::FinishCapture(std::string& error)
{
    if (!m_Context && !m_WantedCapture.empty())
    {
        error = "cannot capture " + m_WantedCapture + ": the sound library cannot mix";
        return false;
    }
    // Also the answer of a repeated call, since the name is cleared below.
    if (m_CaptureFile.empty())
        return true;
    auto* f = static_cast<FILE*>(m_CaptureStream);
    // Taken from the member so that the destructor does not close the file a second time.
    m_CaptureStream = nullptr;
    bool ok = f && !m_CaptureFailed;
    if (ok)
    {
        const auto header = WavHeader(m_SampleRate, m_MixedFrames);
        ok = std::fseek(f, 0, SEEK_SET) == 0 &&
             std::fwrite(header.data(), 1, header.size(), f) == header.size();
    }
    // fclose stands first in the condition so that it runs even after a failure. It also flushes,
    // so a full disk may show only here, before the file is committed.
    if (f)
        ok = std::fclose(f) == 0 && ok;
    std::string why;
    if (ok)
    {
        // Renamed over a file, written into a FIFO or device the person named, refused over anything else.
        try
        {
            OutputFile::Commit(m_CaptureTemp, m_CaptureFile);
        }
        catch (const std::exception& e)
        {
            ok = false;
            why = e.what();
        }
    }
    if (!ok)
    {
        std::error_code ec;
        std::filesystem::remove(m_CaptureTemp, ec);
        error = why.empty() ? "cannot write " + m_CaptureFile : why;
        m_CaptureFile.clear();
        return false;
    }
    m_CaptureFile.clear();
    return true;
}

} // namespace engine
