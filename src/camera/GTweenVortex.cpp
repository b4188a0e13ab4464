/*
 * Runs the camera image through a material whose "_Offset" follows the tween. Centre, width and
 * strength travel together in one vector, m_P1, which Awake, SetWave and SetCenter fill in parts.
 * Only SetCenter hands that vector to the material, so it has to be called after SetWave for a new
 * wave to show.
 */
#include "camera/GTweenVortex.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace game
{

// Stable hashes of the names, known from construction, so an early SetCenter reaches "_P1".
GTweenVortex::GTweenVortex()
    : m_P1ID(engine::Shader::PropertyId("_P1")), m_OffsetID(engine::Shader::PropertyId("_Offset"))
{
}

void GTweenVortex::Awake()
{
    // Replaces whatever SetWave stored earlier, but leaves x and y alone, so a centre set before
    // this survives.
    m_P1.z = waveWidth;
    m_P1.w = amplitude;
}

void GTweenVortex::SetCenter(float centerX, float centerY)
{
    m_P1.x = centerX;
    m_P1.y = centerY;
    if (engine::Material* m = _Material.Get())
        m->SetVector(m_P1ID, m_P1);
}

void GTweenVortex::SetWave(float w, float a)
{
    m_P1.z = w;
    m_P1.w = a;
}

void GTweenVortex::OnUpdate(float factor, bool /*isFinished*/)
{
    // Going from 0 to 2, a factor of 0.25 gives 0.5; this overwrites anything a script put in
    // `value`.
    value = from + (to - from) * factor;
    if (engine::Material* m = _Material.Get())
        m->SetFloat(m_OffsetID, value);
}

void GTweenVortex::OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination)
{
    engine::Graphics::Blit(source, destination, _Material.Get());
}

TESSARY_REFLECT(GTweenVortex)
{
    using namespace engine::reflect;
    Register<GTweenVortex>("GTweenVortex")
        .Base<engine::Tween>()
        .Field("_Material", &GTweenVortex::_Material)
        .Field("amplitude", &GTweenVortex::amplitude)
        .Field("waveWidth", &GTweenVortex::waveWidth)
        .Field("from", &GTweenVortex::from)
        .Field("to", &GTweenVortex::to)
        .Field("value", &GTweenVortex::value, Access::Script)
        .Method("SetCenter", &GTweenVortex::SetCenter, {"centerX", "centerY"})
        .Method("SetWave", &GTweenVortex::SetWave, {"w", "a"});
}

} // namespace game
