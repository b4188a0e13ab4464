/*
 * Scales the object between the local scale captured in Awake and zero, and lets the last scale
 * written decide at the end of a run whether the object stays active.
 */
#include "camera/GTweenDoor.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

void GTweenDoor::Awake()
{
    m_From = GetTransform()->GetLocalScale();
    m_CurValue = m_From;
    SetOnFinished([this] { OnFinishTween(); });
}

void GTweenDoor::PlayReverse()
{
    GetSceneObject()->SetActive(true);
    engine::Tween::PlayReverse();
}

void GTweenDoor::OnFinishTween()
{
    // One callback serves both directions: at factor 1 x is 0 and the object goes off, at factor 0
    // it is back at its starting scale.
    if (m_CurValue.x < 0.01f)
        GetSceneObject()->SetActive(false);
}

void GTweenDoor::OnUpdate(float f, bool /*isFinished*/)
{
    m_CurValue = engine::Vec3::Lerp(m_From, m_To, f);
    GetTransform()->SetLocalScale(m_CurValue);
}

TESSARY_REFLECT(GTweenDoor)
{
    using namespace engine::reflect;
    Register<GTweenDoor>("GTweenDoor")
        .Base<engine::Tween>()
        .Method("PlayReverse", &GTweenDoor::PlayReverse)
        .Method("OnFinishTween", &GTweenDoor::OnFinishTween);
}

} // namespace game
