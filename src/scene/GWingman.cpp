/*
 * Keeps a wingman near its role, one step per Update. Follow stores the role and picks the mode,
 * and FollowStep runs only in FOLLOW mode, after the base class has done its own update. Each step
 * either re-aims m_DestPos at the role or leaves it alone, then moves part of the way there, so
 * the motion eases out as it closes in.
 */
#include "scene/GWingman.h"

#include "scene/CameraLinks.h"
#include "scene/GRole.h"

#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

using engine::Vector3;

void GWingman::Awake()
{
    GAnimBehaviour::Awake();
    Init();
}

void GWingman::Update()
{
    GAnimBehaviour::Update();
    if (m_CurUpdateMode == FOLLOW)
        FollowStep();
}

void GWingman::Follow(GRole* role)
{
    m_Role = role;
    m_CurUpdateMode = role ? FOLLOW : NONE;
}

void GWingman::GetHeroPos(Vector3& pos) const
{
    pos = RequireArg(m_Role.Get(), "m_Role").GetRoot(5)->GetPosition();
}

void GWingman::FollowStep()
{
    GRole* role = m_Role.Get();
    // A role gone or disposed has no roots to follow; the wingman stays where it is.
    if (!role || role->IsDisposed())
    {
        m_CurUpdateMode = NONE;
        return;
    }
    const Vector3 h = role->GetRoot(5)->GetPosition();
    const float ty = h.y + height;
    engine::Transform* self = GetTransform();
    const Vector3 p = self->GetPosition();
    const float dx = h.x - p.x, dz = h.z - p.z, dy = p.y - ty;
    // The default 0.8 is a squared length, so chasing starts about 0.89 units from the follow
    // point.
    if (dx * dx + dy * dy + dz * dz >= sqrDistance)
    {
        m_ChangeRot = true;
        m_DestPos = Vector3(h.x, ty + 0.2f, h.z);
        RotateTowards2D(dx, dz, rotSpeed);
    }
    else if (m_ChangeRot)
    {
        // The flag lets the sideways shift happen once per chase; without it the += below would
        // push the destination further every frame.
        m_ChangeRot = false;
        const Vector3 r = BattleCameraRight();
        const float k = engine::Random::Range(0.1f, 0.5f);
        const float s = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
        m_DestPos += r * (k * s);
    }
    // Runs in both branches: with t at 0.05, a gap of 1 shrinks to 0.95, then 0.9025.
    self->SetPosition(p + (m_DestPos - p) * t);
}

void GWingman::PlayMaterialTween(bool forwar)
{
    engine::Tween* tween = FindMaterialTween(m_GRender ? m_GRender->transform.Get() : nullptr);
    if (!tween)
        return;
    if (forwar)
        tween->PlayForward();
    else
        tween->PlayReverse();
}

void GWingman::Dispose()
{
    GAnimBehaviour::Dispose();
    // The mode is left alone; a later FollowStep finds no role and sets NONE.
    m_Role.Reset();
}

TESSARY_REFLECT(GWingman)
{
    using namespace engine::reflect;
    Register<GWingman>("GWingman")
        .Base<GAnimBehaviour>()
        .Enum<GWingman::UPDATE_MODE>("UPDATE_MODE", {{"NONE", GWingman::NONE}, {"FOLLOW", GWingman::FOLLOW}})
        .Field("m_Role", &GWingman::m_Role, Access::Script)
        .Field("sqrDistance", &GWingman::sqrDistance)
        .Field("height", &GWingman::height)
        .Field("t", &GWingman::t)
        .Field("rotSpeed", &GWingman::rotSpeed)
        .Method("Follow", &GWingman::Follow, {"role"})
        .Method("GetHeroPos", &GWingman::GetHeroPos, {"pos"})
        .Method("PlayMaterialTween", &GWingman::PlayMaterialTween, {"forwar"})
        .Method("Dispose", &GWingman::Dispose);
}

} // namespace game
