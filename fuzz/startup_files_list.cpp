// Feeds arbitrary text to the files list parser: every listed path must stay inside the data folder
// and carry no surrounding whitespace.
#include "startup/FilesList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Tessary::FilesList list = Tessary::FilesList::Parse(text);
    for (const auto& item : list.items)
        if (!Tessary::FilesList::IsSafePath(item.path) || Tessary::FilesList::Trim(item.path) != item.path ||
            Tessary::FilesList::Trim(item.digest) != item.digest ||
            item.digest.find('|') != std::string::npos)
            std::abort();
    return 0;
}
