// Scene-wide render settings: fog, the ambient colour lit surfaces keep where no light reaches, and
// the cameras' anti-aliasing.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

enum class FogMode
{
    Linear = 1,
    Exponential = 2,
    ExponentialSquared = 3,
};

class FogAndAmbient
{
public:
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;
    static inline Color ambientLight{0.25f, 0.25f, 0.25f, 1.0f};
    // Samples per pixel of the cameras' images (multisampling smooths the edges of what they
    // draw); 1 or less draws one sample, as without anti-aliasing. The device's limit caps it.
    static inline int antiAliasing = 4;

    // How much of the fog colour a point `distance` from the camera takes (0 none, 1 all).
    static float FogFactor(float distance);
    static void Reset();
};

} // namespace engine
