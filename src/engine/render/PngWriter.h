// PNG encoding for snapshots, the contact sheet and scripts' EncodeToPNG: libpng at a fast zlib level
// with one fixed row filter, so the same pixels always give the same bytes.
#pragma once
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

struct PngOptions
{
    // zlib's level: 1 is several times faster than the default 6 on rendered frames, for files a few
    // per cent larger.
    int level = 1;
};

// PNG bytes of `width` × `height` pixels stored row 0 at the bottom (as textures keep them); the
// file's first row is the top one. Empty on a zero size or when the encoder fails.
std::vector<uint8_t> EncodePng(const Color32* pixels, int width, int height, PngOptions options = {});

// Writes `bytes` to `path` whole or not at all (a temporary name beside it, then a rename). False
// with the reason in `error` when it cannot.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace engine
