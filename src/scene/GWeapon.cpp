/*
 * Forwards script calls to two wrappers, one for the state machine and one for the body renderer,
 * and keeps indexed lists of spare materials and parent points. Awake creates the wrappers and
 * Dispose drops them, so the forwarding methods test for null and otherwise do nothing or give
 * zeros. Materials and parent points are picked by the order in which they were added, counted
 * from 0.
 */
#include "scene/GWeapon.h"

#include "scene/CameraLinks.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "lua/Function.h"

namespace game
{

GWeapon::GWeapon()
{
    m_MatList.reserve(1);
    m_ParentRoots.reserve(2);
}

void GWeapon::Awake()
{
    // The weapon's own object carries its state machine; the child "Render" its body.
    m_GAnimator = std::make_unique<GAnimator>(GetTransform());
    // A model without this child leaves m_GRender null, and the material colour, reset and layer
    // calls then have no effect.
    if (engine::Transform* render = GetTransform()->Find("Render"))
        m_GRender = std::make_unique<GRender>(render);
}

// Passes ownership to the weapon: Dispose deletes the material, so the caller must not delete it
// or go on using it after that.
void GWeapon::AddMaterial(engine::Material* mat)
{
    // A nil in the list would later swap the body to no material at all.
    m_MatList.emplace_back(&RequireArg(mat, "mat"));
}

void GWeapon::ChangeMaterial(int idx)
{
    // Checked before the wrapper, so a bad index is logged even when there is no body. After
    // Dispose the list is empty and every index ends here.
    if (idx < 0 || idx >= static_cast<int>(m_MatList.size()))
    {
        engine::Log::Warning("Can't find material by index: {}", idx);
        return;
    }
    if (m_GRender)
        m_GRender->ChangeMaterial(m_MatList[idx].Get());
}

void GWeapon::ChangeMaterialColor(int nameId, float r, float g, float b, float a)
{
    if (m_GRender)
        m_GRender->ChangeMaterialColor(nameId, r, g, b, a);
}

void GWeapon::GetMaterialColor(int nameId, float& r, float& g, float& b, float& a)
{
    // Set first so that the caller gets defined values when there is no body to ask.
    r = g = b = a = 0.0f;
    if (m_GRender)
        m_GRender->GetMaterialColor(nameId, r, g, b, a);
}

void GWeapon::ResetMaterial()
{
    if (m_GRender)
        m_GRender->ResetMaterial();
}

void GWeapon::SetAnimInteger(int nameId, int value)
{
    if (m_GAnimator)
        m_GAnimator->SetInteger(nameId, value);
}

int GWeapon::GetAnimInteger(int nameId)
{
    // A result of 0 can also mean that there is no state machine.
    return m_GAnimator ? m_GAnimator->GetInteger(nameId) : 0;
}

void GWeapon::SetAnimSpeed(float s)
{
    if (m_GAnimator)
        m_GAnimator->SetSpeed(s);
}

void GWeapon::SetRenderLayer(int layer)
{
    if (engine::Transform* body = m_GRender ? m_GRender->transform.Get() : nullptr)
        body->GetSceneObject()->SetLayer(layer);
}

void GWeapon::SetFrameEventCallback(const lua::Function& callback)
{
    if (m_GAnimator)
        m_GAnimator->SetFrameEventCallback(callback);
}

void GWeapon::AddParentRoot(engine::Transform* root)
{
    // A null root takes no index: adding A, null, B puts B at 1, not 2.
    if (root)
        m_ParentRoots.emplace_back(root);
}

void GWeapon::ChangeToRoot(int index)
{
    // Unlike ChangeMaterial, a bad index is ignored without a log entry; a root that no longer
    // exists also leaves the weapon where it is.
    if (index < 0 || index >= static_cast<int>(m_ParentRoots.size()))
        return;
    // The weapon keeps its local pose, so it sits on the new point as it sat on the old one.
    if (engine::Transform* root = m_ParentRoots[index].Get())
        GetTransform()->SetParent(root, false);
}

void GWeapon::PlayMaterialTween(bool stop)
{
    engine::Tween* tween = FindMaterialTween(m_GRender ? m_GRender->transform.Get() : nullptr);
    if (!tween)
        return;
    if (stop)
        tween->Stop();
    else
    {
        // Rewinding first makes a repeated call start the tween over instead of carrying on from
        // where it stands.
        tween->ResetToBeginning();
        tween->PlayForward();
    }
}

void GWeapon::Dispose()
{
    if (m_GAnimator)
    {
        m_GAnimator->Dispose();
        m_GAnimator.reset();
    }
    // The body wrapper goes before the spare materials are deleted, so no call can swap one in
    // through it meanwhile.
    if (m_GRender)
    {
        m_GRender->Dispose();
        m_GRender.reset();
    }
    // The weapon owns its spare materials; nobody else uses them.
    std::vector<engine::Handle<engine::Material>> materials = std::move(m_MatList);
    // Emptied before the deletions, so the member list holds no material that is being destroyed,
    // and a second Dispose finds nothing left to delete.
    m_MatList = {};
    for (const auto& m : materials)
        delete m.Get();
    GBehaviour::Dispose();
}

TESSARY_REFLECT(GWeapon)
{
    using namespace engine::reflect;
    Register<GWeapon>("GWeapon")
        .Base<GBehaviour>()
        .Method("AddMaterial", &GWeapon::AddMaterial)
        .Method("ChangeMaterial", &GWeapon::ChangeMaterial, Call::Leaf)
        .Method("ChangeMaterialColor", &GWeapon::ChangeMaterialColor, Call::Leaf)
        .Method("GetMaterialColor", &GWeapon::GetMaterialColor, Call::Leaf)
        .Method("ResetMaterial", &GWeapon::ResetMaterial, Call::Leaf)
        .Method("SetAnimInteger", &GWeapon::SetAnimInteger, Call::Leaf)
        .Method("GetAnimInteger", &GWeapon::GetAnimInteger, Call::Leaf)
        .Method("SetAnimSpeed", &GWeapon::SetAnimSpeed, Call::Leaf)
        .Method("SetRenderLayer", &GWeapon::SetRenderLayer, Call::Leaf)
        .Method("SetFrameEventCallback", &GWeapon::SetFrameEventCallback)
        .Method("AddParentRoot", &GWeapon::AddParentRoot)
        .Method("ChangeToRoot", &GWeapon::ChangeToRoot, Call::Leaf)
        .Method("PlayMaterialTween", &GWeapon::PlayMaterialTween)
        .Method("Dispose", &GWeapon::Dispose);
}

} // namespace game
