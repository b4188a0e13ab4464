// A 2D picture of RGBA pixels (8 bits per channel), row 0 at the bottom: decoded from PNG or JPEG
// bytes, encoded to PNG, sampled by the rasterizer and the screen shaders.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

struct Color32
{
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
    static Color32 From(const Color& c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

enum class FilterMode
{
    Point = 0,
    Bilinear = 1,
};

enum class TextureWrapMode
{
    Repeat = 0,
    Clamp = 1,
};

class Texture : public Object
{
public:
    Texture();
    Texture(int width, int height, std::string name = "Texture");

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // Changes the size; the pixels become transparent black.
    void Reinitialize(int width, int height);

    // Decodes PNG or JPEG bytes; on success the texture takes the picture's size and pixels. On
    // failure the texture is unchanged and the reason is logged.
    bool LoadImage(const std::vector<uint8_t>& bytes);
    // PNG bytes of the pixels (top row first, as the format stores them).
    std::vector<uint8_t> EncodeToPNG() const;
    // Writes a PNG file; false (logged) when it cannot be written.
    bool SavePNG(const std::string& path) const;

    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel32(int x, int y, Color32 c);
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, Color32::From(c)); }
    // Sample at texture coordinates (0..1 from the bottom left), by the wrap and filter modes.
    Color Sample(float u, float v) const;
    void Fill(Color32 c);
    // Kept for callers written against devices that upload pixels; the pixels here are live.
    void Apply() {}

    std::vector<Color32>& Pixels() { return m_Pixels; }
    const std::vector<Color32>& Pixels() const { return m_Pixels; }

    FilterMode filterMode = FilterMode::Point;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<Color32> m_Pixels;
};

} // namespace engine
