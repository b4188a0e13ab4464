/*
 * Moves attached effects along numbered roots and passes animation, material and colour calls on
 * to two wrappers. Awake fills the root list and Init builds the wrappers; until Init has run, or
 * when a child is missing, calls that need a wrapper do nothing or answer a neutral value. Effects
 * are kept as handle and root number, and the number is looked up again in each frame, so a
 * changed root takes its effects along. Finishing an effect can run scripts that call back into
 * this object, so lists are copied, emptied or trimmed around those calls. Dispose sets m_Dropped,
 * after which the lists stay empty.
 */
#include "scene/GAnimBehaviour.h"

#include "scene/GEffect.h"
#include "scene/GShowPointer.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace game
{

using engine::Handle;
using engine::Transform;

GAnimBehaviour::GAnimBehaviour()
{
    m_MatList.reserve(2);
    m_EffectMap.reserve(4);
    m_PendingRemoveList.reserve(2);
    m_RootList.reserve(ROOT_COUNT);
}

GAnimBehaviour::~GAnimBehaviour() = default;

// The slots 0 to 4 all start as the object's own transform, so ChangeRoot can give any of them a
// child later and GetRoot works before that. The first root added by AddRoot after this step gets
// number 5, the next 6.
void GAnimBehaviour::Awake()
{
    for (int i = 0; i < ROOT_COUNT; ++i)
        m_RootList.emplace_back(GetTransform());
}

void GAnimBehaviour::Init()
{
    m_GAnimator = std::make_unique<GAnimator>(FindChild("View"));
    Transform* render = FindChild("View/Render");
    // The animator wrapper already exists here, so without this child the state machine calls
    // still work while the material calls find no m_GRender and do nothing.
    if (!render)
    {
        engine::Log::Warning("Can't find \"Render\" in view child.");
        return;
    }
    m_GRender = std::make_unique<GRender>(render);
}

// ---- roots ----

void GAnimBehaviour::AddRoot(const std::string& child)
{
    // Roots are numbered by their place in the list and the number is not returned. A missing
    // child takes no number: if the first of two AddRoot calls fails, the second root becomes 5,
    // not 6.
    Transform* t = FindChild(child);
    if (!t)
    {
        engine::Log::Warning("Can't find child {}", child);
        return;
    }
    // The list must stay empty after Dispose, since GetRoot then falls back to the own transform.
    if (!m_Dropped)
        m_RootList.emplace_back(t);
}

void GAnimBehaviour::ChangeRoot(int idx, const std::string& child)
{
    // Before Awake and after Dispose the list is empty, so any index is refused here.
    if (idx < 0 || idx >= static_cast<int>(m_RootList.size()))
    {
        engine::Log::Error("Change root error: out of range: {}", idx);
        return;
    }
    // A child that is not found leaves the old root in place, without a message.
    if (Transform* t = FindChild(child))
        m_RootList[static_cast<size_t>(idx)] = t;
}

Transform* GAnimBehaviour::GetRoot(int idx) const
{
    // Callers use the result without a null check, so every way out must lead to a transform. With
    // the five roots from Awake, both -1 and 7 fail this range check and get root 0.
    if (idx >= 0 && idx < static_cast<int>(m_RootList.size()))
        if (Transform* t = m_RootList[static_cast<size_t>(idx)].Get())
            return t;
    // Root 0 is the own transform unless a script changed it; before the creation step (or after
    // Dispose) there is no list, and the own transform stands in.
    if (!m_RootList.empty())
        if (Transform* t = m_RootList.front().Get())
            return t;
    return GetTransform();
}

void GAnimBehaviour::GetRootPosition(int idx, float& x, float& y, float& z) const
{
    const engine::Vector3 p = GetRoot(idx)->GetPosition();
    x = p.x, y = p.y, z = p.z;
}

void GAnimBehaviour::GetRootRotation(int idx, float& x, float& y, float& z, float& w) const
{
    const engine::Quaternion q = GetRoot(idx)->GetRotation();
    x = q.x, y = q.y, z = q.z, w = q.w;
}

void GAnimBehaviour::GetRootEuler(int idx, float& x, float& y, float& z) const
{
    const engine::Vector3 e = GetRoot(idx)->GetEulerAngles();
    x = e.x, y = e.y, z = e.z;
}

void GAnimBehaviour::CopyRootTo(GBehaviour* b, int rootIdx) const
{
    // Position and rotation are copied once; the target does not follow the root afterwards and
    // its scale is not touched.
    const Transform* root = GetRoot(rootIdx);
    RequireArg(b, "b").GetTransform()->SetPositionAndRotation(root->GetPosition(), root->GetRotation());
}

// ---- effects ----

bool GAnimBehaviour::HasEffect(const GEffect* e) const
{
    return std::any_of(m_EffectMap.begin(), m_EffectMap.end(),
                       [e](const EffectEntry& entry) { return entry.first.Get() == e; });
}

// Shared by AddEffect and AddAutoEffect, which differ in the flag alone. The root number is stored
// as given, even when no such root exists yet: an effect on number 6 follows root 0 until AddRoot
// has filled slot 6.
void GAnimBehaviour::Attach(GEffect* e, int rootId, bool autoClear)
{
    RequireArg(e, "e");
    // The iterator is used again further down, so nothing between here and there may change
    // m_EffectMap.
    auto it = std::find_if(m_EffectMap.begin(), m_EffectMap.end(),
                           [e](const EffectEntry& entry) { return entry.first.Get() == e; });
    if (it != m_EffectMap.end())
        engine::Log::Warning("the key has exists: {}", e->GetObjectName());
    const Transform* root = GetRoot(rootId);
    // Places the effect at once, so it does not wait at its old spot for the next UpdateEffects.
    // This happens after Dispose too, where the effect is placed but not carried.
    e->GetTransform()->SetPositionAndRotation(root->GetPosition(), root->GetRotation());
    if (m_Dropped)
        return;
    // An effect has at most one entry. Attaching it again changes its root number and keeps its
    // place in the order, while the flag below takes the value of the latest call.
    if (it != m_EffectMap.end())
        it->second = rootId;
    else
        m_EffectMap.emplace_back(Handle<GEffect>(e), rootId);
    e->autoClear = autoClear;
    // SetAnimSpeed reaches effects that are attached at that moment, so a new one has to pick up
    // the current speed here.
    e->SetSimulateSpeed(GetAnimSpeed());
}

void GAnimBehaviour::AddEffect(GEffect* e, int rootId)
{
    Attach(e, rootId, false);
}

void GAnimBehaviour::AddAutoEffect(GEffect* e, int rootId)
{
    Attach(e, rootId, true);
}

// Removes the entry without finishing the effect. It compares handles, so the effect need not
// exist any more, and a handle that has no entry is ignored.
void GAnimBehaviour::Detach(const Handle<GEffect>& e)
{
    auto it = std::find_if(m_EffectMap.begin(), m_EffectMap.end(),
                           [&e](const EffectEntry& entry) { return entry.first == e; });
    if (it != m_EffectMap.end())
        m_EffectMap.erase(it);
}

void GAnimBehaviour::DetachPending(std::vector<Handle<GEffect>>& pending)
{
    for (const Handle<GEffect>& e : pending)
        Detach(e);
    pending.clear();
}

void GAnimBehaviour::ClearEffect(GEffect* e)
{
    RequireArg(e, "e");
    auto it = std::find_if(m_EffectMap.begin(), m_EffectMap.end(),
                           [e](const EffectEntry& entry) { return entry.first.Get() == e; });
    // An effect that this object does not carry is left alone and not finished.
    if (it == m_EffectMap.end())
        return;
    // The entry goes before Finish, because onFinish may run a script that changes m_EffectMap and
    // would make the iterator invalid.
    m_EffectMap.erase(it);
    if (!e->IsFinish())
        e->Finish();
}

void GAnimBehaviour::ClearAutoEffect()
{
    if (m_Dropped || m_EffectMap.empty())
        return;
    // A local list: onFinish runs scripts, which may attach, clear or dispose effects (even call
    // this again) while we go through the ones picked here.
    std::vector<Handle<GEffect>> pending;
    // Effects that have already finished are not picked; UpdateEffects drops those.
    for (const EffectEntry& entry : m_EffectMap)
        if (GEffect* e = entry.first.Get(); e && e->autoClear && !e->IsFinish())
            pending.push_back(entry.first);
    // Each handle is resolved and checked again, since the onFinish of an earlier effect may have
    // finished or destroyed a later one.
    for (const Handle<GEffect>& h : pending)
        if (GEffect* e = h.Get(); e && !e->IsFinish())
            e->Finish();
    // Looks the entries up afresh, so those that a script has removed meanwhile are skipped.
    DetachPending(pending);
}

// Only self-ending effects are dropped when finished; one added by AddEffect keeps its entry and
// follows its root until it is cleared or destroyed.
void GAnimBehaviour::UpdateEffects()
{
    if (m_EffectMap.empty())
        return;
    // Nothing here calls a script, so the member list serves and nothing is allocated per frame.
    for (const EffectEntry& entry : m_EffectMap)
    {
        GEffect* e = entry.first.Get();
        // An effect destroyed by other means is dropped, never touched.
        if (!e || (e->autoClear && e->IsFinish()))
        {
            // Erasing here would break the loop over m_EffectMap, so the entry is noted and
            // removed after it. With A, B and C attached and B finished, A and C are moved first,
            // then B is taken out and the order A, C remains.
            m_PendingRemoveList.push_back(entry.first);
            continue;
        }
        const Transform* root = GetRoot(entry.second);
        Transform* t = e->GetTransform();
        if (e->updateRotate)
            t->SetPositionAndRotation(root->GetPosition(), root->GetRotation());
        else
            t->SetPosition(root->GetPosition());
    }
    if (!m_PendingRemoveList.empty())
    {
        std::erase_if(m_EffectMap,
                      [this](const EffectEntry& entry)
                      {
                          return std::find(m_PendingRemoveList.begin(), m_PendingRemoveList.end(),
                                           entry.first) != m_PendingRemoveList.end();
                      });
        // The list must be empty when the next frame starts, or old handles would be matched
        // again.
        m_PendingRemoveList.clear();
    }
}

// Effects are placed before the script runs, so a move made in onUpdate reaches them at the next
// UpdateEffects.
void GAnimBehaviour::Update()
{
    UpdateEffects();
    CallOnUpdate();
}

// ---- view, body and state machine ----

void GAnimBehaviour::SetAnimPosition(float x, float y, float z)
{
    // The position is relative to the parent of the view, so the view shifts while the object's
    // own transform, and the roots that point to it, stay where they are.
    if (m_GAnimator)
        if (Transform* t = m_GAnimator->transform.Get())
            t->SetLocalPosition(engine::Vector3(x, y, z));
}

// The index counts AddMaterial calls from 0. It is checked before the renderer, so a bad index is
// logged even when there is no m_GRender.
void GAnimBehaviour::ChangeMaterial(int idx)
{
    if (idx < 0 || idx >= static_cast<int>(m_MatList.size()))
    {
        engine::Log::Warning("Can't find material by index: {}", idx);
        return;
    }
    if (m_GRender)
        m_GRender->ChangeMaterial(m_MatList[static_cast<size_t>(idx)].Get());
}

void GAnimBehaviour::AddMaterial(engine::Material* mat)
{
    RequireArg(mat, "mat");
    if (!m_Dropped)
        m_MatList.emplace_back(mat);
}

void GAnimBehaviour::ChangeMaterialColor(int nameId, float r, float g, float b, float a)
{
    if (m_GRender)
        m_GRender->ChangeMaterialColor(nameId, r, g, b, a);
}

void GAnimBehaviour::ResetMaterial()
{
    if (m_GRender)
        m_GRender->ResetMaterial();
}

void GAnimBehaviour::SetAnimInteger(int nameId, int value)
{
    if (m_GAnimator)
        m_GAnimator->SetInteger(nameId, value);
}

int GAnimBehaviour::GetAnimInteger(int nameId) const
{
    // The same answer as GAnimator gives without a state machine, so scripts see no difference
    // between the two cases.
    return m_GAnimator ? m_GAnimator->GetInteger(nameId) : 0;
}

void GAnimBehaviour::SetAnimatorController(engine::Object* obj)
{
    if (m_GAnimator)
        m_GAnimator->SetRuntimeAnimatorController(obj);
}

// The speed is kept by the animator, not here: without one the attached effects still take `s`,
// while GetAnimSpeed goes on answering 1.
void GAnimBehaviour::SetAnimSpeed(float s)
{
    if (m_GAnimator)
        m_GAnimator->SetSpeed(s);
    for (const EffectEntry& entry : m_EffectMap)
        if (GEffect* e = entry.first.Get())
            e->SetSimulateSpeed(s);
}

float GAnimBehaviour::GetAnimSpeed() const
{
    return m_GAnimator ? m_GAnimator->GetSpeed() : 1.0f;
}

void GAnimBehaviour::PlayAnimFromBegin()
{
    if (m_GAnimator)
        m_GAnimator->PlayFromBegin();
}

void GAnimBehaviour::SetFrameEventCallback(const lua::Function& callback)
{
    if (m_GAnimator)
        m_GAnimator->SetFrameEventCallback(callback);
}

void GAnimBehaviour::ShowPointer()
{
    engine::Renderer* body = m_GRender ? m_GRender->Render() : nullptr;
    if (!body)
        return;
    engine::SceneObject* o = body->GetSceneObject();
    // The pointer component sits on the renderer's object, and this check keeps repeated calls
    // from adding a second one.
    if (!o->GetComponent<GShowPointer>())
        o->AddComponent<GShowPointer>();
}

void GAnimBehaviour::Dispose()
{
    // The base asks the world to destroy the scene object, yet the members are used below, so this
    // relies on the object outliving that call. It also runs on a repeated Dispose; the rest runs
    // once.
    GBehaviour::Dispose();
    if (m_Dropped)
        return;
    // Set before any effect finishes, so that a script calling Dispose or AddEffect from onFinish
    // neither starts this again nor refills the list.
    m_Dropped = true;
    // Taken out first: the effects' onFinish scripts may call back into this object.
    std::vector<EffectEntry> effects = std::move(m_EffectMap);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before scripts
    // can reach it.
    m_EffectMap = {};
    for (const EffectEntry& entry : effects)
        if (GEffect* e = entry.first.Get(); e && !e->IsFinish())
            e->Finish();
    m_PendingRemoveList = {};
    if (m_GRender)
    {
        // The wrappers are still in place while the effects finish above. Resetting the pointers
        // turns later calls into no-ops.
        m_GRender->Dispose();
        m_GRender.reset();
    }
    if (m_GAnimator)
    {
        m_GAnimator->Dispose();
        m_GAnimator.reset();
    }
    // Deleted after the render wrapper is disposed, as that wrapper may have been given one of
    // them. A material that was destroyed elsewhere, or added twice, gives null from its handle by
    // then, and deleting null does nothing.
    std::vector<Handle<engine::Material>> materials = std::move(m_MatList);
    m_MatList = {};
    for (const Handle<engine::Material>& m : materials)
        delete m.Get();
    m_RootList = {};
}

// Dispose is not listed because the base registers it; it is virtual, so a call through that entry
// reaches the override here. The argument names must stay in the order of the C++ parameters.
// ClearEffect and ClearAutoEffect, which can run onFinish scripts, carry no Call::Leaf.
TESSARY_REFLECT(GAnimBehaviour)
{
    using namespace engine::reflect;
    using A = GAnimBehaviour;
    Register<GAnimBehaviour>("GAnimBehaviour")
        .Base<GBehaviour>()
        .Doc("A scripted scene object with an animated view, attachment roots and carried effects.")
        .Method("Init", &A::Init)
        .Method("AddRoot", &A::AddRoot, {"child"})
        .Method("ChangeRoot", &A::ChangeRoot, {"idx", "child"})
        .Method("GetRoot", &A::GetRoot, {"idx"})
        .Method("GetRootPosition", &A::GetRootPosition, {"idx", "x", "y", "z"}, Call::Leaf)
        .Method("GetRootRotation", &A::GetRootRotation, {"idx", "x", "y", "z", "w"}, Call::Leaf)
        .Method("GetRootEuler", &A::GetRootEuler, {"idx", "x", "y", "z"}, Call::Leaf)
        .Method("CopyRootTo", &A::CopyRootTo, {"b", "rootIdx"})
        .Method("AddEffect", &A::AddEffect, {"e", "rootId"})
        .Method("AddAutoEffect", &A::AddAutoEffect, {"e", "rootId"})
        .Method("ClearEffect", &A::ClearEffect, {"e"})
        .Method("ClearAutoEffect", &A::ClearAutoEffect)
        .Method("SetAnimPosition", &A::SetAnimPosition, {"x", "y", "z"}, Call::Leaf)
        .Method("ChangeMaterial", &A::ChangeMaterial, {"idx"}, Call::Leaf)
        .Method("AddMaterial", &A::AddMaterial, {"mat"})
        .Method("ChangeMaterialColor", &A::ChangeMaterialColor, {"nameId", "r", "g", "b", "a"}, Call::Leaf)
        .Method("ResetMaterial", &A::ResetMaterial, Call::Leaf)
        .Method("SetAnimInteger", &A::SetAnimInteger, {"nameId", "value"}, Call::Leaf)
        .Method("GetAnimInteger", &A::GetAnimInteger, {"nameId"}, Call::Leaf)
        .Method("SetAnimatorController", &A::SetAnimatorController, {"obj"})
        .Method("SetAnimSpeed", &A::SetAnimSpeed, {"s"}, Call::Leaf)
        .Method("GetAnimSpeed", &A::GetAnimSpeed, Call::Leaf)
        .Method("PlayAnimFromBegin", &A::PlayAnimFromBegin, Call::Leaf)
        .Method("SetFrameEventCallback", &A::SetFrameEventCallback, {"callback"})
        .Method("ShowPointer", &A::ShowPointer)
        .ParamType("SetFrameEventCallback", "callback", "fun(i: integer)");
}

} // namespace game
