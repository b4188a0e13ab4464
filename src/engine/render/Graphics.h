// Image copies through materials: the screen passes' copy of a source image to a destination, run
// on the graphics device by the screen shader the material's shader names. Whether the device
// post-processes camera images at all is a device fact, true by default and settable for tests.
#pragma once

namespace engine
{

class Material;
class Texture;

class Graphics
{
public:
    // `destination` takes the size of `source`; without a material (or with a shader that has no
    // screen program) the pixels are copied unchanged. Source and destination may not be the same
    // image. A render texture destination keeps the result on the device (for the next pass); its
    // pixels are fetched when read here.
    static void Blit(const Texture* source, Texture* destination, Material* material = nullptr);

    static bool SupportsImagePostProcessing() { return s_PostProcessing; }
    static void SetImagePostProcessingSupported(bool supported) { s_PostProcessing = supported; }

private:
    static inline bool s_PostProcessing = true;
};

} // namespace engine
