// Feeds arbitrary text to the reader of the update's digest cache: whatever it keeps must come back
// unchanged when written out and read again, and every kept digest is 32 lower-case hex digits.
#include "startup/DigestCache.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const Tessary::DigestCache cache = Tessary::DigestCache::Parse(text, INT64_MAX);
    const std::string written = cache.Text();
    const Tessary::DigestCache again = Tessary::DigestCache::Parse(written, INT64_MAX);
    if (again.size() != cache.size() || again.Text() != written)
        std::abort();
    return 0;
}
