/*
 * Draws the camera image from source to destination through one material, which is set through the
 * reflected `_Material` field and looked up afresh on every pass.
 */
#include "camera/GMaterialShow.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace game
{

void GMaterialShow::OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination)
{
    engine::Graphics::Blit(source, destination, _Material.Get());
}

TESSARY_REFLECT(GMaterialShow)
{
    using namespace engine::reflect;
    Register<GMaterialShow>("GMaterialShow")
        .Base<engine::Component>()
        .Field("_Material", &GMaterialShow::_Material);
}

} // namespace game
