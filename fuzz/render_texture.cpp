// Feeds arbitrary bytes to the PNG/JPEG decoder of textures; a refused picture leaves the texture
// as it was. With TESSARY_FUZZ_WRITE_SEED=DIR the target instead writes a small PNG (with alpha) and
// a JPEG into DIR and exits, so the seed corpus needs no image tools.
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

// Fixture pictures are made with stb's writer, whose body lives in this one file of the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fclose(file) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetConsoleEnabled(false);
    const char* dir = std::getenv("TESSARY_FUZZ_WRITE_SEED");
    if (!dir)
        return 0;
    engine::Texture texture(5, 4, "seed");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            texture.SetPixel32(x, y, {uint8_t(x * 60), uint8_t(y * 80), 128, uint8_t(255 - x * 40)});
    std::vector<uint8_t> rgb;
    for (int y = 3; y >= 0; --y)
        for (int x = 0; x < 5; ++x)
        {
            const engine::Color32 c = texture.GetPixel32(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size)
        {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, 5, 4, 3, rgb.data(), 80);
    const bool ok = WriteFile(std::string(dir) + "/seed.png", texture.EncodeToPNG()) &&
                    WriteFile(std::string(dir) + "/seed.jpg", jpeg);
    std::exit(ok ? 0 : 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Texture texture(3, 2, "fuzz");
    if (!texture.LoadImage(std::vector<uint8_t>(data, data + size)))
    {
        if (texture.width() != 3 || texture.height() != 2)
            std::abort();
        return 0;
    }
    if (texture.width() <= 0 || texture.height() <= 0)
        std::abort();
    (void)texture.GetPixel32(texture.width() - 1, texture.height() - 1);
    return 0;
}
