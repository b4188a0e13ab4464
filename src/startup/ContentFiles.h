// Whole-or-nothing writes of content files: the bytes go to a temporary name beside the target and
// are renamed over it, so a process killed at any point leaves no half-written file under a real
// name. The temporary name is fixed per target, so the next attempt reuses (and replaces) it.
#pragma once
#include <cstddef>
#include <string>

namespace Tessary
{

class ContentFiles
{
public:
    static constexpr const char* TEMP_SUFFIX = ".tessary-part";

    // Creates the file's folder when missing; engine::Error with the path and the reason on failure
    // (the target is then unchanged and no temporary file is left).
    static void WriteWhole(const std::string& path, const void* data, size_t size);
    static std::string TempPathOf(const std::string& path) { return path + TEMP_SUFFIX; }
    // Renames a finished temporary file over its target; engine::Error on failure.
    static void Commit(const std::string& tempPath, const std::string& path);
};

} // namespace Tessary
