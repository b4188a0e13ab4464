/*
 * Gives scripts an object with callbacks and transform operations that take plain floats. The
 * per-frame callback is held twice, as the function scripts read back and as a reference of its
 * own for the frame loop, and StoreOnUpdate keeps both in step. A plain GBehaviour hands its
 * callback to the loop through FlatStep, while subclasses go through their Update. Dispose marks
 * the object and asks the world to destroy it; OnDestroy drops the callbacks, then runs onDestroy
 * one last time.
 */
#include "scene/GBehaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <typeinfo>

namespace game
{

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

GBehaviour::GBehaviour() = default;
GBehaviour::~GBehaviour() = default;

// Calls what is set at this moment; an onAwake assigned after the creation step is not run from
// here.
void GBehaviour::Awake()
{
    if (onAwake)
        onAwake.Call();
}

void GBehaviour::SetOnUpdate(const lua::Function& f)
{
    // A script that clears the callback gets the empty function back: while the object lives a
    // script can always read onUpdate and call or wrap it.
    StoreOnUpdate(f.IsValid() ? f : lua::GEmptyLuaFunction::Instance);
}

// Takes the function as it is, even an invalid one, which OnDestroy needs; scripts come in through
// SetOnUpdate, which puts the empty function in its place.
void GBehaviour::StoreOnUpdate(const lua::Function& f)
{
    m_OnUpdate = f;
    // A StepCall from FlatStep carries the core and reference number of this member, so replacing
    // it makes an earlier StepCall outdated.
    m_FrameUpdate = f.NewReference();
    // Comes last, so that a FlatStep call made in answer to it already sees the new function.
    FlatStepChanged(engine::FrameStep::Update);
}

// Gives one of three answers: an empty StepCall when the object has to be visited through Update,
// an idle one that holds its turn, or a direct call of the script function. The typeid test
// compares the exact type, so even a subclass that does not override Update gets the empty answer.
engine::StepCall GBehaviour::FlatStep(engine::FrameStep step) const
{
    // Subclasses with a per-frame step of their own are visited as they are.
    if (step != engine::FrameStep::Update || typeid(*this) != typeid(GBehaviour))
        return {};
    // The empty function keeps the object's turn in the frame without a call: a callback set
    // later in the frame by an earlier object still runs in that frame, in the objects' order.
    if (!m_FrameUpdate.IsValid())
        return {&engine::StepCall::Idle};
    // The own reference keeps the function and its interpreter's core for as long as the call stands.
    return {&lua::CallBatch::RunStepCall, const_cast<lua::StateCore*>(m_FrameUpdate.Core()),
            m_FrameUpdate.GetRef(), lua::CallBatch::NO_ARGUMENT};
}

void GBehaviour::Update()
{
    CallOnUpdate();
}

void GBehaviour::OnDestroy()
{
    // The callbacks go before onDestroy runs, so a script reading them from there sees none, and a
    // failing onDestroy (logged by the call) cannot keep them alive.
    onAwake = lua::Function();
    // Goes past SetOnUpdate on purpose, since that would store the empty function instead of none.
    StoreOnUpdate(lua::Function());
    // Moved to a local first, so the function stays alive during its own call and a script that
    // reads or sets onDestroy meanwhile does not disturb it.
    const lua::Function destroy = std::move(onDestroy);
    onDestroy = lua::Function();
    if (destroy)
        destroy.Call();
    // Checked after the callback, so a Dispose made from within onDestroy still counts and no
    // message is written.
    if (!m_IsDisposed)
        engine::Log::Info("{}{}", UNDISPOSED_MESSAGE, GetObjectName());
}

void GBehaviour::Dispose()
{
    // Set before the world is asked, so IsDisposed is already true while the object still exists.
    // Without a world the flag is the only effect.
    m_IsDisposed = true;
    if (engine::World* world = GetWorld())
        world->Destroy(GetSceneObject());
}

void GBehaviour::Show()
{
    if (engine::SceneObject* o = GetSceneObject())
        o->SetActive(true);
}

void GBehaviour::Hide()
{
    if (engine::SceneObject* o = GetSceneObject())
        o->SetActive(false);
}

void GBehaviour::SetParent(Transform* p)
{
    GetTransform()->SetParent(p, false);
}

// Accepts a path as well as a name, as in "View/Render" of GAnimBehaviour::Init. Callers must
// expect null when there is no such child.
Transform* GBehaviour::FindChild(const std::string& child) const
{
    return GetTransform()->Find(child);
}

engine::Component* GBehaviour::GetChildComponent(const std::string& objName,
                                                 const engine::reflect::ClassInfo* t) const
{
    // A missing class is an error of the calling script and throws, while a missing child is an
    // ordinary result and gives null.
    if (!t)
        throw std::invalid_argument("argument 't' is nil; pass a component class");
    Transform* child = FindChild(objName);
    return child ? child->GetSceneObject()->GetComponent(t) : nullptr;
}

void GBehaviour::LookAt(float x, float y, float z)
{
    GetTransform()->LookAt(Vector3(x, y, z));
}

// Takes a direction, not a point as LookAt does. The height is fixed at 0, so the object faces
// level: LookDir(1, 0) sets the forward direction (1, 0, 0).
void GBehaviour::LookDir(float x, float z)
{
    SetForward(x, 0.0f, z);
}

void GBehaviour::SetPosition(float x, float y, float z)
{
    GetTransform()->SetPosition(Vector3(x, y, z));
}

void GBehaviour::GetPosition(float& x, float& y, float& z) const
{
    const Vector3 p = GetTransform()->GetPosition();
    x = p.x, y = p.y, z = p.z;
}

void GBehaviour::SetRotation(float x, float y, float z, float w)
{
    // Quaternion takes w first, while scripts pass it last: the identity 0, 0, 0, 1 becomes
    // Quaternion(1, 0, 0, 0). Passing the values straight through would give a different rotation.
    GetTransform()->SetRotation(Quaternion(w, x, y, z));
}

void GBehaviour::GetRotation(float& x, float& y, float& z, float& w) const
{
    const Quaternion q = GetTransform()->GetRotation();
    x = q.x, y = q.y, z = q.z, w = q.w;
}

void GBehaviour::SetEuler(float x, float y, float z)
{
    GetTransform()->SetEulerAngles(Vector3(x, y, z));
}

void GBehaviour::GetEuler(float& x, float& y, float& z) const
{
    const Vector3 e = GetTransform()->GetEulerAngles();
    x = e.x, y = e.y, z = e.z;
}

void GBehaviour::SetLocalScale(float x, float y, float z)
{
    GetTransform()->SetLocalScale(Vector3(x, y, z));
}

// Turns by one frame's share, so it has to be called in each frame until the target direction is
// reached. At a speed of 5 and a delta of 0.02 the step is 0.1; with a delta of 0 the step is 0.
void GBehaviour::TurnTowards(const Vector3& target, float turningSpeed)
{
    const float step = engine::Time::delta * turningSpeed;
    const Vector3 turned = engine::Vec3::RotateTowards(GetTransform()->Forward(), target, step, 10.0f);
    GetTransform()->SetForward(turned);
}

// The target has height 0, so an object that is tilted up or down is also brought level as it
// turns.
void GBehaviour::RotateTowards2D(float dirX, float dirZ, float turningSpeed)
{
    TurnTowards(Vector3(dirX, 0.0f, dirZ), turningSpeed);
}

void GBehaviour::RotateTowards(float dirX, float dirY, float dirZ, float turningSpeed)
{
    TurnTowards(Vector3(dirX, dirY, dirZ), turningSpeed);
}

// Copies position and rotation but not scale. GAnimBehaviour::CopyRootTo does the same from one of
// its roots.
void GBehaviour::CopyTransformTo(GBehaviour* gb) const
{
    Transform* own = GetTransform();
    RequireArg(gb, "gb").GetTransform()->SetPositionAndRotation(own->GetPosition(), own->GetRotation());
}

// Space::Self moves along the object's own axes: for an object turned to face world +x,
// Translate(0, 0, 1) goes along +x, not along world z.
void GBehaviour::Translate(float x, float y, float z)
{
    GetTransform()->Translate(Vector3(x, y, z), engine::Space::Self);
}

// The point comes in by value and the result is written at the end, so a caller may pass the same
// variables for both.
void GBehaviour::TransformPoint(float x, float y, float z, float& tx, float& ty, float& tz) const
{
    const Vector3 p = GetTransform()->TransformPoint(Vector3(x, y, z));
    tx = p.x, ty = p.y, tz = p.z;
}

void GBehaviour::InverseTransformPoint(float x, float y, float z, float& tx, float& ty, float& tz) const
{
    const Vector3 p = GetTransform()->InverseTransformPoint(Vector3(x, y, z));
    tx = p.x, ty = p.y, tz = p.z;
}

void GBehaviour::SetForward(float x, float y, float z)
{
    GetTransform()->SetForward(Vector3(x, y, z));
}

void GBehaviour::GetForward(float& x, float& y, float& z) const
{
    const Vector3 f = GetTransform()->Forward();
    x = f.x, y = f.y, z = f.z;
}

void GBehaviour::GetRight(float& x, float& y, float& z) const
{
    const Vector3 r = GetTransform()->Right();
    x = r.x, y = r.y, z = r.z;
}

void GBehaviour::SetLayer(int layer)
{
    GetSceneObject()->SetLayer(layer);
}

// onUpdate is a property because a write has to pass through SetOnUpdate to renew the frame
// reference and report the change; a plain field would leave the loop with the old function. The
// other two callbacks are read at the moment they are called, so fields are enough. The cast at
// GetChildComponent selects the overload that takes a ClassInfo.
TESSARY_REFLECT(GBehaviour)
{
    using namespace engine::reflect;
    using G = GBehaviour;
    Register<GBehaviour>("GBehaviour")
        .Base<engine::Component>()
        .Doc("Base of the scene objects the scripts drive: callbacks, Dispose, transform operations.")
        .Field("onAwake", &G::onAwake, Access::Script)
        .Field("onDestroy", &G::onDestroy, Access::Script)
        .Property("onUpdate", &G::GetOnUpdate, &G::SetOnUpdate, Access::Script)
        .Property("IsDisposed", &G::IsDisposed)
        .TrueWhenGone()
        .Method("Dispose", &G::Dispose)
        .Method("Show", &G::Show)
        .Method("Hide", &G::Hide)
        .Method("SetParent", &G::SetParent)
        .Method("FindChild", &G::FindChild)
        .Method("GetChildComponent",
                static_cast<engine::Component* (G::*)(const std::string&, const ClassInfo*) const>(
                    &G::GetChildComponent))
        .Method("LookAt", &G::LookAt, Call::Leaf)
        .Method("LookDir", &G::LookDir, Call::Leaf)
        .Method("SetPosition", &G::SetPosition, Call::Leaf)
        .Method("GetPosition", &G::GetPosition, Call::Leaf)
        .Method("SetRotation", &G::SetRotation, Call::Leaf)
        .Method("GetRotation", &G::GetRotation, Call::Leaf)
        .Method("SetEuler", &G::SetEuler, Call::Leaf)
        .Method("GetEuler", &G::GetEuler, Call::Leaf)
        .Method("SetLocalScale", &G::SetLocalScale, Call::Leaf)
        .Method("RotateTowards2D", &G::RotateTowards2D, Call::Leaf)
        .Method("RotateTowards", &G::RotateTowards, Call::Leaf)
        .Method("CopyTransformTo", &G::CopyTransformTo)
        .Method("Translate", &G::Translate, Call::Leaf)
        .Method("TransformPoint", &G::TransformPoint, Call::Leaf)
        .Method("InverseTransformPoint", &G::InverseTransformPoint, Call::Leaf)
        .Method("SetForward", &G::SetForward, Call::Leaf)
        .Method("GetForward", &G::GetForward, Call::Leaf)
        .Method("GetRight", &G::GetRight, Call::Leaf)
        .Method("SetLayer", &G::SetLayer, Call::Leaf);
}

} // namespace game
