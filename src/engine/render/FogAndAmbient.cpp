/*
 * Turns a distance into a fog share by the chosen mode, and restores the scene-wide settings to
 * their defaults. The settings are static, so a change is seen by all users until Reset() or
 * another write.
 */
#include "engine/render/FogAndAmbient.h"

#include "engine/reflect/Registry.h"

#include <cmath>

namespace engine
{

float FogAndAmbient::FogFactor(float distance)
{
    if (!fog)
        return 0.0f;
    switch (fogMode)
    {
    case FogMode::Linear:
    {
        const float span = fogEndDistance - fogStartDistance;
        // With no span between start and end, fog becomes a hard step at the end distance, which
        // also avoids dividing by zero.
        if (span <= 0.0f)
            return distance >= fogEndDistance ? 1.0f : 0.0f;
        // From 0 to 300, a point at 75 takes 0.25.
        return Math::Clamp01((distance - fogStartDistance) / span);
    }
    case FogMode::Exponential:
        return 1.0f - std::exp(-fogDensity * distance);
    case FogMode::ExponentialSquared:
    {
        const float d = fogDensity * distance;
        // Squaring keeps near points clearer: at density 0.01, distance 10 gives about 0.01,
        // against 0.095 in the plain exponential mode; at 100 both give 0.63.
        return 1.0f - std::exp(-d * d);
    }
    }
    return 0.0f;
}

void FogAndAmbient::Reset()
{
    // These values repeat the header's initialisers, so change both together.
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    ambientLight = Color(0.25f, 0.25f, 0.25f, 1.0f);
    fogEndDistance = 300.0f;
    antiAliasing = 4;
}

TESSARY_REFLECT(FogAndAmbient)
{
    using namespace engine::reflect;
    Register<FogAndAmbient>("FogAndAmbient")
        .Enum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                   {"Exponential", FogMode::Exponential},
                                   {"ExponentialSquared", FogMode::ExponentialSquared}})
        .StaticField("fog", &FogAndAmbient::fog)
        .StaticField("fogMode", &FogAndAmbient::fogMode)
        .StaticField("fogColor", &FogAndAmbient::fogColor)
        .StaticField("fogDensity", &FogAndAmbient::fogDensity)
        .StaticField("fogStartDistance", &FogAndAmbient::fogStartDistance)
        .StaticField("fogEndDistance", &FogAndAmbient::fogEndDistance)
        .StaticField("ambientLight", &FogAndAmbient::ambientLight)
        .StaticField("antiAliasing", &FogAndAmbient::antiAliasing);
}

} // namespace engine
