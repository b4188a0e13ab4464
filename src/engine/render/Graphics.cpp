#include "engine/render/Graphics.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/ScreenShaders.h"
#include "engine/render/Texture.h"

namespace engine
{

void Graphics::Blit(const Texture* source, Texture* destination, Material* material)
{
    if (!source || !destination || source == destination)
        return;
    const Shader* shader = material ? material->shader() : nullptr;
    if (!shader)
        return ScreenShaders::Copy(*source, *destination);
    const std::string& name = shader->GetName();
    if (name == Shader::SCREEN_RADIAL_BLUR)
        ScreenShaders::RadialBlur(*source, *destination, material->GetFloat("_Factor"),
                                  material->GetFloat("_StartX"), material->GetFloat("_StartY"));
    else if (name == Shader::SCREEN_WAVE)
        ScreenShaders::Wave(*source, *destination, material->GetVector("_P1"), material->GetFloat("_Offset"));
    else if (name == Shader::SCREEN_VORTEX)
        ScreenShaders::Vortex(*source, *destination, material->GetVector("_P1"),
                              material->GetFloat("_Offset"));
    else if (name == Shader::SCREEN_MOTION_BLUR)
        ScreenShaders::MotionBlur(*source, *destination, material->GetFloat("_IterationNumber"),
                                  material->GetFloat("_Value"), material->GetFloat("_Value2"),
                                  material->GetFloat("_Value3"), material->GetVector("_ScreenResolution"));
    else
        ScreenShaders::Copy(*source, *destination);
}

TESSARY_REFLECT(Graphics)
{
    using namespace engine::reflect;
    Register<Graphics>("Graphics")
        .StaticProperty("supportsImagePostProcessing", &Graphics::SupportsImagePostProcessing);
}

} // namespace engine
