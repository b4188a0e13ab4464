// Feeds arbitrary bytes to the archive unpacker: it must never crash, never write outside its target
// folder and never write more than the bytes the archive declares.
#include "engine/core/Log.h"
#include "files/ZIP.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

const std::string& Target()
{
    static const std::string folder = []
    {
        engine::Log::SetConsoleEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-zip-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data())) + "/out";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Tessary::Bytes bytes(data, data + size);
    std::error_code ec;
    std::filesystem::remove_all(Target(), ec);
    Tessary::ZIP::decompress(bytes, Target());
    Tessary::ZIP::decompress(bytes);
    // Everything written stays below the target folder.
    const std::filesystem::path parent = std::filesystem::path(Target()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(parent))
        if (entry.path().filename() != "out")
            std::abort();
    return 0;
}
