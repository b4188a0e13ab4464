/*
 * Produces full-image effects on the CPU by working out, for each destination pixel, where in the
 * source to look. ForEachPixel sizes the destination and hands every pixel centre to an effect's
 * lambda, which shifts the coordinates and fetches colour through Read. Parameters that would
 * leave the picture unchanged go to Copy instead, which keeps the pixels exact. Source and
 * destination must be different textures, because an effect still reads the source while the
 * destination is being written.
 */
#include "engine/render/ScreenShaders.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr int RADIAL_SAMPLES = 10;
constexpr int MAX_MOTION_SAMPLES = 64;

// Bilinear read clamped to the edges, at coordinates 0..1 from the bottom left.
Color Read(const Texture& t, float u, float v)
{
    // Texel centres lie at half steps, hence the -0.5: in a texture 4 wide, u = 0.375 gives fx =
    // 1.0, exactly texel 1. At u = 0 fx is -0.5, so x0 can be -1 and x0 + 1 can equal the width;
    // those indices are left to GetPixel.
    const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(t.width()) - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(t.height()) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // On an exact texel centre the other three neighbours have no weight, so one fetch gives the
    // same colour.
    if (tx == 0.0f && ty == 0.0f)
        return t.GetPixel(x0, y0);
    const Color a = Color::Lerp(t.GetPixel(x0, y0), t.GetPixel(x0 + 1, y0), tx);
    const Color b = Color::Lerp(t.GetPixel(x0, y0 + 1), t.GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(a, b, ty);
}

template <typename F> void ForEachPixel(const Texture& source, Texture& destination, F&& shade)
{
    const int w = source.width(), h = source.height();
    if (destination.width() != w || destination.height() != h)
        destination.Reinitialize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            destination.SetPixel32(x, y, Color32::From(shade(u, v)));
        }
}

} // namespace

void ScreenShaders::Copy(const Texture& source, Texture& destination)
{
    if (destination.width() != source.width() || destination.height() != source.height())
        destination.Reinitialize(source.width(), source.height());
    destination.Pixels() = source.Pixels();
}

void ScreenShaders::RadialBlur(const Texture& source, Texture& destination, float factor, float startX,
                               float startY)
{
    if (factor == 0.0f)
        return Copy(source, destination);
    ForEachPixel(source, destination,
                 [&](float u, float v)
                 {
                     Color sum(0, 0, 0, 0);
                     for (int i = 0; i < RADIAL_SAMPLES; ++i)
                     {
                         // k runs from 0 to factor with both ends included, because the divisor is
                         // one less than the sample count. With factor 1, startX 0.5 and u 0.9,
                         // the first sample sits at 0.9 and the tenth at 0.5.
                         const float k =
                             factor * static_cast<float>(i) / static_cast<float>(RADIAL_SAMPLES - 1);
                         sum = sum + Read(source, u + (startX - u) * k, v + (startY - v) * k);
                     }
                     return sum * (1.0f / RADIAL_SAMPLES);
                 });
}

void ScreenShaders::Wave(const Texture& source, Texture& destination, const Vector4& p1, float offset)
{
    if (p1.w == 0.0f)
        return Copy(source, destination);
    ForEachPixel(source, destination,
                 [&](float u, float v)
                 {
                     const Vector2 d(u - p1.x, v - p1.y);
                     const float dist = glm::length(d);
                     // The centre has no direction to be pushed in, and d / dist would divide by
                     // zero.
                     if (dist <= 0.0f)
                         return Read(source, u, v);
                     // p1.z counts sine cycles per unit of distance. With z = 4 and offset 0, a
                     // pixel 0.0625 from the centre is a quarter cycle along and moves by the full
                     // amplitude w.
                     const float push = p1.w * std::sin(2.0f * Math::PI * (p1.z * dist - offset));
                     const Vector2 dir = d / dist;
                     return Read(source, u + dir.x * push, v + dir.y * push);
                 });
}

void ScreenShaders::Vortex(const Texture& source, Texture& destination, const Vector4& p1, float offset)
{
    const float radius = p1.z;
    const float strength = p1.w + offset;
    if (radius <= 0.0f || strength == 0.0f)
        return Copy(source, destination);
    ForEachPixel(source, destination,
                 [&](float u, float v)
                 {
                     const Vector2 d(u - p1.x, v - p1.y);
                     const float dist = glm::length(d);
                     if (dist >= radius)
                         return Read(source, u, v);
                     // fall goes from 1 at the centre to 0 at the radius, and squaring it lets the
                     // turn fade out smoothly there. Halfway out with strength 1, the angle is a
                     // quarter of a full turn.
                     const float fall = (radius - dist) / radius;
                     const float angle = strength * 2.0f * Math::PI * fall * fall;
                     const float c = std::cos(angle), s = std::sin(angle);
                     const Vector2 r(d.x * c - d.y * s, d.x * s + d.y * c);
                     return Read(source, p1.x + r.x, p1.y + r.y);
                 });
}

void ScreenShaders::MotionBlur(const Texture& source, Texture& destination, float iterations, float value,
                               float value2, float value3, const Vector4& resolution)
{
    int n = std::clamp(static_cast<int>(iterations), 1, MAX_MOTION_SAMPLES);
    const float longest = std::max(resolution.x, resolution.y);
    // Samples less than a pixel apart add cost but no blur, so the length of the path in pixels
    // caps them: value 0.01 across 480 pixels allows 4. A zero resolution leaves the cap off.
    if (longest > 0.0f)
        n = std::min(n, std::max(1, static_cast<int>(std::abs(value) * longest)));
    if (value == 0.0f || n <= 1)
        return Copy(source, destination);
    ForEachPixel(source, destination,
                 [&](float u, float v)
                 {
                     Color sum(0, 0, 0, 0);
                     for (int i = 0; i < n; ++i)
                     {
                         // The last sample stops one step short of value: with value 0.2 and n = 4
                         // the scales are 1, 0.95, 0.9 and 0.85.
                         const float scale = 1.0f - value * static_cast<float>(i) / static_cast<float>(n);
                         sum =
                             sum + Read(source, value2 + (u - value2) * scale, value3 + (v - value3) * scale);
                     }
                     return sum * (1.0f / static_cast<float>(n));
                 });
}

} // namespace engine
