#include "engine/render/Texture.h"

#include "engine/core/Error.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/PngWriter.h"
#include "engine/render/gles/GraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

// The one translation unit with the decoder's body (PNG files are written by PngWriter).
#define STB_IMAGE_IMPLEMENTATION
// Textures are PNG or JPEG; the other decoders would only widen what outside bytes can reach.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine
{

namespace
{
constexpr int MAX_DIMENSION = Texture::MAX_SIZE;

// The decoder trusts the symbol counts of a JPEG Huffman table: a table declaring more than 256
// symbols writes past its arrays; and it decodes a scan with whatever tables the scan names, also
// ones the file never defined, reading uninitialised lookup tables out of bounds. Walks the markers
// (also those between the scans of a progressive picture) and refuses such a table, one running
// past its segment, or a scan naming a table not defined before it.
bool JpegTablesAreSound(const std::vector<uint8_t>& bytes)
{
    // Everything that is not a PNG goes to the JPEG decoder, which also skips fill bytes before the
    // start marker, so the walk starts at the first byte.
    static constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes.begin()))
        return true;
    bool defined[2][4] = {}; // [DC, AC][table id]
    size_t at = 0;
    while (at + 1 < bytes.size())
    {
        if (bytes[at] != 0xFF)
        {
            ++at; // entropy-coded data of a scan
            continue;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF)
        {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            at += 2; // stuffed byte, TEM, restart markers, SOI: no length
            continue;
        }
        if (marker == 0xD9 || at + 4 > bytes.size())
            return true;
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const size_t end = std::min(bytes.size(), at + 2 + length);
        if (marker == 0xC4)
            for (size_t table = at + 4; table < end;)
            {
                if (table + 17 > end)
                    return false;
                size_t symbols = 0;
                for (size_t i = 1; i <= 16; ++i)
                    symbols += bytes[table + i];
                if (symbols > 256 || table + 17 + symbols > end)
                    return false;
                const uint8_t tc = bytes[table] >> 4, th = bytes[table] & 15;
                if (tc <= 1 && th <= 3)
                    defined[tc][th] = true;
                table += 17 + symbols;
            }
        if (marker == 0xDA && at + 5 <= end)
        {
            // Start of scan: Ns components (selector, DC/AC table ids), then Ss, Se, Ah/Al. A first
            // DC pass (Ss 0, Ah 0) decodes with the DC tables, any scan reaching past Ss 0 with AC.
            const size_t count = bytes[at + 4];
            const size_t tail = at + 5 + 2 * count;
            if (tail + 3 > end)
                return false;
            const uint8_t ss = bytes[tail], se = bytes[tail + 1], ah = bytes[tail + 2] >> 4;
            for (size_t c = 0; c < count; ++c)
            {
                const uint8_t td = bytes[at + 6 + 2 * c] >> 4, ta = bytes[at + 6 + 2 * c] & 15;
                if (ss == 0 && ah == 0 && (td > 3 || !defined[0][td]))
                    return false;
                if (se > 0 && (ta > 3 || !defined[1][ta]))
                    return false;
            }
        }
        at += 2 + std::max<size_t>(length, 2);
    }
    return true;
}

// The decoder grows its buffer to a PNG data chunk's declared length before reading it, so a few
// hostile bytes could ask for gigabytes. Every chunk up to the end marker must lie inside the bytes.
bool PngChunksFit(const std::vector<uint8_t>& bytes)
{
    static constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), bytes.begin()))
        return true; // not a PNG
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                              size_t(bytes[at + 2]) << 8 | size_t(bytes[at + 3]);
        if (length > bytes.size() - at - 8)
            return false;
        if (std::equal(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8, "IEND"))
            return true;
        at += 8 + length + 4; // length, type, data, CRC
    }
    return true;
}

uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
} // namespace

Color32 Color32::From(const Color& c)
{
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Texture::Texture() : Texture(0, 0) {}

Texture::Texture(int w, int h, std::string name) : Object(std::move(name))
{
    Reinitialize(w, h);
}

Texture::~Texture()
{
    GraphicsDevice::Forget(GetInstanceID());
}

void Texture::Reinitialize(int w, int h)
{
    if (w < 0 || h < 0 || w > MAX_SIZE || h > MAX_SIZE)
        throw Error("Texture.Reinitialize: {} x {} is not a size of 0 to {} pixels a side: {}", w, h,
                    MAX_SIZE, GetName());
    // The pixels first: the size changes only once they exist.
    std::vector<Color32> pixels;
    try
    {
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Color32{0, 0, 0, 0});
    }
    catch (const std::bad_alloc&)
    {
        throw Error("Texture.Reinitialize: not enough memory for {} x {} pixels: {}", w, h, GetName());
    }
    m_Pixels.swap(pixels);
    ++m_Version;
    m_DeviceNewer = false;
    m_Width = w;
    m_Height = h;
}

bool Texture::LoadImage(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        Log::Warning("Texture.LoadImage: no picture data for {}", GetName());
        return false;
    }
    if (!JpegTablesAreSound(bytes))
    {
        Log::Warning("Texture.LoadImage: damaged JPEG Huffman table in {}", GetName());
        return false;
    }
    if (!PngChunksFit(bytes))
    {
        Log::Warning("Texture.LoadImage: a PNG chunk runs past the end of {}", GetName());
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 ||
        h <= 0 || w > MAX_DIMENSION || h > MAX_DIMENSION)
    {
        Log::Warning("Texture.LoadImage: not a PNG or JPEG picture of a usable size: {}", GetName());
        return false;
    }
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data)
    {
        Log::Warning("Texture.LoadImage: cannot decode {}: {}", GetName(), stbi_failure_reason());
        return false;
    }
    m_Width = w;
    m_Height = h;
    ++m_Version;
    m_DeviceNewer = false;
    m_Pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Files store the top row first; the texture keeps row 0 at the bottom.
    for (int y = 0; y < h; ++y)
        std::memcpy(&m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(w)],
                    data + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4,
                    static_cast<size_t>(w) * 4);
    stbi_image_free(data);
    return true;
}

std::vector<uint8_t> Texture::EncodeToPNG() const
{
    Sync();
    return EncodePng(m_Pixels.data(), m_Width, m_Height);
}

bool Texture::SavePNG(const std::string& path) const
{
    const std::vector<uint8_t> png = EncodeToPNG();
    if (png.empty())
    {
        Log::Error("Texture: nothing to write to {}", path);
        return false;
    }
    std::string error;
    if (!WriteFileWhole(path, png, error))
    {
        Log::Error("Texture: cannot write {}: {}", path, error);
        return false;
    }
    return true;
}

Color32 Texture::GetPixel32(int x, int y) const
{
    Sync();
    if (m_Width <= 0 || m_Height <= 0)
        return Color32{0, 0, 0, 0};
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)];
}

void Texture::SetPixel32(int x, int y, Color32 c)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    Sync();
    ++m_Version;
    m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)] = c;
}

Color Texture::Sample(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return Color::White();
    auto wrap = [this](float t)
    {
        if (wrapMode == TextureWrapMode::Repeat)
            return t - std::floor(t);
        return std::clamp(t, 0.0f, 1.0f);
    };
    u = wrap(u);
    v = wrap(v);
    if (filterMode == FilterMode::Point)
        return GetPixel32(std::min(m_Width - 1, static_cast<int>(u * static_cast<float>(m_Width))),
                          std::min(m_Height - 1, static_cast<int>(v * static_cast<float>(m_Height))))
            .ToColor();
    const float fx = u * static_cast<float>(m_Width) - 0.5f;
    const float fy = v * static_cast<float>(m_Height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(a, b, ty);
}

void Texture::Fill(Color32 c)
{
    ++m_Version;
    m_DeviceNewer = false;
    std::fill(m_Pixels.begin(), m_Pixels.end(), c);
}

TESSARY_REFLECT(Texture)
{
    using namespace engine::reflect;
    Register<Texture>("Texture")
        .Base<Object>()
        .Property("width", &Texture::width)
        .Property("height", &Texture::height)
        .Method("LoadImage", &Texture::LoadImage)
        .Method("EncodeToPNG", &Texture::EncodeToPNG)
        .Method("GetPixel", &Texture::GetPixel)
        .Method("SetPixel", &Texture::SetPixel)
        .Method("Apply", &Texture::Apply)
        .Method("Reinitialize", &Texture::Reinitialize);
}

} // namespace engine
