// An image a camera draws into and screen passes read from and write to.
#pragma once

#include "engine/render/Texture.h"

namespace engine
{

class RenderTexture : public Texture
{
public:
    RenderTexture() : Texture(0, 0, "RenderTexture") {}
    RenderTexture(int width, int height) : Texture(width, height, "RenderTexture") {}
};

} // namespace engine
