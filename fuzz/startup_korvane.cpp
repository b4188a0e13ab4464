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
            if (!Tessary::KorvaneArchive::IsSafeName(e.name))
                std::abort();
            uint64_t got = 0;
            for (auto piece = archive.ReadData(); !piece.empty(); piece = archive.ReadData())
            {
                if (piece.data() < data || piece.data() + piece.size() > data + size)
                    std::abort();
                got += piece.size();
            }
            if (got != e.size)
                std::abort();
        }
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
