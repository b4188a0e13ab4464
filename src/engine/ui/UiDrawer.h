// Draws the canvases of a world over a camera image with the CPU: every graphic's mesh in
// drawing order (images sampled from their sprites, texts from their font's glyph atlas), then the
// frame's immediate-mode labels, alpha-blended, so snapshots show the UI.
#pragma once

namespace engine
{

class Texture;
class World;

class UiDrawer
{
public:
    // `target` is the screen-sized image the cameras drew into.
    static void DrawCanvases(World& world, Texture& target);
};

} // namespace engine
