// The GPU drawing of a frame: a camera's view of the scene's renderers, screen-space draw lists
// (the UI) and screen passes, each into a render texture on the graphics device.
#pragma once

#include <vector>

namespace engine
{

class Camera;
class GraphicsDevice;
class Light;
class Material;
class Renderer;
class RenderTexture;
class ScreenDrawList;
class Texture;

struct Color;

class FrameDrawer
{
public:
    // Makes `target` a device image of the size and fills it with `color`.
    static void Clear(GraphicsDevice& device, RenderTexture& target, int width, int height,
                      const Color& color);
    // Clears the camera's viewport of `target` by its clear flags (depth always) and draws the
    // renderers its culling mask and view admit, by render queue then sorting order, lit by the
    // first four of `lights`.
    static void DrawCamera(GraphicsDevice& device, const Camera& camera,
                           const std::vector<Renderer*>& renderers, const std::vector<Light*>& lights,
                           RenderTexture& target);
    // Draws the list over `target`, blended.
    static void DrawList(GraphicsDevice& device, const ScreenDrawList& list, RenderTexture& target);
    // Runs the screen shader the material names (a copy without one) from `source` into
    // `destination`, which takes the source's size.
    static void Blit(GraphicsDevice& device, const Texture& source, RenderTexture& destination,
                     const Material* material);
};

} // namespace engine
