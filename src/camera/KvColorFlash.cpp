/*
 * Flashes a character's rim light by counting queued switches down at a steady interval. Start
 * remembers the material's normal rim values, addFlash adds two switches, and Update alternates
 * between the flash and normal values until none are left.
 */
#include "camera/KvColorFlash.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace game
{

void KvColorFlash::Start()
{
    m_RimColorID = engine::Shader::PropertyId("_RimColor");
    m_RimWidthID = engine::Shader::PropertyId("_RimWidth");
    auto* skin = GetSceneObject()->GetComponent<engine::SkinnedMeshRenderer>();
    engine::Material* m = skin ? skin->material() : nullptr;
    if (!m)
    {
        engine::Log::Warning(
            std::string("KvColorFlash: ") +
            (skin ? "the skinned mesh renderer has no material on " : "no skinned mesh renderer on ") +
            GetObjectName());
        SetEnabled(false);
    }
    else
    {
        // The normal values are read once, before the first switch, and every flash returns to
        // them.
        m_materail = engine::Handle<engine::Material>(m);
        m_srcCol = m->GetColor(m_RimColorID);
        m_srcWidth = m->GetFloat(m_RimWidthID);
    }
    m_destCol = destColor;
    m_destWidth = destWidth;
}

void KvColorFlash::addFlash()
{
    // The limit is tested before adding: with maxCycle = 1, a call while one switch is left still
    // passes and raises the count from 1 to 3.
    if (m_curCycle < 2.0f * static_cast<float>(maxCycle))
        m_curCycle += static_cast<float>(m_oneCycle);
}

void KvColorFlash::Update()
{
    // The timer stands still while nothing is queued, so a new flash first waits out what the last
    // switch left on it.
    if (m_curCycle <= 0.0f)
        return;
    m_curTime -= engine::Time::delta;
    if (m_curTime > 0.0f)
        return;
    m_curCycle -= 1.0f;
    m_curTime = delta;
    if (engine::Material* m = m_materail.Get())
    {
        m->SetColor(m_RimColorID, m_src ? m_srcCol : m_destCol);
        m->SetFloat(m_RimWidthID, m_src ? m_srcWidth : m_destWidth);
    }
    // Switches come in pairs, flash values first, so an emptied queue ends on the normal ones.
    m_src = !m_src;
}

TESSARY_REFLECT(KvColorFlash)
{
    using namespace engine::reflect;
    Register<KvColorFlash>("KvColorFlash")
        .Base<engine::Component>()
        .Field("delta", &KvColorFlash::delta)
        .Field("maxCycle", &KvColorFlash::maxCycle)
        .Field("destWidth", &KvColorFlash::destWidth)
        .Field("destColor", &KvColorFlash::destColor)
        .Method("setFlashColor", &KvColorFlash::setFlashColor, {"col"})
        .Method("addFlash", &KvColorFlash::addFlash);
}

} // namespace game
