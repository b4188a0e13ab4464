/*
 * Keeps an index, m_Playing, into the clip list and moves that entry's time forward on every
 * Animate. Play rewinds an entry and poses its first frame, Advance then fires the events passed
 * over and samples the pose, and Stop or the end of a non-looping clip sets the index back to -1.
 * Entries are only ever appended here, so the index stays valid while clips are added. Clips are
 * found by name through IndexOf, which the by-name calls share.
 */
#include "engine/anim/ClipAnimation.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace engine
{

// The first live clip with the name wins, so a later clip of the same name can't be reached by
// name. Entries whose clip is gone are skipped.
int ClipAnimation::IndexOf(std::string_view name) const
{
    for (size_t i = 0; i < m_States.size(); ++i)
        if (const AnimationClip* c = m_States[i].clip.Get(); c && c->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

void ClipAnimation::AddClip(AnimationClip* c)
{
    if (!c)
        return;
    for (const ClipState& s : m_States)
        if (s.clip.Get() == c)
            return;
    m_States.push_back({Handle<AnimationClip>(c), 1.0f, 0.0f});
}

// Leaves out entries whose clip is gone, so the result can be shorter than GetClipCount.
std::vector<AnimationClip*> ClipAnimation::GetClips() const
{
    std::vector<AnimationClip*> clips;
    for (const ClipState& s : m_States)
        if (AnimationClip* c = s.clip.Get())
            clips.push_back(c);
    return clips;
}

void ClipAnimation::SetClips(const std::vector<AnimationClip*>& clips)
{
    for (AnimationClip* c : clips)
        AddClip(c);
}

// Null clears the default but leaves the list and the playing clip alone.
void ClipAnimation::SetClip(AnimationClip* c)
{
    m_Default = Handle<AnimationClip>(c);
    AddClip(c);
}

// The pointer goes into m_States, so don't keep it across AddClip, which may reallocate the
// vector.
ClipAnimation::ClipState* ClipAnimation::GetState(std::string_view name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_States[static_cast<size_t>(i)];
}

bool ClipAnimation::Play()
{
    const AnimationClip* c = m_Default.Get();
    return c && Play(c->GetName());
}

bool ClipAnimation::Play(std::string_view name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    m_Playing = i;
    m_States[static_cast<size_t>(i)].time = 0.0f;
    // Lets the first Advance include the start time itself, so an event at time 0 isn't missed.
    m_FirstStep = true;
    // Pose the first frame at once, so a clip started this frame shows its start.
    if (Transform* t = GetTransform())
        m_States[static_cast<size_t>(i)].clip->Sample(*t, 0.0f);
    return true;
}

void ClipAnimation::Stop()
{
    for (ClipState& s : m_States)
        s.time = 0.0f;
    m_Playing = -1;
}

void ClipAnimation::Stop(std::string_view name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return;
    m_States[static_cast<size_t>(i)].time = 0.0f;
    if (m_Playing == i)
        m_Playing = -1;
}

bool ClipAnimation::IsPlaying(std::string_view name) const
{
    // The first test matters: with nothing playing, an unknown name would otherwise compare -1
    // with -1 and answer true.
    return m_Playing >= 0 && m_Playing == IndexOf(name);
}

void ClipAnimation::SetSpeed(std::string_view name, float speed)
{
    if (ClipState* s = GetState(name))
        s->speed = speed;
}

float ClipAnimation::GetSpeed(std::string_view name) const
{
    const int i = IndexOf(name);
    return i < 0 ? 0.0f : m_States[static_cast<size_t>(i)].speed;
}

void ClipAnimation::SetDefaultClipSpeed(float speed)
{
    if (const AnimationClip* c = m_Default.Get())
        SetSpeed(c->GetName(), speed);
}

void ClipAnimation::OnEnable()
{
    // A clip still playing from before is left to go on rather than restarted.
    if (playAutomatically && m_Default.Get() && m_Playing < 0)
        Play();
}

void ClipAnimation::Advance(float deltaTime)
{
    if (m_Playing < 0)
        return;
    ClipState& s = m_States[static_cast<size_t>(m_Playing)];
    AnimationClip* c = s.clip.Get();
    if (!c)
    {
        m_Playing = -1;
        return;
    }
    // An event's receiver may destroy this component, so the handle is checked after each
    // FireEvents before any member is touched again.
    Handle<ClipAnimation> self(this);
    const float length = c->length();
    const float before = s.time;
    const bool first = m_FirstStep;
    m_FirstStep = false;
    s.time += deltaTime * s.speed;
    SceneObject* object = GetSceneObject();
    if (c->loop && length > 0.0f)
    {
        if (object && !c->events.empty())
        {
            float from = before;
            bool inclusive = first;
            // A looping clip's time is never wrapped, so the step is cut at loop boundaries. With
            // length 2 and a step from 1.5 to 2.5, the passes fire 1.5 to 2, then 0 to 0.5. At
            // most 64 loops are served per step; events beyond that are dropped while time still
            // moves on.
            for (int guard = 0; guard < 64 && from < s.time; ++guard)
            {
                const float start = std::floor(from / length) * length;
                c->FireEvents(*object, from - start, std::min(s.time, start + length) - start, inclusive);
                if (!self.Get())
                    return;
                inclusive = true;
                from = start + length;
            }
        }
        if (Transform* t = GetTransform())
            c->Sample(*t, std::fmod(s.time, length));
        return;
    }
    // A looping clip of zero length also comes here, which keeps the division and fmod above away
    // from zero.
    const float end = std::min(s.time, length);
    if (object && !c->events.empty())
    {
        c->FireEvents(*object, std::min(before, length), end, first);
        if (!self.Get())
            return;
    }
    if (Transform* t = GetTransform())
        c->Sample(*t, end);
    // The object keeps the end pose; only the time is rewound.
    if (s.time >= length)
    {
        s.time = 0.0f;
        m_Playing = -1;
    }
}

void ClipAnimation::Animate()
{
    Advance(static_cast<float>(Time::delta));
}

TESSARY_REFLECT(ClipAnimation)
{
    using namespace engine::reflect;
    using C = ClipAnimation;
    // The casts pick one overload each of Play and Stop, whose bare names would be ambiguous.
    Register<ClipAnimation>("ClipAnimation")
        .Base<Component>()
        .Field("playAutomatically", &C::playAutomatically)
        .Property("clip", &C::clip, &C::SetClip, Access::All)
        .Property("clips", &C::GetClips, &C::SetClips, Access::All)
        .Property("isPlaying", &C::isPlaying)
        .Method("AddClip", &C::AddClip, {"clip"})
        .Method("GetClipCount", &C::GetClipCount)
        .Method("Play", static_cast<bool (C::*)()>(&C::Play))
        .Method("Play", static_cast<bool (C::*)(std::string_view)>(&C::Play), {"name"})
        .Method("Stop", static_cast<void (C::*)()>(&C::Stop))
        .Method("Stop", static_cast<void (C::*)(std::string_view)>(&C::Stop), {"name"})
        .Method("IsPlaying", &C::IsPlaying, {"name"})
        .Method("SetSpeed", &C::SetSpeed, {"name", "speed"})
        .Method("GetSpeed", &C::GetSpeed, {"name"})
        .Method("SetDefaultClipSpeed", &C::SetDefaultClipSpeed, {"speed"});
}

} // namespace engine
