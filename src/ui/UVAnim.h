// Scrolls a texture of its renderer's own material copy by a fixed offset each frame (water,
// conveyor belts, flowing energy).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace engine
{
class Material;
}

namespace game
{

class UVAnim : public engine::Component
{
public:
    UVAnim();

    int matIndex = 0;
    std::string textureName = "_MainTex";
    // Per frame, not per second.
    float xSpeed = 0.0f;
    float ySpeed = 0.0f;

    engine::Vector2 Offset() const { return offset; }

    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Material> mat;
    engine::Vector2 offset{0.0f};
};

} // namespace game
