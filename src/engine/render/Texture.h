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
    ~Texture() override;

    // The most pixels a side of any texture (pictures, render targets, the screen): past it a size is
    // refused rather than turned into gigabytes.
    static constexpr int MAX_SIZE = 16384;

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // Changes the size; the pixels become transparent black. A side below 0 or past MAX_SIZE throws
    // engine::Error, and so does running out of memory; the texture is then as it was.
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
    // Marks the pixels changed, for callers that wrote them through a kept reference.
    void Apply() { ++m_Version; }

    // Writable pixels: taking them counts as a change, so the renderer uploads them again.
    std::vector<Color32>& Pixels()
    {
        Sync();
        ++m_Version;
        return m_Pixels;
    }
    const std::vector<Color32>& Pixels() const
    {
        Sync();
        return m_Pixels;
    }
    // Grows with every change of the pixels or the size.
    uint64_t version() const { return m_Version; }

    FilterMode filterMode = FilterMode::Point;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

protected:
    // Set while the graphics device holds newer pixels than m_Pixels (a render texture drawn on
    // it); the first read or write on this side fetches them.
    mutable bool m_DeviceNewer = false;
    virtual void FetchFromDevice() const {}
    void Sync() const
    {
        if (m_DeviceNewer)
            FetchFromDevice();
    }

    int m_Width = 0;
    int m_Height = 0;
    std::vector<Color32> m_Pixels;
    uint64_t m_Version = 1;
};

} // namespace engine
