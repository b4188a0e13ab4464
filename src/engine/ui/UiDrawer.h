// Turns the canvases of a world into screen-space triangles for the renderer: every graphic's mesh
// in drawing order (images with their sprites' textures, texts with the font atlas), then the
// frame's immediate-mode labels; the renderer draws them blended over the camera image.
#pragma once

namespace engine
{

class ScreenDrawList;
class World;

class UiDrawer
{
public:
    // Adds what the world's canvases show to `list`, in pixels of the screen.
    static void AddCanvases(World& world, ScreenDrawList& list);
};

} // namespace engine
