// Feeds an arbitrary description and record (split at the first NUL) to the patch decision: it
// either refuses the description with engine::Error or answers a decision that deletes only a
// base folder named by a whole number, never a path.
#include "engine/core/Error.h"
#include "startup/PatchDecision.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string description = input.substr(0, split);
    std::string record = split == std::string::npos ? std::string() : input.substr(split + 1);
    try
    {
        Tessary::PatchDecision d = Tessary::PatchDecision::Decide(description, record);
        if (d.hasDescription && (d.baseId < 0 || d.patchId < 0))
            std::abort();
        if (d.deleteBase && (*d.deleteBase < 0 || *d.deleteBase > d.baseId))
            std::abort();
        if (!d.hasDescription && d.deleteBase)
            std::abort();
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
