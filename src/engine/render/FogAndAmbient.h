// Scene-wide fog, and the ambient colour lit surfaces keep where no light reaches.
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

    // How much of the fog colour a point `distance` from the camera takes (0 none, 1 all).
    static float FogFactor(float distance);
    static void Reset();
};

} // namespace engine
