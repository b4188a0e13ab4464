/*
 * Drives a full-screen material effect from two sides: the tween moves "_Offset" in OnUpdate,
 * while callers set up "_P1" through SetWave and then SetCenter. OnScreenPass only draws with
 * whatever the material holds by then, so both paths have to write to the same `_Material`.
 */
#include "camera/GTweenWave.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace game
{

// Stable hashes of the names, known from construction, so an early SetCenter reaches "_P1".
GTweenWave::GTweenWave()
    : m_P1ID(engine::Shader::PropertyId("_P1")), m_OffsetID(engine::Shader::PropertyId("_Offset"))
{
}

void GTweenWave::Awake()
{
    // Takes the configured width and strength into the stored vector only; the material still
    // waits for SetCenter.
    m_P1.z = waveWidth;
    m_P1.w = amplitude;
}

void GTweenWave::SetCenter(float centerX, float centerY)
{
    m_P1.x = centerX;
    m_P1.y = centerY;
    // The vector is stored even without a material, but assigning one later does not send it; that
    // takes another SetCenter.
    if (engine::Material* m = _Material.Get())
        m->SetVector(m_P1ID, m_P1);
}

void GTweenWave::SetWave(float w, float a)
{
    m_P1.z = w;
    m_P1.w = a;
}

void GTweenWave::OnUpdate(float factor, bool /*isFinished*/)
{
    // With from = 1 and to = 3, a factor of 0.5 gives 2.
    value = from + (to - from) * factor;
    if (engine::Material* m = _Material.Get())
        m->SetFloat(m_OffsetID, value);
}

void GTweenWave::OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination)
{
    engine::Graphics::Blit(source, destination, _Material.Get());
}

TESSARY_REFLECT(GTweenWave)
{
    using namespace engine::reflect;
    Register<GTweenWave>("GTweenWave")
        .Base<engine::Tween>()
        .Field("_Material", &GTweenWave::_Material)
        .Field("amplitude", &GTweenWave::amplitude)
        .Field("waveWidth", &GTweenWave::waveWidth)
        .Field("from", &GTweenWave::from)
        .Field("to", &GTweenWave::to)
        .Field("value", &GTweenWave::value, Access::Script)
        .Method("SetCenter", &GTweenWave::SetCenter, {"centerX", "centerY"})
        .Method("SetWave", &GTweenWave::SetWave, {"w", "a"});
}

} // namespace game
