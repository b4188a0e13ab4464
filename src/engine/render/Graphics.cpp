/*
 * Copies one texture into another, drawing through FrameDrawer when a graphics device exists and
 * copying pixels directly when none does.
 */
#include "engine/render/Graphics.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gles/FrameDrawer.h"
#include "engine/render/gles/GraphicsDevice.h"

#include <utility>

namespace engine
{

void Graphics::Blit(const Texture* source, Texture* destination, Material* material)
{
    // A missing image or a copy onto itself leaves everything untouched.
    if (!source || !destination || source == destination)
        return;
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
    {
        // No device: the destination still gets the picture, unchanged.
        destination->Reinitialize(source->width(), source->height());
        // The material has no effect on this path.
        destination->Pixels() = source->Pixels();
        return;
    }
    if (auto* target = dynamic_cast<RenderTexture*>(destination))
    {
        // The result stays on the device; reading the pixels here fetches it.
        FrameDrawer::Blit(*device, *source, *target, material);
        return;
    }
    // A plain texture cannot be drawn into here, so a temporary render texture takes the result.
    RenderTexture image;
    FrameDrawer::Blit(*device, *source, image, material);
    // The result has to be fetched from the device before its pixels are copied below.
    image.ReadPixels();
    destination->Reinitialize(image.width(), image.height());
    destination->Pixels() = std::as_const(image).Pixels();
}

TESSARY_REFLECT(Graphics)
{
    using namespace engine::reflect;
    Register<Graphics>("Graphics")
        .StaticProperty("supportsImagePostProcessing", &Graphics::SupportsImagePostProcessing);
}

} // namespace engine
