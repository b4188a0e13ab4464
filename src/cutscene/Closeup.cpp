#include "cutscene/Closeup.h"

#include "cutscene/CloseupLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

void Closeup::Awake()
{
    // A close-up moves a camera: the object gets one when it has none.
    if (engine::SceneObject* object = GetSceneObject(); object && !object->GetComponent<engine::Camera>())
        object->AddComponent<engine::Camera>();
}

void Closeup::Start()
{
    curveName.clear();
    m_NameCleared = true;
}

void Closeup::Refresh()
{
    m_Curve = m_NameCleared ? nullptr : CloseupLoader::GetInstance().GetCurveByName(curveName);
    if (m_Curve)
        m_MaxTime = m_Curve->GetMaxTime();
    else
        // Without a curve nothing moves the camera or ever finishes: a playback still marked as
        // running would keep scripts that wait for its end waiting for good.
        m_Start = false;
}

void Closeup::Begin(const std::string& name, float forwardOffset, float speed)
{
    if (m_NameCleared || name != curveName)
    {
        curveName = name;
        m_NameCleared = false;
        Refresh();
        if (!m_Curve)
            engine::Log::Warning("{}{}", UNKNOWN_CURVE_MESSAGE, name);
    }
    PlayCurve(forwardOffset, speed);
}

void Closeup::Begin()
{
    // Without a name since the first frame there is nothing to look up.
    if (m_NameCleared)
        PlayCurve(0.0f, 1.0f);
    else
        Begin(curveName, 0.0f, 1.0f);
}

void Closeup::PlayCurve(float forwardOffset, float speed)
{
    if (!m_Curve)
        return;
    m_Curve->eulerYOffset = forwardOffset;
    m_CurTime = 0.0f;
    m_Speed = speed;
    m_Start = true;
}

void Closeup::End()
{
    m_Start = false;
}

void Closeup::ResetToZero()
{
    if (m_Curve)
        UpdateTime(0.0f);
}

void Closeup::RefreshAndReset()
{
    m_Start = false;
    Refresh();
    if (m_Curve)
        UpdateTime(0.0f);
}

void Closeup::Translate(const engine::Vector3& pos, const engine::Quaternion& rot)
{
    GetTransform()->SetPositionAndRotation(pos + focusTarget, rot);
}

void Closeup::UpdateTime(float time)
{
    engine::Vector3 relativePos(0.0f);
    engine::Quaternion rot = engine::Quat::Identity();
    m_Curve->Evaluate(time, relativePos, rot);
    Translate(relativePos, rot);
}

void Closeup::Update()
{
    if (!m_Start || !m_Curve)
        return;
    UpdateTime(m_CurTime);
    if (m_CurTime > m_MaxTime)
    {
        if (onFinish)
            onFinish();
        m_Start = false;
    }
    m_CurTime += engine::Time::delta * m_Speed;
}

TESSARY_REFLECT(Closeup)
{
    using namespace engine::reflect;
    using C = Closeup;
    // The operations without arguments are there for animation events. A game script that plays a
    // close-up on a moment of its own (the last kill) needs the point and the named form of Begin,
    // and a way to see the move has ended, since onFinish is a host callback.
    Register<Closeup>("Closeup")
        .Base<engine::Component>()
        .Field("focusObject", &C::focusObject, Access::Scene)
        .Field("focusTarget", &C::focusTarget, Access::All)
        .Field("curveName", &C::curveName, Access::Scene)
        .Property("isPlaying", &C::IsPlaying)
        .Method("Begin", static_cast<void (C::*)()>(&C::Begin))
        .Method("Begin", static_cast<void (C::*)(const std::string&, float, float)>(&C::Begin),
                {"curveName", "forwardOffset", "speed"})
        .Method("End", &C::End)
        .Method("ResetToZero", &C::ResetToZero)
        .Method("RefreshAndReset", &C::RefreshAndReset)
        .Method("Refresh", &C::Refresh);
}

} // namespace game
