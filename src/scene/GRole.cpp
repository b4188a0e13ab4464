#include "scene/GRole.h"

#include "engine/nav/PathResult.h"
#include "engine/nav/PathSeeker.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

using engine::Vector3;

GRole::GRole()
{
    m_PathList.reserve(8);
}

void GRole::Awake()
{
    engine::SceneObject* self = GetSceneObject();
    // A role made in code rather than from a template gets the two components it cannot work
    // without; a template's own seeker keeps its switch (InitRole turns it on when asked).
    auto* controller = self->GetComponent<engine::CharacterController>();
    if (!controller)
        controller = self->AddComponent<engine::CharacterController>();
    auto* seeker = self->GetComponent<engine::PathSeeker>();
    if (!seeker)
    {
        seeker = self->AddComponent<engine::PathSeeker>();
        seeker->SetEnabled(false);
    }
    m_CharCtrl = controller;
    m_Seeker = seeker;
    // By handle: a result may come back while the object is on its way out.
    seeker->RegisterCallback(
        [role = engine::Handle<GRole>(this)](engine::PathResult& result)
        {
            if (GRole* r = role.Get())
                r->OnPathFound(result);
        });
    GAnimBehaviour::Awake();
}

void GRole::InitRole(engine::SceneObject* viewObj, float sclae, bool bSeeker)
{
    engine::Transform* view = RequireArg(viewObj, "viewObj").GetTransform();
    viewObj->SetName("View");
    view->SetParent(GetTransform(), false);
    view->SetLocalRotation(engine::Quat::Identity());
    view->SetLocalPosition(Vector3(0.0f));
    if (sclae != 1.0f)
        view->SetLocalScale(Vector3(sclae));
    Init();
    if (bSeeker)
        if (engine::PathSeeker* seeker = m_Seeker.Get())
            seeker->SetEnabled(true);
}

void GRole::InitCharCtrl(float raduis, float height)
{
    if (engine::CharacterController* c = m_CharCtrl.Get())
    {
        c->center = Vector3(0.0f, height * 0.5f, 0.0f);
        c->radius = raduis;
        c->height = height;
    }
}

void GRole::SearchPath(float x, float y, float z)
{
    if (engine::PathSeeker* seeker = m_Seeker.Get())
        seeker->StartPath(GetTransform()->GetPosition(), Vector3(x, y, z));
}

void GRole::OnPathFound(engine::PathResult& result)
{
    result.Claim();
    // A search still out when the role was disposed, or one that found nothing, leaves the path
    // as it was and tells no script.
    if (IsDisposed() || result.IsError())
    {
        result.Release();
        return;
    }
    m_PathList.clear();
    m_PathIndex = 0;
    const int n = result.Count();
    // One point alone would be a path without a leg; the role's own position starts it.
    if (n == 1)
        m_PathList.push_back(GetTransform()->GetPosition());
    for (int i = 0; i < n; ++i)
        m_PathList.push_back(result.Point(i));
    result.Release();
    if (onPathComplete)
        onPathComplete.Call();
}

Vector3 GRole::DirectionOfTravel()
{
    if (m_PathList.empty())
        return Vector3(0.0f);
    const int last = static_cast<int>(m_PathList.size()) - 1;
    if (m_PathIndex >= last)
        m_PathIndex = last;
    if (m_PathIndex <= 0)
        m_PathIndex = 1;
    const Vector3 p = GetTransform()->GetPosition();
    engine::CharacterController* controller = m_CharCtrl.Get();
    while (m_PathIndex < last)
    {
        const Vector3& w = m_PathList[m_PathIndex];
        const float dx = w.x - p.x, dz = w.z - p.z;
        const float sqr = dx * dx + dz * dz;
        if (sqr >= SQR_DIS_PICK_NEXT_WAYPOINT)
            break;
        // Cutting the corner toward the next waypoint is only taken where the capsule can walk it:
        // near a wall's end the straight line runs into the wall, and the role would slide along
        // it for ever. Within its own radius the waypoint counts as reached anyway, since a capsule
        // wider than the mesh's agent cannot stand on it.
        if (controller && sqr > controller->radius * controller->radius &&
            !controller->IsWayClear(m_PathList[m_PathIndex + 1]))
            break;
        ++m_PathIndex;
    }
    const Vector3 d = m_PathList[m_PathIndex] - p;
    const float sqr = glm::dot(d, d);
    if (IsCloseTo() && sqr <= sqrDisPickNextWayPoint)
        return Vector3(0.0f);
    // Standing exactly on a waypoint that is not the goal gives no direction rather than NaN.
    return sqr > 0.0f ? d / std::sqrt(sqr) : Vector3(0.0f);
}

void GRole::MovePath(float speed, float& x, float& y, float& z)
{
    const Vector3 d = DirectionOfTravel();
    if (d.x != 0.0f && d.z != 0.0f)
        LookDir(d.x, d.z);
    const Vector3 v = d * speed;
    CharSimpleMove(v.x, v.z);
    x = v.x, y = v.y, z = v.z;
}

bool GRole::IsCloseTo() const
{
    return m_PathIndex + 1 == static_cast<int>(m_PathList.size());
}

void GRole::CharMove(float x, float y, float z)
{
    m_MoveMotion = Vector3(x, y, z);
    if (engine::CharacterController* c = m_CharCtrl.Get())
        c->Move(m_MoveMotion);
}

void GRole::CharSimpleMove(float x, float z)
{
    m_SimpleMoveSpeed = Vector3(x, 0.0f, z);
    if (engine::CharacterController* c = m_CharCtrl.Get())
        c->SimpleMove(m_SimpleMoveSpeed);
}

void GRole::SetCharCtrlEnabled(bool enable)
{
    if (engine::CharacterController* c = m_CharCtrl.Get())
        c->SetEnabled(enable);
}

void GRole::Dispose()
{
    GAnimBehaviour::Dispose();
    onPathComplete = lua::Function();
    m_CharCtrl.Reset();
    m_Seeker.Reset();
    m_PathList.clear();
    m_PathList.shrink_to_fit();
    m_PathIndex = 0;
}

TESSARY_REFLECT(GRole)
{
    using namespace engine::reflect;
    Register<GRole>("GRole")
        .Base<GAnimBehaviour>()
        .Field("sqrDisPickNextWayPoint", &GRole::sqrDisPickNextWayPoint)
        .Field("onPathComplete", &GRole::onPathComplete, Access::Script)
        .Method("InitRole", &GRole::InitRole, {"viewObj", "sclae", "bSeeker"})
        .Method("InitCharCtrl", &GRole::InitCharCtrl, {"raduis", "height"}, Call::Leaf)
        .Method("SearchPath", &GRole::SearchPath, {"x", "y", "z"}, Call::Leaf)
        .Method("MovePath", &GRole::MovePath, {"speed", "x", "y", "z"}, Call::Leaf)
        .Method("IsCloseTo", &GRole::IsCloseTo, Call::Leaf)
        .Method("CharMove", &GRole::CharMove, {"x", "y", "z"}, Call::Leaf)
        .Method("CharSimpleMove", &GRole::CharSimpleMove, {"x", "z"}, Call::Leaf)
        .Method("SetCharCtrlEnabled", &GRole::SetCharCtrlEnabled, {"enable"}, Call::Leaf)
        .Method("Dispose", &GRole::Dispose)
        .FieldType("onPathComplete", "fun()");
}

} // namespace game
