#include "engine/render/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

namespace engine
{

namespace
{

void AppendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

} // namespace

std::vector<uint8_t> EncodePng(const Color32* pixels, int width, int height, PngOptions options)
{
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0)
        return out;
    // Row pointers walk the picture from its top row, so no flipped copy is made.
    std::vector<png_const_bytep> rows;
    try
    {
        rows.resize(static_cast<size_t>(height));
        out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_const_bytep>(
            pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Nothing with a destructor is created between here and the end: the error path jumps back.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_compression_level(png, options.level);
    // One filter for every row: trying all five on every row costs more than it saves on rendered
    // frames, and Sub suits their long runs of equal pixels.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::filesystem::path target(path);
    // Only a file is replaced: a FIFO or a device found where a snapshot goes stays as it is.
    std::error_code kind;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, kind);
    if (!kind && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    {
        error = "something other than a file is there";
        return false;
    }
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file ||
            !file.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size())) ||
            !file.flush())
        {
            error = "cannot write";
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec)
    {
        error = ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine
