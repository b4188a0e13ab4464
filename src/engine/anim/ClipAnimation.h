// The single-clip animation component: a list of clips and a default one, each with its own
// playback speed; plays one clip at a time on its object's transforms, firing the clip's events.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class ClipAnimation : public Component
{
public:
    struct ClipState
    {
        Handle<AnimationClip> clip;
        float speed = 1.0f;
        float time = 0.0f;
    };

    bool playAutomatically = true;

    AnimationClip* clip() const { return m_Default.Get(); }
    // Also adds the clip to the list when missing.
    void SetClip(AnimationClip* clip);
    void AddClip(AnimationClip* clip);
    // Every clip of the list (scene data keeps a rig's fly-overs this way); setting adds the clips
    // that are missing and keeps the ones already there.
    std::vector<AnimationClip*> GetClips() const;
    void SetClips(const std::vector<AnimationClip*>& clips);
    int GetClipCount() const { return static_cast<int>(m_States.size()); }
    ClipState* GetState(std::string_view name);

    // The default clip from its start; false without one.
    bool Play();
    // The clip of that name from its start; an unknown name plays nothing and answers false.
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const { return m_Playing >= 0; }

    void SetSpeed(std::string_view name, float speed);
    float GetSpeed(std::string_view name) const;
    void SetDefaultClipSpeed(float speed);

    // Advances by `deltaTime` seconds: pose, events, and the end of a clip that does not loop.
    void Advance(float deltaTime);

    void OnEnable() override;
    void Animate() override;

private:
    int IndexOf(std::string_view name) const;
    Handle<AnimationClip> m_Default;
    std::vector<ClipState> m_States;
    int m_Playing = -1;
    bool m_FirstStep = false;
};

} // namespace engine
