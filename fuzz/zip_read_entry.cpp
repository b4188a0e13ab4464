// Feeds arbitrary bytes, as an archive on disk and in memory, to the one ZIP entry reader.
#include "engine/content/ZipEntryReader.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const std::string& ArchivePath()
{
    // Runs once, on the first call: it silences the console log and has mkdtemp fill in the X's of
    // the pattern, so later inputs of this process overwrite one file in a folder of its own.
    static const std::string path = []
    {
        engine::Log::SetConsoleEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-zip-entry-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data())) + "/archive.zip";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // Both routes must agree on whether the entry can be read and on its bytes. The values are
    // dereferenced only once the first test has shown that both or neither exist.
    for (const char* name : {"a", "a.txt", "assets/patch_info.json", "x/"})
    {
        const auto fromFile = engine::ZipEntryReader::ReadLogged(ArchivePath(), name);
        const auto fromMemory = engine::ZipEntryReader::ReadLogged(bytes, name);
        if (fromFile.has_value() != fromMemory.has_value() || (fromFile && *fromFile != *fromMemory))
            std::abort();
    }
    return 0;
}
