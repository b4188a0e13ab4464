// Plays a list of sprites on the UI image of its object at a frame rate. Every sheet of a scene runs
// on the scene's clock, so sheets started at different moments stay in step.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <vector>

namespace engine
{
class Image;
}

namespace game
{

class KvSpriteSheet : public engine::Component
{
public:
    KvSpriteSheet();

    std::vector<engine::Handle<engine::Sprite>> sprites;
    float FPS = 10.0f;
    int startFrame = 0;

    // The frame shown `seconds` after the scene was loaded (-1 when there is nothing to show).
    int FrameAt(double seconds) const;

    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Image> m_image;
};

} // namespace game
