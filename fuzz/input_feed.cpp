// Feeds arbitrary text to the input feed reader and plays what it accepts; a refused text says why
// and leaves the feed as it was.
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::InputFeed feed;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!feed.LoadText(text, error))
    {
        if (error.empty() || !feed.Empty())
            std::abort();
        return 0;
    }
    // Frames can be far apart; play only the first few hundred so an input stays quick.
    const int64_t last = std::min<int64_t>(feed.LastFrame(), 256);
    for (int64_t frame = 1; frame <= last; ++frame)
        feed.ApplyFrame(frame);
    return 0;
}
