// Draws what a camera sees into an RGBA image on the CPU: depth-tested triangles of the visible
// renderers' meshes, coloured by the material colour, its main texture (nearest or bilinear, as the
// texture says) and vertex colours, with scene fog; the camera's culling mask is respected.
#pragma once

#include <vector>

namespace engine
{

class Camera;
class Renderer;
class Texture;

class SoftwareRasterizer
{
public:
    // Clears the camera's viewport of `target` by its clear flags and draws `renderers` into it.
    // `target` must already have the camera's target size.
    static void Draw(const Camera& camera, const std::vector<Renderer*>& renderers, Texture& target);
};

} // namespace engine
