/*
 * Keeps a destination pose on a separate helper object and eases the rig toward it. SetFocus,
 * SetNear and SetFar only write that pose together with `m_Focus` and `m_Dir`; Step, run from
 * Update, does the moving. Fly-over clips set `pause`, which stops Update until StopAnimation puts
 * the rig on the destination. Awake has to run first, since it creates the helper and finds the
 * camera, the clip player and the effects. The operations check these handles and do nothing when
 * one is empty, which is also how the camera behaves after Dispose.
 */
#include "camera/GCamera.h"

#include "camera/GCameraFloat.h"
#include "camera/GShake.h"
#include "camera/GTweenBlur.h"
#include "camera/GTweenVortex.h"
#include "camera/GTweenWave.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FogAndAmbient.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "lua/GEmptyLuaFunction.h"
#include "scene/CameraLinks.h"

#include <string>
#include <vector>

namespace game
{

namespace Quat = engine::Quat;
using engine::Quaternion;
using engine::Transform;
namespace Vec3 = engine::Vec3;
using engine::Vector3;

// Starting with the empty function lets LateUpdate call the hook without testing whether a script
// has set one.
GCamera::GCamera() : onLateUpdate(lua::GEmptyLuaFunction::Instance) {}

GCamera::~GCamera() = default;

Transform* GCamera::Destination() const
{
    return m_HelpTransform.Get();
}

GCameraFloat* GCamera::FloatComponent() const
{
    return m_Float.Get();
}

void GCamera::Awake()
{
    // Created in the world and not under the rig, so moving the rig does not drag its own
    // destination along.
    engine::SceneObject* help = engine::World::Current()->CreateObject("HelpTransform");
    m_HelpTransform = engine::Handle<Transform>(help->GetTransform());
    engine::FogAndAmbient::fogMode = engine::FogMode::Linear;

    engine::SceneObject* rig = GetSceneObject();
    engine::Camera* camera = rig->GetComponentInChildren<engine::Camera>(true);
    SetBattleCamera(camera);
    m_Animation =
        engine::Handle<engine::ClipAnimation>(rig->GetComponentInChildren<engine::ClipAnimation>(true));

    std::vector<std::string> missing;
    if (camera)
    {
        // Remembered once, before any script can narrow the mask, because RevertCullingMask
        // restores exactly this value.
        m_CullingMask = camera->cullingMask;
        engine::SceneObject* view = camera->GetSceneObject();
        m_TweenBlur = engine::Handle<GTweenBlur>(view->GetComponent<GTweenBlur>());
        m_TweenWave = engine::Handle<GTweenWave>(view->GetComponent<GTweenWave>());
        m_TweenVortex = engine::Handle<GTweenVortex>(view->GetComponent<GTweenVortex>());
        m_Shake = engine::Handle<GShake>(view->GetComponent<GShake>());
    }
    else
    {
        missing.push_back("Camera");
    }
    if (!m_Animation.Get())
        missing.push_back("ClipAnimation");
    // The effects are looked up on the camera's object, so without a camera only the camera itself
    // is reported and not the four effects as well.
    if (camera)
    {
        if (!m_TweenBlur.Get())
            missing.push_back("GTweenBlur");
        if (!m_TweenWave.Get())
            missing.push_back("GTweenWave");
        if (!m_TweenVortex.Get())
            missing.push_back("GTweenVortex");
        if (!m_Shake.Get())
            missing.push_back("GShake");
    }
    // One line for the whole rig; every operation that needs a missing piece then does nothing.
    if (!missing.empty())
    {
        std::string list;
        for (const std::string& name : missing)
            list += (list.empty() ? "" : ", ") + name;
        engine::Log::Error("GCamera: the rig {} lacks {}; what needs it does nothing", GetObjectName(), list);
    }
}

void GCamera::Update()
{
    if (pause)
        return;
    // The base step comes before Step, so a focus that a script sets during it is already followed
    // in the same frame.
    GBehaviour::Update();
    Step();
}

void GCamera::LateUpdate()
{
    onLateUpdate.Call();
}

void GCamera::OnDestroy()
{
    GBehaviour::OnDestroy();
    // The destination is not part of the rig; a rig that goes without Dispose (a scene change)
    // must not leave it behind.
    if (Transform* help = m_HelpTransform.Get())
        engine::World::Current()->Destroy(help->GetSceneObject());
    m_HelpTransform = {};
}

// Steps back from the focus against `dir` by `distance`, on the ground plane only. With a zero
// `dir`, as before the first SetFocus, the result lies straight above or below the focus.
Vector3 GCamera::CalcPos(const Vector3& dir) const
{
    return {m_Focus.x - dir.x * distance, height, m_Focus.z - dir.z * distance};
}

// Needs a live destination, which SetFocus has checked. `offset.y` tilts the view by raising the
// point looked at, `offset.z` is added to the heading in degrees, and roll is forced to zero to
// keep the horizon level.
void GCamera::Aim(const Vector3& position)
{
    Transform* help = m_HelpTransform.Get();
    Vector3 look = m_Focus - position;
    look.y += offset.y;
    const Vector3 e = Quat::ToEuler(Quat::LookRotation(look, Vec3::Up()));
    help->SetRotation(Quat::Euler(e.x, e.y + offset.z, 0.0f));
}

// Takes the viewing direction from where the rig is now, so the camera approaches the focus from
// its current side. With the rig at (0, 5, 0), focus (0, 1, 10), distance 3.2 and height 2, the
// direction is (0, 0, 1) and the destination (0, 3, 6.8).
void GCamera::SetFocus(float x, float y, float z)
{
    Transform* help = m_HelpTransform.Get();
    if (!help)
        return;
    m_Focus = {x, y, z};
    Vector3 dir = m_Focus - GetTransform()->GetPosition();
    dir.y = 0.0f;
    m_Dir = Vec3::Normalize(dir);
    // CalcPos yields `height` alone as y, so the focus's own y is added here to make the height
    // relative to the focus.
    const Vector3 p = CalcPos(m_Dir) + Vector3(0.0f, y, 0.0f);
    help->SetPosition(p);
    Aim(p);
}

// Shifts the destination with the focus but keeps the stored direction and the rotation, so the
// view does not swing. During contact with scenery it goes through SetFocus instead, which takes a
// new direction from the rig's real position.
void GCamera::SetNear(float x, float y, float z)
{
    if (lockPos)
        return SetFocus(x, y, z);
    Transform* help = m_HelpTransform.Get();
    if (!help)
        return;
    m_Focus = {x, y, z};
    help->SetPosition(CalcPos(m_Dir) + Vector3(0.0f, y, 0.0f));
}

// Turns the destination only when the point lies more than `angleFar` degrees to either side of
// the rig's heading, and then only by the excess. `m_Focus` stays as it was: x and z affect the
// heading, while y also sets the height of the destination.
void GCamera::SetFar(float x, float y, float z)
{
    Transform* help = m_HelpTransform.Get();
    if (lockPos || !help)
        return;
    const Vector3 d = Vector3(x, y, z) - GetTransform()->GetPosition();
    const float a = Quat::ToEuler(Quat::FromToRotation(GetTransform()->Forward(), d)).y;
    const float far = static_cast<float>(angleFar);
    float turn;
    // Yaw is read as 0 to 360, so angles above 180 mean the other side. With `angleFar` 20, a yaw
    // of 50 turns by 30, a yaw of 300 (60 the other way) turns by -40, and 350 turns nothing.
    if (a <= 180.0f && a > far)
        turn = a - far;
    else if (a > 180.0f && a < 360.0f - far)
        turn = a - 360.0f + far;
    else
        return;
    help->Rotate(Vector3(0.0f, turn, 0.0f), engine::Space::Self);
    // Turning about the destination's own tilted axis can bring in roll, so the rotation is
    // rebuilt from pitch and yaw alone.
    const Vector3 e = help->GetEulerAngles();
    help->SetRotation(Quat::Euler(e.x, e.y, 0.0f));
    Vector3 forward = help->Forward();
    forward.y = 0.0f;
    // The new heading becomes the stored direction, so later SetNear calls keep following from
    // this side.
    m_Dir = Vec3::Normalize(forward);
    help->SetPosition(CalcPos(m_Dir) + Vector3(0.0f, y, 0.0f));
}

void GCamera::GotoDestination()
{
    if (Transform* help = m_HelpTransform.Get())
    {
        GetTransform()->SetPosition(help->GetPosition());
        GetTransform()->SetRotation(help->GetRotation());
    }
}

// Covers the fraction `t` per call, without regard to frame time: with `t` 0.25 and 8 units to go
// it moves 2, then 1.5. It does not test `pause` itself, so a direct call from a script moves the
// rig even during a fly-over.
void GCamera::Step()
{
    Transform* help = m_HelpTransform.Get();
    if (!help)
        return;
    Transform* root = GetTransform();
    const Vector3 current = root->GetPosition();
    Vector3 p = Vec3::Lerp(current, help->GetPosition(), t);
    if (lockPos)
    {
        // Touching scenery: stay where the contact began, lifted by a tenth of how much closer to
        // the focus the camera is than it should be.
        const float d = Vec3::Distance(current, m_Focus);
        // The lift starts from the fixed contact point, so it does not build up over frames:
        // distance 3.2 and a gap of 2.2 give 0.1. At or beyond `distance` the normal easing
        // applies even while locked, and the rotation keeps following either way.
        if (d < distance)
            p = m_lastPos + Vector3(0.0f, (distance - d) * 0.1f, 0.0f);
    }
    root->SetPosition(p);
    root->SetRotation(Quat::Lerp(root->GetRotation(), help->GetRotation(), t));
}

void GCamera::Reset(float newHeight, float dis, float newT, float offsetX, float offsetY, float offsetZ)
{
    height = newHeight;
    distance = dis;
    t = newT;
    offset = {offsetX, offsetY, offsetZ};
}

void GCamera::StartAnimation(const std::string& name, engine::Component* target)
{
    // Asking for the clip that is already current changes nothing; to replay it, StopAnimation
    // must first clear the name.
    if (name == m_CurAnimName)
        return;
    m_CurAnimName = name;
    pause = true;
    // The target's pose is copied once, so the rig does not follow a target that moves during the
    // clip.
    if (target)
    {
        const Transform* from = target->GetTransform();
        GetTransform()->SetRotation(from->GetRotation());
        GetTransform()->SetPosition(from->GetPosition());
    }
    if (engine::ClipAnimation* animation = m_Animation.Get())
        animation->Play(name);
    if (GCameraFloat* bob = m_Float.Get())
        bob->SetEnabled(false);
}

// Ends a fly-over with a cut: the rig jumps to the destination instead of gliding back from
// wherever the clip was.
void GCamera::StopAnimation()
{
    pause = false;
    m_CurAnimName.clear();
    if (engine::ClipAnimation* animation = m_Animation.Get())
    {
        animation->Stop();
        // The clip moves its own transform, and whatever offset it leaves would otherwise shift
        // the view from the rig for good.
        animation->GetTransform()->SetLocalPositionAndRotation(Vector3(0.0f), Quat::Identity());
    }
    GotoDestination();
    if (GCameraFloat* bob = m_Float.Get())
        bob->SetEnabled(true);
}

void GCamera::StopAnimationAndAlign()
{
    Transform* help = m_HelpTransform.Get();
    engine::ClipAnimation* animation = m_Animation.Get();
    // The clip's final world pose must be read before StopAnimation resets that transform.
    // StopAnimation then jumps to this pose, so the view stays put until a script sets a new
    // focus.
    if (help && animation)
    {
        help->SetRotation(animation->GetTransform()->GetRotation());
        help->SetPosition(animation->GetTransform()->GetPosition());
    }
    StopAnimation();
}

// On a 1920 pixel wide screen, x 480 becomes 0.25. On false `cx` and `cy` are not written, so
// callers must test the result before using them.
bool GCamera::ScreenFraction(float wx, float wy, float wz, float& cx, float& cy) const
{
    const engine::Camera* camera = BattleCamera();
    if (!camera)
        return false;
    const Vector3 s = camera->WorldToScreenPoint({wx, wy, wz});
    cx = s.x / static_cast<float>(engine::Screen::width());
    cy = s.y / static_cast<float>(engine::Screen::height());
    return true;
}

void GCamera::StartBlur(float wx, float wy, float wz)
{
    float cx, cy;
    if (ScreenFraction(wx, wy, wz, cx, cy))
        StartBlurByCenter(cx, cy, 0.2f);
}

void GCamera::StartWave(float wx, float wy, float wz)
{
    float cx, cy;
    if (ScreenFraction(wx, wy, wz, cx, cy))
        StartWaveByCenter(cx, cy);
}

void GCamera::StartVortext(float wx, float wy, float wz)
{
    float cx, cy;
    if (ScreenFraction(wx, wy, wz, cx, cy))
        StartVortexByCenter(cx, cy);
}

void GCamera::StartBlurByCenter(float cx, float cy, float duration)
{
    GTweenBlur* blur = m_TweenBlur.Get();
    if (!blur)
        return;
    blur->SetCenter(cx, cy);
    // Rewinding before PlayForward lets a blur requested during an earlier one start over.
    blur->ResetToBeginning();
    blur->duration = duration;
    blur->PlayForward();
}

void GCamera::StartWaveByCenter(float cx, float cy)
{
    if (GTweenWave* wave = m_TweenWave.Get())
    {
        wave->SetCenter(cx, cy);
        wave->ResetToBeginning();
        wave->PlayForward();
    }
}

void GCamera::StartVortexByCenter(float cx, float cy)
{
    if (GTweenVortex* vortex = m_TweenVortex.Get())
    {
        vortex->SetCenter(cx, cy);
        vortex->ResetToBeginning();
        vortex->PlayForward();
    }
}

void GCamera::StopCameraEffect()
{
    if (GTweenBlur* blur = m_TweenBlur.Get())
        blur->Stop();
    if (GTweenWave* wave = m_TweenWave.Get())
        wave->Stop();
    if (GTweenVortex* vortex = m_TweenVortex.Get())
        vortex->Stop();
}

void GCamera::Shake(float force, float friction)
{
    if (GShake* shake = m_Shake.Get())
    {
        shake->friction = friction;
        shake->curForce = force;
        // The shake component switches itself off when the force has died down, so it has to be
        // enabled for each new shake.
        shake->SetEnabled(true);
    }
    // The shake and the float write the same offset; the float steps aside for half a second.
    if (GCameraFloat* bob = m_Float.Get())
        bob->Stop(0.5f);
}

// Adds the bob on first use; later calls find the handle filled and do nothing, so there is never
// a second one writing the same offset.
void GCamera::Float()
{
    if (m_Float.Get())
        return;
    if (engine::Camera* camera = BattleCamera())
        m_Float = engine::Handle<GCameraFloat>(camera->GetSceneObject()->AddComponent<GCameraFloat>());
}

void GCamera::SetCullingMask(int layers)
{
    // Takes a layer number, not a mask: 8 gives 256, and only that layer is drawn. The number
    // wraps at 32 (33 acts as 1), which keeps the shift within its defined range.
    if (engine::Camera* camera = BattleCamera())
        camera->cullingMask = static_cast<int>(1u << (static_cast<unsigned>(layers) & 31u));
}

void GCamera::RevertCullingMask()
{
    if (engine::Camera* camera = BattleCamera())
        camera->cullingMask = m_CullingMask;
}

bool GCamera::UpdateTouch()
{
    Transform* help = m_HelpTransform.Get();
    if (lockTouch || !help || !engine::Input::GetMouseButton(1))
        return false;
    const float dt = engine::Time::delta;
    // Only the destination orbits, and the rig follows through Step. `m_Dir` is not updated, so
    // the next SetNear places the destination on the old direction again.
    help->RotateAround(m_Focus, Vec3::Up(), engine::Input::GetAxis("Mouse X") * 10.0f * dt);
    help->RotateAround(m_Focus, Vec3::Right(), engine::Input::GetAxis("Mouse Y") * 10.0f * dt);
    return true;
}

void GCamera::Dispose()
{
    // Destroyed at once and the handle emptied, so a later OnDestroy finds nothing left to destroy
    // and Step returns early.
    if (Transform* help = m_HelpTransform.Get())
        engine::World::Current()->DestroyNow(help->GetSceneObject());
    m_HelpTransform = {};
    GBehaviour::Dispose();
    // With no battle camera, the effects aimed at a world point, Float and both culling mask calls
    // do nothing.
    SetBattleCamera(nullptr);
    m_Shake = {};
    m_TweenBlur = {};
    m_TweenWave = {};
    m_Animation = {};
}

void GCamera::OnCollisionBegin(const engine::Collision& /*collision*/)
{
    lockPos = true;
    // Step holds the rig at this point while the lock lasts; a further contact moves it to the
    // rig's position at that moment.
    m_lastPos = GetTransform()->GetPosition();
}

void GCamera::OnCollisionEnd(const engine::Collision& /*collision*/)
{
    // With several overlapping contacts the first end clears the lock.
    lockPos = false;
}

TESSARY_REFLECT(GCamera)
{
    using namespace engine::reflect;
    using G = GCamera;
    // Scripts bind to these strings, so they must stay as they are even if a C++ member is
    // renamed, the spelling of StartVortext included. UpdateTouch and CalcPos are not registered
    // here.
    Register<GCamera>("GCamera")
        .Base<GBehaviour>()
        .Field("pause", &G::pause)
        .Field("lockTouch", &G::lockTouch)
        .Field("minVertical", &G::minVertical)
        .Field("maxVertical", &G::maxVertical)
        .Field("t", &G::t)
        .Field("height", &G::height)
        .Field("distance", &G::distance)
        .Field("offset", &G::offset)
        .Field("angleFar", &G::angleFar)
        .Field("debugMode", &G::debugMode)
        .Field("onLateUpdate", &G::onLateUpdate, Access::Script)
        .Field("lockPos", &G::lockPos)
        // The rig's rendering camera, one per process and null after Dispose; the scene objects own the
        // slot because they project through it.
        .StaticProperty("battleCamera", &game::BattleCamera, Access::ScriptRead)
        .Method("SetFocus", &G::SetFocus, {"x", "y", "z"})
        .Method("SetNear", &G::SetNear, {"x", "y", "z"})
        .Method("SetFar", &G::SetFar, {"x", "y", "z"})
        .Method("GotoDestination", &G::GotoDestination)
        .Method("Step", &G::Step)
        .Method("SetT", &G::SetT, {"value"})
        .Method("Reset", &G::Reset, {"height", "dis", "t", "offsetX", "offsetY", "offsetZ"})
        .Method("ResetFar", &G::ResetFar, {"angle"})
        .Method("StartAnimation", &G::StartAnimation, {"name", "target"})
        .Method("StopAnimation", &G::StopAnimation)
        .Method("StopAnimationAndAlign", &G::StopAnimationAndAlign)
        .Method("StartBlur", &G::StartBlur, {"wx", "wy", "wz"})
        .Method("StartWave", &G::StartWave, {"wx", "wy", "wz"})
        .Method("StartVortext", &G::StartVortext, {"wx", "wy", "wz"})
        .Method("StartBlurByCenter", &G::StartBlurByCenter, {"cx", "cy", "duration"})
        .Method("StartWaveByCenter", &G::StartWaveByCenter, {"cx", "cy"})
        .Method("StartVortexByCenter", &G::StartVortexByCenter, {"cx", "cy"})
        .Method("StopCameraEffect", &G::StopCameraEffect)
        .Method("Shake", &G::Shake, {"force", "friction"})
        .Method("Float", &G::Float)
        .Method("SetCullingMask", &G::SetCullingMask, {"layers"})
        .Method("RevertCullingMask", &G::RevertCullingMask)
        .Method("Dispose", &G::Dispose)
        .FieldType("onLateUpdate", "fun()");
}

} // namespace game
