// A directional light: shines along its transform's forward (+z) axis with a colour and an
// intensity on every lit surface ("Standard"), over the scene's ambient colour. Without an enabled
// light nothing is lit and surfaces show their own colours.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine
{

class Light : public Component
{
public:
    Color color = Color::White();
    float intensity = 1.0f;

    // The world-space direction the light travels.
    Vector3 Direction() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    ~Light() override;
};

} // namespace engine
