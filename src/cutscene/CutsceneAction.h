// One timed action of a cutscene: what it does, its argument text, when it fires and what it acts
// on. An action fires once; a path movement it starts is then advanced every frame.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>
#include <string>

namespace engine
{
class SceneObject;
}

namespace game
{

class FollowCurve;

enum class CutsceneActionType : int32_t
{
    PlayCurve = 0,     // movement number `param` (from 1) of the target's FollowCurve
    PlayAnimator = 1,  // the target's state machine parameter "State" = `param`
    PlayAnimation = 2, // the default clip of the target's clip animation
    SendMsg = 3,       // `param` to the game
    HideTarget = 4,
    ShowTarget = 5,
    ShowTalk = 6,   // "CUTSCENE_TALK" and `param` to the game
    TimeScale = 7,  // the global time scale = `param`
    SetSubAnim = 8, // the target's state machine parameter "SubState" = `param`
    PlaySound = 9,  // "CUTSCENE_SOUND" and `param` to the game
};

struct CutsceneAction
{
    std::string name; // a label for authors; the player does not read it
    CutsceneActionType actionType = CutsceneActionType::PlayCurve;
    std::string param; // trimmed when the action fires
    float startTime = 0.0f;
    engine::Handle<engine::SceneObject> target;
    bool playing = false; // the action has fired

    // Fires the action. False when its parameter could not be used for a path movement: the
    // cutscene then leaves the rest of the frame's actions to the next frame.
    bool Play();
    // Advances a running path movement to the cutscene clock `time`.
    void UpdateAction(float time);
    int CompareTo(const CutsceneAction& other) const;

    FollowCurve* GetFollowCurve() const;

private:
    engine::Handle<FollowCurve> m_FollowCurve;
};

} // namespace game
