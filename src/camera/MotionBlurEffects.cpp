/*
 * Draws the camera image through a blur material, or copies it unchanged while the blur is off.
 * The material is built on demand by material() and dropped in OnDisable, so it exists only once
 * something has asked for it. The public fields are read anew on each screen pass, which lets a
 * rig such as KvGameCamera change the intensity from frame to frame.
 */
#include "camera/MotionBlurEffects.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace game
{

MotionBlurEffects::MotionBlurEffects()
    : m_IterationID(engine::Shader::PropertyId("_IterationNumber")),
      m_ValueID(engine::Shader::PropertyId("_Value")), m_Value2ID(engine::Shader::PropertyId("_Value2")),
      m_Value3ID(engine::Shader::PropertyId("_Value3")),
      m_ResolutionID(engine::Shader::PropertyId("_ScreenResolution"))
{
}

MotionBlurEffects::~MotionBlurEffects() = default;

void MotionBlurEffects::Start()
{
    // A rig may already have called SetStartBlur from its own Start, and that request must not be
    // lost here.
    if (!m_Driven)
        startBlur = false;
    if (!engine::Graphics::SupportsImagePostProcessing())
        SetEnabled(false);
}

void MotionBlurEffects::OnDisable()
{
    // Pointers handed out by material() end here, so callers should ask again rather than keep
    // one.
    m_CurMaterial.reset();
}

engine::Material* MotionBlurEffects::material()
{
    if (!m_CurMaterial && CurShader)
    {
        m_CurMaterial = std::make_unique<engine::Material>(CurShader);
        m_CurMaterial->SetName("MotionBlurEffects");
    }
    return m_CurMaterial.get();
}

void MotionBlurEffects::OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination)
{
    // The plain copy is still needed, since the destination has to receive the image. Checking the
    // shader here also guarantees that material() below returns one.
    if (!startBlur || !CurShader)
        return engine::Graphics::Blit(source, destination);
    engine::Material* m = material();
    m->SetFloat(m_IterationID, IterationNumber);
    m->SetFloat(m_ValueID, Intensity);
    m->SetFloat(m_Value2ID, OffsetX);
    m->SetFloat(m_Value3ID, OffsetY);
    // Taken from the source on every pass, so a change of render size is followed.
    m->SetVector(m_ResolutionID,
                 {static_cast<float>(source->width()), static_cast<float>(source->height()), 0.0f, 0.0f});
    engine::Graphics::Blit(source, destination, m);
}

TESSARY_REFLECT(MotionBlurEffects)
{
    using namespace engine::reflect;
    using M = MotionBlurEffects;
    Register<MotionBlurEffects>("MotionBlurEffects")
        .Base<engine::Component>()
        .Property("CurShader", &M::GetCurShader, &M::SetCurShader, Access::All)
        .Field("IterationNumber", &M::IterationNumber)
        .Field("Intensity", &M::Intensity)
        .Field("OffsetX", &M::OffsetX)
        .Field("OffsetY", &M::OffsetY)
        .Field("startBlur", &M::startBlur)
        .Property("material", &M::material);
}

} // namespace game
