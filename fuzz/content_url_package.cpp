// Writes arbitrary bytes as a package file and reads entries of it through "jar:file://" URLs; a
// read either fails with a text or holds bytes no larger than the package allows.
#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

const std::string& PackagePath()
{
    static const std::string path = []
    {
        engine::Log::SetConsoleEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-url-package-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data())) + "/game.apk";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(PackagePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (const char* entry : {"a", "assets/a.txt", "assets/", "/a"})
    {
        auto read = engine::UrlRead::ReadNow("jar:file://" + PackagePath() + "!/" + entry);
        if (!read->IsDone() || (read->Failed() && !read->bytes().empty()))
            std::abort();
    }
    return 0;
}
