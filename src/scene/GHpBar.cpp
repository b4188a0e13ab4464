/*
 * Writes health as a fill value into a material and places the bar in the world. The material
 * comes from the bar's renderer, taken by Start or SetHp, whichever runs first. SetWorldPos needs
 * neither.
 */
#include "scene/GHpBar.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "scene/CameraLinks.h"

namespace game
{

void GHpBar::Start()
{
    TakeMaterial();
}

void GHpBar::TakeMaterial()
{
    // A live handle ends the work here; if bar was unset before, the next call tries again.
    if (mat.Get())
        return;
    pId = engine::Shader::PropertyId("_FillAmount");
    if (engine::MeshRenderer* renderer = bar.Get())
        mat = engine::Handle<engine::Material>(renderer->material());
}

void GHpBar::SetHp(float cur, float max)
{
    if (max == 0.0f)
        return;
    if (cur < 0.0f)
        cur = 0.0f;
    // Called before the first frame, the material is taken on first use.
    TakeMaterial();
    // There is no upper limit: 150 of 100 writes 1.5, while -20 of 100 writes 0.
    if (engine::Material* m = mat.Get())
        m->SetFloat(pId, cur / max);
    engine::MeshRenderer* renderer = bar.Get();
    if (!renderer)
        return;
    // m_Visible remembers the last switch, so the values 30, 10, 0, 0 switch the object on once
    // and off once.
    if (cur != 0.0f && !m_Visible)
    {
        renderer->GetSceneObject()->SetActive(true);
        m_Visible = true;
    }
    else if (cur == 0.0f && m_Visible)
    {
        renderer->GetSceneObject()->SetActive(false);
        m_Visible = false;
    }
}

float GHpBar::Fill() const
{
    const engine::Material* m = mat.Get();
    return m ? m->GetFloat(pId) : 0.0f;
}

void GHpBar::SetWorldPos(float x, float y, float z)
{
    m_HelpVec = engine::Vector3(x, y, z);
    engine::Transform* t = GetTransform();
    // The position comes first, since the turn toward the camera depends on it.
    t->SetPosition(m_HelpVec);
    if (engine::Camera* camera = BattleCamera())
        t->LookAt(camera->GetTransform()->GetPosition());
}

TESSARY_REFLECT(GHpBar)
{
    using namespace engine::reflect;
    Register<GHpBar>("GHpBar")
        .Base<GBehaviour>()
        .Field("bar", &GHpBar::bar)
        .Method("SetHp", &GHpBar::SetHp, {"cur", "max"})
        .Method("SetWorldPos", &GHpBar::SetWorldPos, {"x", "y", "z"}, Call::Leaf);
}

} // namespace game
