/*
 * Turns a distance into a fog amount from 0 (none) to 1 (full) using one shared set of static
 * settings. Reset puts those settings back to their defaults, and the reflection block registers
 * the same fields by name, so a value changed through either route affects the next FogFactor
 * call.
 */
#include "engine/render/RenderSettings.h"

#include "engine/reflect/Registry.h"

#include <cmath>

namespace engine
{

float RenderSettings::FogFactor(float distance)
{
    if (!fog)
        return 0.0f;
    switch (fogMode)
    {
    case FogMode::Linear:
    {
        const float span = fogEndDistance - fogStartDistance;
        // An end at or before the start would divide by zero or flip the ramp, so fog becomes a
        // hard step at the end distance.
        if (span <= 0.0f)
            return distance >= fogEndDistance ? 1.0f : 0.0f;
        // With start 0 and end 300, a distance of 75 gives 0.25.
        return Math::Clamp01((distance - fogStartDistance) / span);
    }
    case FogMode::Exponential:
        return 1.0f - std::exp(-fogDensity * distance);
    case FogMode::ExponentialSquared:
    {
        // Density 0.01 at distance 100 gives d = 1 and a factor of about 0.63.
        const float d = fogDensity * distance;
        return 1.0f - std::exp(-d * d);
    }
    }
    return 0.0f;
}

void RenderSettings::Reset()
{
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    ambientLight = Color(0.25f, 0.25f, 0.25f, 1.0f);
    fogEndDistance = 300.0f;
    antiAliasing = 4;
}

TESSARY_REFLECT(RenderSettings)
{
    using namespace engine::reflect;
    Register<RenderSettings>("RenderSettings")
        .Enum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                   {"Exponential", FogMode::Exponential},
                                   {"ExponentialSquared", FogMode::ExponentialSquared}})
        .StaticField("fog", &RenderSettings::fog)
        .StaticField("fogMode", &RenderSettings::fogMode)
        .StaticField("fogColor", &RenderSettings::fogColor)
        .StaticField("fogDensity", &RenderSettings::fogDensity)
        .StaticField("fogStartDistance", &RenderSettings::fogStartDistance)
        .StaticField("fogEndDistance", &RenderSettings::fogEndDistance)
        .StaticField("ambientLight", &RenderSettings::ambientLight)
        .StaticField("antiAliasing", &RenderSettings::antiAliasing);
}

} // namespace engine
