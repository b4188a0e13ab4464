// The CPU screen shaders behind screen passes. Each reads the source image at texture coordinates
// (bilinear, clamped) and writes every destination pixel; the parameters are the material's.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

class Texture;

class ScreenShaders
{
public:
    static void Copy(const Texture& source, Texture& destination);
    // Averages samples on the way from each pixel towards the centre (startX, startY, fractions);
    // factor 0 is the identity, factor 1 reaches the centre.
    static void RadialBlur(const Texture& source, Texture& destination, float factor, float startX,
                           float startY);
    // p1 = (centre x, centre y, wave width, amplitude): a ring ripple moving out with `offset`.
    static void Wave(const Texture& source, Texture& destination, const Vector4& p1, float offset);
    // p1 = (centre x, centre y, radius, strength): a swirl that turns most at the centre and not at
    // the radius; `offset` adds to the strength. The centre pixel never moves.
    static void Vortex(const Texture& source, Texture& destination, const Vector4& p1, float offset);
    // A zoom blur towards (value2, value3) in fractions: `iterations` samples reaching `value` of the
    // way; resolution (width, height) bounds the samples to those a pixel apart.
    static void MotionBlur(const Texture& source, Texture& destination, float iterations, float value,
                           float value2, float value3, const Vector4& resolution);
};

} // namespace engine
