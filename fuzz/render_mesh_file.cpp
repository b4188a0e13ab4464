// Feeds arbitrary bytes to the packed-mesh reader; only engine::Error may come out, and a mesh it
// accepts writes itself back to the same bytes.
#include "engine/core/Error.h"
#include "engine/render/MeshFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    try
    {
        auto mesh = engine::MeshFile::Read(bytes, "fuzz.mesh");
        if (engine::MeshFile::Write(*mesh) != bytes)
            std::abort();
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
