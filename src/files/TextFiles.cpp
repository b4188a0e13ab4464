/*
 * Reads a whole file unchanged into a string and reports failures as engine::Error.
 */
#include "files/TextFiles.h"

#include "engine/core/Error.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Tessary
{

std::string TextFiles::GetFileText(const std::string& path)
{
    std::error_code ec;
    // Checked first because on Linux opening a folder for reading can succeed, and the stream
    // would then look usable.
    if (std::filesystem::is_directory(path, ec))
        throw engine::Error("GetFileText: {} is a folder", path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw engine::Error("GetFileText: cannot open {}: {}", path, std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw engine::Error("GetFileText: cannot read {}", path);
    return text.str();
}

} // namespace Tessary
