// The sound manager ("SoundManager"): what scripts play through. One-shots by asset name or loaded
// clip, at a world position or on a scene object, loops, fades, music cross-faded between tracks,
// the volume groups, pause. Voices are numbers (0: not started) that stay safe to use after the
// voice ended. The mixing is the engine's sound service; this is its script face and its focus
// listener.
#pragma once

#include "framework/Manager.h"

#include <cstdint>
#include <set>
#include <string>

namespace engine
{
class SceneObject;
class SoundClip;
class SoundService;
enum class SoundGroup : uint8_t;
} // namespace engine

namespace Tessary
{

class SoundManager : public Manager
{
public:
    // What a voice on a scene object does when the object is destroyed.
    enum class WHEN_GONE
    {
        STOP = 0,
        FINISH = 1,
    };

    void Awake() override;
    void OnApplicationFocus(bool focused) override;

    uint32_t Play(const std::string& name, float volume, float pitch);
    uint32_t Play(engine::SoundClip* clip, float volume, float pitch);
    // In the voice group, whose priority decides which voice gives way at the limit.
    uint32_t PlayVoice(const std::string& name, float volume, int priority);
    uint32_t PlayAt(const std::string& name, float x, float y, float z, float volume, float pitch);
    uint32_t PlayAt(engine::SoundClip* clip, float x, float y, float z, float volume, float pitch);
    uint32_t PlayOn(const std::string& name, engine::SceneObject* object, WHEN_GONE whenGone, float volume,
                    float pitch);
    uint32_t PlayOn(engine::SoundClip* clip, engine::SceneObject* object, WHEN_GONE whenGone, float volume,
                    float pitch);
    uint32_t Loop(const std::string& name, float volume, float pitch);
    uint32_t Loop(engine::SoundClip* clip, float volume, float pitch);

    void Stop(uint32_t voice);
    void StopAll();
    void Fade(uint32_t voice, float volume, float seconds);
    void FadeOut(uint32_t voice, float seconds);
    bool IsPlaying(uint32_t voice);
    void SetLoop(uint32_t voice, bool loop);
    void SetVolume(uint32_t voice, float volume);
    void SetPitch(uint32_t voice, float pitch);
    void SetPriority(uint32_t voice, int priority);

    uint32_t PlayMusic(const std::string& name, float fadeSeconds, float volume);
    uint32_t PlayMusic(engine::SoundClip* clip, float fadeSeconds, float volume);
    void StopMusic(float fadeSeconds);
    uint32_t GetMusic();

    // Groups by name: "master", "music", "effects", "voice".
    void SetGroupVolume(const std::string& group, float volume);
    float GetGroupVolume(const std::string& group);
    void SetGroupMute(const std::string& group, bool muted);
    bool IsGroupMuted(const std::string& group);
    void SetFollowsTimeScale(const std::string& group, bool follows);

    void Pause();
    void Resume();
    bool IsPaused();
    int GetMaxVoices();
    void SetMaxVoices(int count);

    // The clip of that asset name in the loaded bundles; null (said once per name) when none.
    engine::SoundClip* FindClip(const std::string& name);

private:
    engine::SoundService* Service();
    bool GroupOf(const std::string& name, engine::SoundGroup& group);
    uint32_t StartVoice(engine::SoundClip* clip, float volume, float pitch, engine::SceneObject* on,
                        const float* at, WHEN_GONE whenGone, bool loop);

    std::set<std::string> m_Missing;
};

} // namespace Tessary
