// A cutscene: a clock from 0 to totalTime and a list of timed actions, each fired once when the
// clock passes its start. It tells the game scripts when it starts and ends through their global
// function sendMsg.
#pragma once

#include "cutscene/CutsceneAction.h"
#include "engine/scene/Component.h"

#include <vector>

namespace lua
{
class Args;
}

namespace game
{

class Cutscene : public engine::Component
{
public:
    static constexpr const char* CUTSCENE_START = "CUTSCENE_START";
    static constexpr const char* CUTSCENE_END = "CUTSCENE_END";
    static constexpr const char* CUTSCENE_TALK = "CUTSCENE_TALK";
    static constexpr const char* CUTSCENE_SOUND = "CUTSCENE_SOUND";

    // Seconds of scaled game time.
    float totalTime = 0.0f;
    bool playOnStart = false;
    // Stop destroys the cutscene's object.
    bool playEndDestroy = false;
    // Send CUTSCENE_START and CUTSCENE_END.
    bool sendMsg = true;
    // Checked in this order every frame.
    std::vector<CutsceneAction> actions;
    // Asks a scene editor to sort the stored actions by start time; play never sorts them.
    bool sortList = false;

    void Start() override;
    void Update() override;

    // Every action may fire again; the clock goes back to 0 and stops. Sends nothing.
    void Reset();
    // Starts the clock; actions that already fired stay fired until Reset.
    void Play();
    // Ends a playing cutscene and gives back the time scale it found; destroys the object when
    // playEndDestroy is set, playing or not.
    void Stop();
    // Fires the actions whose start the clock `time` has reached and advances the running ones.
    void UpdateCutscene(float time);
    // Sends `msg` to the game when sendMsg is set.
    void SendMsgToGame(const std::string& msg);

    bool IsPlaying() const { return m_Playing; }
    float CurrentTime() const { return m_CurTime; }

    // Calls the scripts' global sendMsg with these arguments.
    static void SendToScripts(const lua::Args& args);

private:
    bool m_Playing = false;
    float m_CurTime = 0.0f;
    float m_LastTimeScale = 0.0f;
};

} // namespace game
