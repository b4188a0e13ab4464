// What the tests that run the real player share: where the player is, and whole-file reads and
// writes for the source trees and logs they make.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessary::integration
{

// The player binary of this build (TESSARY_BINARY_DIR may point at another build).
inline std::string Player()
{
    const char* dir = std::getenv("TESSARY_BINARY_DIR");
    return std::string(dir ? dir : TESSARY_BINARY_DIR) + "/src/app/tessary";
}

// The whole file; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `text` as the whole file, making its folders.
inline void Put(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace tessary::integration
