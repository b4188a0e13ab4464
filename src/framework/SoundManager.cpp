/*
 * Gives scripts a flat set of calls over the engine's sound service. Calls by asset name first
 * resolve the clip through FindClip, then join the calls that take a clip; most one-shots and
 * loops meet in StartVoice, which fills in the play request. Later calls pass the returned voice
 * number back to the service. The service is looked up afresh on each call, so without a current
 * world commands do nothing and queries return 0 or false. The only state kept here is the set of
 * clip names already reported missing.
 */
#include "framework/SoundManager.h"

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundService.h"
#include "engine/content/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Tessary
{

using engine::SoundGroup;

void SoundManager::Awake()
{
    // The result is not needed; this only makes the service lookup happen at Awake when a world
    // exists.
    Service();
}

// Null only when there is no current world. The pointer is not stored, so a change of world cannot
// leave a stale one behind.
engine::SoundService* SoundManager::Service()
{
    engine::World* world = engine::World::Current();
    return world ? &world->GetSystem<engine::SoundService>() : nullptr;
}

void SoundManager::OnApplicationFocus(bool focused)
{
    // The service takes the opposite sense: focused true becomes focus lost false.
    if (engine::SoundService* s = Service())
        s->SetFocusLost(!focused);
}

engine::SoundClip* SoundManager::FindClip(const std::string& name)
{
    // The dynamic_cast turns an asset that is not a SoundClip into null, which is then handled
    // like a missing one.
    auto* clip = dynamic_cast<engine::SoundClip*>(
        engine::AssetBundle::FindLoadedAsset(name, engine::reflect::ClassOf<engine::SoundClip>()));
    // insert reports true only for a new name, so a script that asks for the same missing sound
    // every frame logs one warning. The lookup itself is repeated each time, so a clip whose
    // bundle is loaded later is still found.
    if (!clip && m_Missing.insert(name).second)
        engine::Log::Warning("SoundManager: no playable sound named {} in the loaded bundles", name);
    return clip;
}

// Matches the exact lower-case name. On failure it logs a warning and leaves group unwritten, so
// callers may read group only after a true result.
bool SoundManager::GroupOf(const std::string& name, SoundGroup& group)
{
    static const std::pair<const char*, SoundGroup> GROUPS[] = {{"master", SoundGroup::Master},
                                                                {"music", SoundGroup::Music},
                                                                {"effects", SoundGroup::Effects},
                                                                {"voice", SoundGroup::Voice}};
    for (const auto& [groupName, value] : GROUPS)
        if (name == groupName)
        {
            group = value;
            return true;
        }
    engine::Log::Warning("SoundManager: no sound group {} (master, music, effects, voice)", name);
    return false;
}

// Common path of Play, PlayAt, PlayOn and Loop. Returns 0 when the clip or the service is missing.
// A scene object takes precedence over a fixed position, and with neither the voice is not
// positional.
uint32_t SoundManager::StartVoice(engine::SoundClip* clip, float volume, float pitch, engine::SceneObject* on,
                                  const float* at, WHEN_GONE whenGone, bool loop)
{
    engine::SoundService* s = Service();
    if (!clip || !s)
        return 0;
    engine::SoundPlay play;
    play.volume = volume;
    play.pitch = pitch;
    play.loop = loop;
    if (on)
    {
        play.positional = true;
        play.follow = on->GetTransform();
        // Matters only for a voice that follows an object, so the other callers pass STOP as a
        // filler.
        play.finishWhenGone = whenGone == WHEN_GONE::FINISH;
    }
    else if (at)
    {
        play.positional = true;
        // The three floats are copied into the request, so the caller's array need only last for
        // this call.
        play.position = {at[0], at[1], at[2]};
    }
    return s->Play(clip, play);
}

uint32_t SoundManager::Play(const std::string& name, float volume, float pitch)
{
    return StartVoice(FindClip(name), volume, pitch, nullptr, nullptr, WHEN_GONE::STOP, false);
}

uint32_t SoundManager::Play(engine::SoundClip* clip, float volume, float pitch)
{
    return StartVoice(clip, volume, pitch, nullptr, nullptr, WHEN_GONE::STOP, false);
}

uint32_t SoundManager::PlayVoice(const std::string& name, float volume, int priority)
{
    engine::SoundService* s = Service();
    engine::SoundClip* clip = FindClip(name);
    if (!clip || !s)
        return 0;
    // Builds its own request because StartVoice sets neither group nor priority. Pitch, loop and
    // position keep the defaults of SoundPlay.
    engine::SoundPlay play;
    play.volume = volume;
    play.group = SoundGroup::Voice;
    play.priority = priority;
    return s->Play(clip, play);
}

uint32_t SoundManager::PlayAt(const std::string& name, float x, float y, float z, float volume, float pitch)
{
    const float at[3] = {x, y, z};
    return StartVoice(FindClip(name), volume, pitch, nullptr, at, WHEN_GONE::STOP, false);
}

uint32_t SoundManager::PlayAt(engine::SoundClip* clip, float x, float y, float z, float volume, float pitch)
{
    const float at[3] = {x, y, z};
    return StartVoice(clip, volume, pitch, nullptr, at, WHEN_GONE::STOP, false);
}

uint32_t SoundManager::PlayOn(const std::string& name, engine::SceneObject* object, WHEN_GONE whenGone,
                              float volume, float pitch)
{
    // The clip is resolved before the object is checked, so a missing sound is reported even when
    // the object is null.
    return PlayOn(FindClip(name), object, whenGone, volume, pitch);
}

uint32_t SoundManager::PlayOn(engine::SoundClip* clip, engine::SceneObject* object, WHEN_GONE whenGone,
                              float volume, float pitch)
{
    // Without this check StartVoice would take the null object for a plain sound and play it
    // without a position.
    if (!object)
    {
        engine::Log::Warning("SoundManager: PlayOn needs a scene object");
        return 0;
    }
    return StartVoice(clip, volume, pitch, object, nullptr, whenGone, false);
}

uint32_t SoundManager::Loop(const std::string& name, float volume, float pitch)
{
    return StartVoice(FindClip(name), volume, pitch, nullptr, nullptr, WHEN_GONE::STOP, true);
}

uint32_t SoundManager::Loop(engine::SoundClip* clip, float volume, float pitch)
{
    // Differs from Play only in the last argument, which sets the loop flag of the request.
    return StartVoice(clip, volume, pitch, nullptr, nullptr, WHEN_GONE::STOP, true);
}

void SoundManager::Stop(uint32_t voice)
{
    if (engine::SoundService* s = Service())
        s->Stop(voice);
}

void SoundManager::StopAll()
{
    if (engine::SoundService* s = Service())
        s->StopAll();
}

void SoundManager::Fade(uint32_t voice, float volume, float seconds)
{
    if (engine::SoundService* s = Service())
        s->Fade(voice, volume, seconds, false);
}

void SoundManager::FadeOut(uint32_t voice, float seconds)
{
    if (engine::SoundService* s = Service())
        s->Fade(voice, 0.0f, seconds, true);
}

bool SoundManager::IsPlaying(uint32_t voice)
{
    engine::SoundService* s = Service();
    // False also when there is no service, so a caller cannot tell an ended voice from a missing
    // world.
    return s && s->IsPlaying(voice);
}

void SoundManager::SetLoop(uint32_t voice, bool loop)
{
    if (engine::SoundService* s = Service())
        s->SetLoop(voice, loop);
}

void SoundManager::SetVolume(uint32_t voice, float volume)
{
    if (engine::SoundService* s = Service())
        s->SetVolume(voice, volume);
}

void SoundManager::SetPitch(uint32_t voice, float pitch)
{
    if (engine::SoundService* s = Service())
        s->SetPitch(voice, pitch);
}

void SoundManager::SetPriority(uint32_t voice, int priority)
{
    if (engine::SoundService* s = Service())
        s->SetPriority(voice, priority);
}

// The argument order differs from Play: the fade time comes before the volume, and there is no
// pitch. PlayMusic(name, 2, 0.5) asks for a two-second fade at half volume.
uint32_t SoundManager::PlayMusic(const std::string& name, float fadeSeconds, float volume)
{
    return PlayMusic(FindClip(name), fadeSeconds, volume);
}

uint32_t SoundManager::PlayMusic(engine::SoundClip* clip, float fadeSeconds, float volume)
{
    engine::SoundService* s = Service();
    // Reads as (clip && s) ? ... : 0, so a missing clip leaves the current music untouched.
    return clip && s ? s->PlayMusic(clip, fadeSeconds, volume) : 0;
}

void SoundManager::StopMusic(float fadeSeconds)
{
    if (engine::SoundService* s = Service())
        s->StopMusic(fadeSeconds);
}

uint32_t SoundManager::GetMusic()
{
    engine::SoundService* s = Service();
    return s ? s->Music() : 0;
}

void SoundManager::SetGroupVolume(const std::string& group, float volume)
{
    SoundGroup g;
    // The service is tested first, so without a world an unknown group name is not even logged.
    // GroupOf must succeed before g is read, since g starts uninitialised. The other group calls
    // follow the same pattern.
    if (engine::SoundService* s = Service(); s && GroupOf(group, g))
        s->SetGroupVolume(g, volume);
}

float SoundManager::GetGroupVolume(const std::string& group)
{
    SoundGroup g;
    engine::SoundService* s = Service();
    // 0 can mean a silent group, an unknown name or no service.
    return s && GroupOf(group, g) ? s->GroupVolume(g) : 0.0f;
}

void SoundManager::SetGroupMute(const std::string& group, bool muted)
{
    SoundGroup g;
    if (engine::SoundService* s = Service(); s && GroupOf(group, g))
        s->SetGroupMuted(g, muted);
}

bool SoundManager::IsGroupMuted(const std::string& group)
{
    SoundGroup g;
    engine::SoundService* s = Service();
    // An unknown group counts as not muted, after the warning from GroupOf.
    return s && GroupOf(group, g) && s->GroupMuted(g);
}

void SoundManager::SetFollowsTimeScale(const std::string& group, bool follows)
{
    SoundGroup g;
    if (engine::SoundService* s = Service(); s && GroupOf(group, g))
        s->SetGroupFollowsTimeScale(g, follows);
}

void SoundManager::Pause()
{
    if (engine::SoundService* s = Service())
        s->SetPaused(true);
}

void SoundManager::Resume()
{
    if (engine::SoundService* s = Service())
        s->SetPaused(false);
}

bool SoundManager::IsPaused()
{
    engine::SoundService* s = Service();
    // Without a service nothing counts as paused.
    return s && s->Paused();
}

int SoundManager::GetMaxVoices()
{
    engine::SoundService* s = Service();
    return s ? s->MaxVoices() : 0;
}

void SoundManager::SetMaxVoices(int count)
{
    if (engine::SoundService* s = Service())
        s->SetMaxVoices(count);
}

// Publishes the class to the reflection registry under the names scripts use. Overloaded methods
// need a static_cast to pick one member function, and both overloads are registered under the same
// name. The parameter names are listed by hand, so they must be kept in step with the order in the
// declarations.
TESSARY_REFLECT(SoundManager)
{
    using namespace engine::reflect;
    using SM = SoundManager;
    using Clip = engine::SoundClip;
    using U = uint32_t (SM::*)(const std::string&, float, float);
    using UC = uint32_t (SM::*)(Clip*, float, float);
    // U and UC cover Play and Loop, which share one signature. PlayMusic has the same types but
    // spells out its cast, as its floats mean fade time and volume.
    Register<SM>("SoundManager")
        .Base<Manager>()
        .Doc("Plays sounds: one-shots, loops, positional voices, music with cross-fades, volume groups.")
        .Enum<SM::WHEN_GONE>("WHEN_GONE", {{"STOP", SM::WHEN_GONE::STOP}, {"FINISH", SM::WHEN_GONE::FINISH}})
        .Method("Play", static_cast<U>(&SM::Play), {"name", "volume", "pitch"})
        .Method("Play", static_cast<UC>(&SM::Play), {"clip", "volume", "pitch"})
        .Method("PlayVoice", &SM::PlayVoice, {"name", "volume", "priority"})
        .Method(
            "PlayAt",
            static_cast<uint32_t (SM::*)(const std::string&, float, float, float, float, float)>(&SM::PlayAt),
            {"name", "x", "y", "z", "volume", "pitch"})
        .Method("PlayAt",
                static_cast<uint32_t (SM::*)(Clip*, float, float, float, float, float)>(&SM::PlayAt),
                {"clip", "x", "y", "z", "volume", "pitch"})
        .Method("PlayOn",
                static_cast<uint32_t (SM::*)(const std::string&, engine::SceneObject*, SM::WHEN_GONE, float,
                                             float)>(&SM::PlayOn),
                {"name", "object", "whenGone", "volume", "pitch"})
        .Method("PlayOn",
                static_cast<uint32_t (SM::*)(Clip*, engine::SceneObject*, SM::WHEN_GONE, float, float)>(
                    &SM::PlayOn),
                {"clip", "object", "whenGone", "volume", "pitch"})
        .Method("Loop", static_cast<U>(&SM::Loop), {"name", "volume", "pitch"})
        .Method("Loop", static_cast<UC>(&SM::Loop), {"clip", "volume", "pitch"})
        .Method("Stop", &SM::Stop, {"voice"})
        .Method("StopAll", &SM::StopAll)
        .Method("Fade", &SM::Fade, {"voice", "volume", "seconds"})
        .Method("FadeOut", &SM::FadeOut, {"voice", "seconds"})
        .Method("IsPlaying", &SM::IsPlaying, {"voice"})
        .Method("SetLoop", &SM::SetLoop, {"voice", "loop"})
        .Method("SetVolume", &SM::SetVolume, {"voice", "volume"})
        .Method("SetPitch", &SM::SetPitch, {"voice", "pitch"})
        .Method("SetPriority", &SM::SetPriority, {"voice", "priority"})
        .Method("PlayMusic", static_cast<uint32_t (SM::*)(const std::string&, float, float)>(&SM::PlayMusic),
                {"name", "fadeSeconds", "volume"})
        .Method("PlayMusic", static_cast<uint32_t (SM::*)(Clip*, float, float)>(&SM::PlayMusic),
                {"clip", "fadeSeconds", "volume"})
        .Method("StopMusic", &SM::StopMusic, {"fadeSeconds"})
        .Property("music", &SM::GetMusic)
        .Method("SetGroupVolume", &SM::SetGroupVolume, {"group", "volume"})
        .Method("GetGroupVolume", &SM::GetGroupVolume, {"group"})
        .Method("SetGroupMute", &SM::SetGroupMute, {"group", "muted"})
        .Method("IsGroupMuted", &SM::IsGroupMuted, {"group"})
        .Method("SetFollowsTimeScale", &SM::SetFollowsTimeScale, {"group", "follows"})
        .Method("Pause", &SM::Pause)
        .Method("Resume", &SM::Resume)
        .Property("paused", &SM::IsPaused)
        .Property("maxVoices", &SM::GetMaxVoices, &SM::SetMaxVoices)
        .Method("FindClip", &SM::FindClip, {"name"});
}

} // namespace Tessary
