/*
 * Moves a rig object after its target and eases it towards the offset and angles of a preset.
 * SetIndex copies a preset into the working values and raises the glide flags; Update then takes
 * one step per frame for position, rotation, blur and shake in turn. The rig itself carries the
 * follow movement, while the shake goes to the local position of the camera found in Start.
 * Complete jumps to the end of the glide instead.
 */
#include "camera/KvGameCamera.h"

#include "camera/MotionBlurEffects.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

void KvGameCamera::Start()
{
    // The blur has to be found before SetIndex below, which passes the first preset's blur on to
    // it.
    m_motionBlur =
        engine::Handle<MotionBlurEffects>(GetSceneObject()->GetComponentInChildren<MotionBlurEffects>());
    engine::Camera* camera = GetSceneObject()->GetComponentInChildren<engine::Camera>();
    m_camera = engine::Handle<engine::Camera>(camera);
    m_cameraObj = engine::Handle<engine::Transform>(camera ? camera->GetTransform() : nullptr);
    SetIndex(0);
}

void KvGameCamera::SetIndex(int idx)
{
    // A rejected index leaves the current offset, angles, speed and blur untouched, which also
    // covers an empty preset list.
    if (idx < 0 || idx >= static_cast<int>(cameraConfigs.size()))
        return;
    const CameraPosCfg& cfg = cameraConfigs[static_cast<size_t>(idx)];
    SetOffset(cfg.offset);
    SetEuler(cfg.euler);
    m_t = cfg.t;
    SetBlur(cfg.blurValue, cfg.blurTime);
}

void KvGameCamera::SetOffset(const engine::Vector3& offset)
{
    m_offset = offset;
    m_bTranslate = true;
}

void KvGameCamera::SetEuler(const engine::Vector3& euler)
{
    m_euler = euler;
    m_bRotating = true;
}

void KvGameCamera::SetBlur(float blurValue, float time)
{
    m_curBlurTime = time;
    m_intensity = blurValue;
    if (MotionBlurEffects* blur = m_motionBlur.Get())
    {
        // A time of zero or less switches the blur off, so a preset without blur ends the one
        // still running from the last preset.
        blur->SetStartBlur(time > 0.0f);
        blur->Intensity = 0.0f;
    }
}

void KvGameCamera::SetShake(float time, float intensity, int dir)
{
    m_shakeTime = time;
    m_shakeIntensity = intensity;
    m_shakeDir = dir;
}

void KvGameCamera::Complete()
{
    engine::Transform* rig = GetTransform();
    // Without a target there is no position to jump to, so only the rotation snaps.
    if (engine::Transform* t = target.Get())
        rig->SetPosition(t->GetPosition() + m_offset);
    m_bTranslate = false;
    rig->SetLocalRotation(engine::Quat::Euler(m_euler));
    m_bRotating = false;
    // Clearing the time keeps Update from working on the blur that is switched off next.
    m_curBlurTime = 0.0f;
    if (MotionBlurEffects* blur = m_motionBlur.Get())
        blur->SetStartBlur(false);
}

void KvGameCamera::Update()
{
    engine::Transform* followed = target.Get();
    // Without a target, or with following off, blur and shake timers stop too and resume where
    // they were.
    if (!startFollow || !followed)
        return;
    if (refresh || editIndex != _editIndex)
    {
        // The index is recorded below even when SetIndex rejects it, so a bad one is tried once
        // and not every frame.
        SetIndex(editIndex);
        refresh = false;
        _editIndex = editIndex;
    }
    // A share per frame, not per second: with m_t = 0.3 and a time scale of 1, a gap of 10 shrinks
    // to 7, then 4.9. At scale 0 the glide stands still.
    const float k = m_t * engine::Time::scale;
    const float dt = engine::Time::delta;
    engine::Transform* rig = GetTransform();

    const engine::Vector3 goal = followed->GetPosition() + m_offset;
    const engine::Vector3 position = rig->GetPosition();
    if (m_bTranslate)
    {
        // Clearing the flag takes effect next frame; this frame still moves by k.
        if (engine::Vec3::Distance(position, goal) < 0.05f)
            m_bTranslate = false;
        rig->SetPosition(engine::Vec3::Lerp(position, goal, k));
    }
    else
    {
        // Settled on the preset: keep trailing a moving target at a fixed tenth per frame.
        rig->SetPosition(engine::Vec3::Lerp(position, goal, 0.1f));
    }

    if (m_bRotating)
    {
        const engine::Vector3 e = rig->GetLocalEulerAngles();
        if (engine::Vec3::Distance(e, m_euler) < 0.05f)
        {
            m_bRotating = false;
            rig->SetLocalRotation(engine::Quat::Euler(m_euler));
        }
        else
        {
            // The angles move as plain numbers, not the short way round: presets are tuned against
            // exactly this path (a turn from 350 to 10 degrees runs back through 180).
            rig->SetLocalRotation(engine::Quat::Euler(engine::Vec3::Lerp(e, m_euler, k)));
        }
    }

    if (m_curBlurTime > 0.0f)
    {
        m_curBlurTime -= dt;
        if (MotionBlurEffects* blur = m_motionBlur.Get())
        {
            // Each step starts from the intensity reached so far: towards 0.5 with k = 0.3 it goes
            // 0, 0.15, 0.255.
            if (m_curBlurTime < 0.0f)
                blur->SetStartBlur(false);
            else
                blur->Intensity = engine::Math::Lerp(blur->Intensity, m_intensity, k);
        }
    }

    if (m_shakeTime > 0.0f)
    {
        m_shakeTime -= dt;
        engine::Transform* shaken = m_cameraObj.Get();
        // Offsets replace the local position instead of adding to it, so they cannot pile up, and
        // the last frame puts the camera back at its local origin.
        if (m_shakeTime > 0.0f)
        {
            float h = 0.0f, v = 0.0f;
            if (m_shakeDir == DIR_ALL || m_shakeDir == DIR_HORIZON)
                h = m_shakeIntensity * static_cast<float>(engine::Random::Range(-100, 100)) / 100.0f;
            if (m_shakeDir == DIR_ALL || m_shakeDir == DIR_VERTICAL)
                v = m_shakeIntensity * static_cast<float>(engine::Random::Range(-100, 100)) / 100.0f;
            if (shaken)
                shaken->SetLocalPosition({h, v, 0.0f});
        }
        else if (shaken)
        {
            shaken->SetLocalPosition({0.0f, 0.0f, 0.0f});
        }
    }
}

TESSARY_REFLECT(KvGameCamera)
{
    using namespace engine::reflect;
    Register<CameraPosCfg>("CameraPosCfg")
        .Field("name", &CameraPosCfg::name, Access::Scene)
        .Field("offset", &CameraPosCfg::offset, Access::Scene)
        .Field("euler", &CameraPosCfg::euler, Access::Scene)
        .Field("t", &CameraPosCfg::t, Access::Scene)
        .Field("blurValue", &CameraPosCfg::blurValue, Access::Scene)
        .Field("blurTime", &CameraPosCfg::blurTime, Access::Scene);
    // Set up in scene data and driven by the frame only; scripts do not reach it.
    Register<KvGameCamera>("KvGameCamera")
        .Base<engine::Component>()
        .Field("cameraConfigs", &KvGameCamera::cameraConfigs, Access::Scene)
        .Field("target", &KvGameCamera::target, Access::Scene)
        .Field("startFollow", &KvGameCamera::startFollow, Access::Scene)
        .Field("editIndex", &KvGameCamera::editIndex, Access::Scene)
        .Field("refresh", &KvGameCamera::refresh, Access::Scene);
}

} // namespace game
