#include "camera/GTweenBlur.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace game
{

// The ids are stable hashes of the names, so they are known from construction: a blur started by
// the game camera before this component's first frame still reaches the material's parameters.
GTweenBlur::GTweenBlur()
    : m_FactorID(engine::Shader::PropertyId("_Factor")), m_StartXID(engine::Shader::PropertyId("_StartX")),
      m_StartYID(engine::Shader::PropertyId("_StartY"))
{
}

void GTweenBlur::SetCenter(float centerX, float centerY)
{
    if (engine::Material* m = _Material.Get())
    {
        m->SetFloat(m_StartXID, centerX);
        m->SetFloat(m_StartYID, centerY);
    }
}

void GTweenBlur::OnUpdate(float factor, bool /*isFinished*/)
{
    value = from + (to - from) * factor;
    if (engine::Material* m = _Material.Get())
        m->SetFloat(m_FactorID, value);
}

void GTweenBlur::OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination)
{
    engine::Graphics::Blit(source, destination, _Material.Get());
}

TESSARY_REFLECT(GTweenBlur)
{
    using namespace engine::reflect;
    Register<GTweenBlur>("GTweenBlur")
        .Base<engine::Tween>()
        .Field("_Material", &GTweenBlur::_Material)
        .Field("startX", &GTweenBlur::startX)
        .Field("startY", &GTweenBlur::startY)
        .Field("from", &GTweenBlur::from)
        .Field("to", &GTweenBlur::to)
        .Field("value", &GTweenBlur::value)
        .Method("SetCenter", &GTweenBlur::SetCenter, {"centerX", "centerY"});
}

} // namespace game
