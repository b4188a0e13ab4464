// Feeds arbitrary bytes to the content archive reader: every entry it hands out must lie inside the
// input and carry a name that stays inside the data folder.
#include "engine/core/Error.h"
#include "startup/KorvaneArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessary::KorvaneArchive archive(data, size);
    try
    {
        int count = archive.ReadCount();
        for (int i = 0; i < count; ++i)
        {
            Tessary::KorvaneArchive::Entry e = archive.ReadEntry();
            if (e.data < data || e.data + e.size > data + size ||
                !Tessary::KorvaneArchive::IsSafeName(e.name))
                std::abort();
        }
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
