/*
 * SetShadow stores handles and a base scale, and each Update uses them to put the shadow beneath
 * the view; until SetShadow has succeeded, Update does nothing.
 */
#include "ui/KvShadow.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

KvShadow::KvShadow()
{
    SetName("KvShadow");
}

void KvShadow::SetShadow(engine::SceneObject* go, float scl)
{
    engine::Transform* view = GetTransform()->Find("View");
    parent = engine::Handle<engine::Transform>(view);
    if (!go || !view)
        return; // without the view there is nothing to follow; the shadow stays idle
    go->GetTransform()->SetParent(view, true);
    m_Shadow = engine::Handle<engine::Transform>(go->GetTransform());
    m_Scl = engine::Vector3(scl, 1.0f, scl);
}

void KvShadow::Update()
{
    engine::Transform* shadow = m_Shadow.Get();
    engine::Transform* view = parent.Get();
    if (!shadow || !view)
        return;
    const engine::Vector3 p = view->GetPosition();
    // Being a child of the view, the shadow would rise with it, so its height is set again on each
    // update.
    shadow->SetPosition(engine::Vector3(p.x, 0.05f, p.z));
    // Linear in height: with scl 2 and the view at 1.5, the factor is 0.5 and the scale (1, 0.5,
    // 1).
    shadow->SetLocalScale(m_Scl * ((MAX_Y - p.y) / MAX_Y));
}

} // namespace game

TESSARY_REFLECT(KvShadow)
{
    using namespace engine::reflect;
    using game::KvShadow;
    // The argument names follow SetShadow's parameter order; change both together.
    Register<KvShadow>("KvShadow")
        .Base<engine::Component>()
        .Constant("MAX_Y", KvShadow::MAX_Y)
        .Method("SetShadow", &KvShadow::SetShadow, {"go", "scl"});
}
