/*
 * Blinks a material colour by counting down a queue of colour switches. Start fetches the material
 * and its original colour, AddFlash adds switches and enables the component, and Update performs
 * them and disables it when none are left.
 */
#include "camera/GColorFlash.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace game
{

void GColorFlash::Start()
{
    m_ColorID = engine::Shader::PropertyId(colorName);
    auto* skin = GetSceneObject()->GetComponent<engine::SkinnedMeshRenderer>();
    engine::Material* m = skin ? skin->material() : nullptr;
    if (!m)
    {
        engine::Log::Warning(
            std::string("GColorFlash: ") +
            (skin ? "the skinned mesh renderer has no material on " : "no skinned mesh renderer on ") +
            GetObjectName());
        SetEnabled(false);
        return;
    }
    m_Materail = engine::Handle<engine::Material>(m);
    // Read once, so a colour set on the material later is overwritten when a flash ends.
    m_SrcCol = m->GetColor(m_ColorID);
}

void GColorFlash::AddFlash()
{
    // The queue counts switches, two per flash. The test precedes the addition: with maxCycle 1, a
    // call at 2 is ignored, while one at 1 raises it to 3.
    if (m_CurCycle < 2.0f * static_cast<float>(maxCycle))
        m_CurCycle += static_cast<float>(m_OneCycle);
    SetEnabled(true);
}

void GColorFlash::Update()
{
    if (m_CurCycle <= 0.0f)
    {
        SetEnabled(false);
        return;
    }
    m_CurTime -= engine::Time::delta;
    if (m_CurTime > 0.0f)
        return;
    m_CurCycle -= 1.0f;
    m_CurTime = delta;
    if (engine::Material* m = m_Materail.Get())
        m->SetColor(m_ColorID, m_Src ? m_SrcCol : destColor);
    // Switches are added in pairs, so a drained queue ends on the original colour.
    m_Src = !m_Src;
}

TESSARY_REFLECT(GColorFlash)
{
    using namespace engine::reflect;
    Register<GColorFlash>("GColorFlash")
        .Base<engine::Component>()
        .Field("delta", &GColorFlash::delta)
        .Field("maxCycle", &GColorFlash::maxCycle)
        .Field("destWidth", &GColorFlash::destWidth)
        .Field("destColor", &GColorFlash::destColor)
        .Field("colorName", &GColorFlash::colorName)
        .Method("AddFlash", &GColorFlash::AddFlash);
}

} // namespace game
