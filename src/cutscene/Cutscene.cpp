#include "cutscene/Cutscene.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/LuaManager.h"
#include "lua/Args.h"

namespace game
{

void Cutscene::SendToScripts(const lua::Args& args)
{
    Tessary::LuaManager::CallMethod("_G", "sendMsg", args);
}

void Cutscene::SendMsgToGame(const std::string& msg)
{
    if (!sendMsg)
        return;
    lua::Args args;
    args.Add(msg);
    SendToScripts(args);
}

void Cutscene::Start()
{
    if (playOnStart)
    {
        Reset();
        Play();
    }
}

void Cutscene::Update()
{
    // sortList is left alone: it asks an editor to sort the stored list, and in play the actions
    // keep the order the author gave them, ties included.
    if (!m_Playing)
        return;
    if (m_CurTime >= totalTime)
    {
        Stop();
        return;
    }
    m_CurTime += engine::Time::delta;
    UpdateCutscene(m_CurTime);
}

void Cutscene::UpdateCutscene(float time)
{
    // By index, and the size read each time: a message may reach a script that changes the list.
    for (size_t i = 0; i < actions.size(); ++i)
    {
        CutsceneAction& action = actions[i];
        // An action fired in this frame gets its first UpdateAction in the next one. One whose
        // Play returns false is already marked as fired, so it is not tried again.
        if (action.playing)
            action.UpdateAction(time);
        else if (time >= action.startTime && !action.Play())
            return;
    }
}

void Cutscene::Reset()
{
    for (CutsceneAction& action : actions)
        action.playing = false;
    m_CurTime = 0.0f;
    m_Playing = false;
}

void Cutscene::Play()
{
    if (m_Playing)
        return;
    // Set before the message goes out, so a script answering it with Play returns early.
    m_Playing = true;
    m_CurTime = 0.0f;
    m_LastTimeScale = engine::Time::scale;
    SendMsgToGame(CUTSCENE_START);
}

void Cutscene::Stop()
{
    if (m_Playing)
    {
        // Cleared before the message, so a script that calls Stop in reply does not send a second
        // end.
        m_Playing = false;
        engine::Time::SetScale(m_LastTimeScale);
        SendMsgToGame(CUTSCENE_END);
    }
    if (playEndDestroy)
        if (engine::SceneObject* object = GetSceneObject())
            engine::Scene::Destroy(object);
}

TESSARY_REFLECT(Cutscene)
{
    using namespace engine::reflect;
    using C = Cutscene;
    Register<Cutscene>("Cutscene")
        .Base<engine::Component>()
        .Field("totalTime", &C::totalTime)
        .Field("playOnStart", &C::playOnStart)
        .Field("playEndDestroy", &C::playEndDestroy)
        .Field("sendMsg", &C::sendMsg)
        .Field("actions", &C::actions)
        .Field("sortList", &C::sortList)
        .Method("Reset", &C::Reset)
        .Method("Play", &C::Play)
        .Method("Stop", &C::Stop);
}

} // namespace game
