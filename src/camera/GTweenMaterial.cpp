/*
 * Blends between two numbers or two colours and writes the result into a material parameter looked
 * up by name. SetModifyName and Awake turn the name into the id that OnUpdate writes to, and Awake
 * also settles which renderer is used. OnUpdate asks that renderer for its material on every call,
 * so no material is held between frames.
 */
#include "camera/GTweenMaterial.h"

#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "scene/CameraLinks.h"

namespace game
{

void GTweenMaterial::SetModifyName(std::string name)
{
    // The argument is moved from here, so the lookup below has to read the member.
    m_ModifyName = std::move(name);
    m_ModifyID = engine::Shader::PropertyId(m_ModifyName);
}

void GTweenMaterial::Awake()
{
    m_ModifyID = engine::Shader::PropertyId(m_ModifyName);
    // A renderer assigned beforehand wins over the one on this object; with neither, OnUpdate does
    // nothing.
    if (!render.Get())
        render = engine::Handle<engine::Renderer>(GetSceneObject()->GetComponent<engine::Renderer>());
}

void GTweenMaterial::OnUpdate(float f, bool /*isFinished*/)
{
    engine::Renderer* r = render.Get();
    if (!r)
        return;
    engine::Material* m = sharedMateral ? r->sharedMaterial() : r->material();
    // When the material lacks the parameter, the last valueColor and valueNumber also stay as they
    // were.
    if (!m || !m->HasProperty(m_ModifyID))
        return;
    switch (modifyStyle)
    {
    case ModifyStyle::Color:
        valueColor = engine::Color(
            fromColor.r + (toColor.r - fromColor.r) * f, fromColor.g + (toColor.g - fromColor.g) * f,
            fromColor.b + (toColor.b - fromColor.b) * f, fromColor.a + (toColor.a - fromColor.a) * f);
        m->SetColor(m_ModifyID, valueColor);
        break;
    case ModifyStyle::Number:
        // From 2 to 10 at f = 0.25 this gives 2 + 8 * 0.25 = 4; f is not clamped here.
        valueNumber = fromNumber + (toNumber - fromNumber) * f;
        m->SetFloat(m_ModifyID, valueNumber);
        break;
    case ModifyStyle::Vector2:
    case ModifyStyle::Vector3:
        break;
    }
}

TESSARY_REFLECT(GTweenMaterial)
{
    // Weapons and wingmen of the scene layer play the material tween of their body; they reach it
    // through the hook their layer owns.
    SetMaterialTweenFinder([](engine::SceneObject* object) -> engine::Tween*
                           { return object->GetComponent<GTweenMaterial>(); });
    using namespace engine::reflect;
    using G = GTweenMaterial;
    // modifyName is registered through its setter because writing the string alone would leave the
    // old id in use.
    Register<GTweenMaterial>("GTweenMaterial")
        .Base<engine::Tween>()
        .Enum<G::ModifyStyle>("ModifyStyle", {{"Number", G::ModifyStyle::Number},
                                              {"Color", G::ModifyStyle::Color},
                                              {"Vector2", G::ModifyStyle::Vector2},
                                              {"Vector3", G::ModifyStyle::Vector3}})
        .Field("render", &G::render)
        .Field("modifyStyle", &G::modifyStyle)
        .Property("modifyName", &G::GetModifyName, &G::SetModifyName, Access::All)
        .Field("fromNumber", &G::fromNumber)
        .Field("toNumber", &G::toNumber)
        .Field("valueNumber", &G::valueNumber)
        .Field("fromColor", &G::fromColor)
        .Field("toColor", &G::toColor)
        .Field("valueColor", &G::valueColor)
        .Field("sharedMateral", &G::sharedMateral);
}

} // namespace game
