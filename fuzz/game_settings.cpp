// Feeds arbitrary text to the reader of a game's game.json: it accepts or refuses with a reason,
// and what it accepts is in range.
#include "engine/core/Log.h"
#include "startup/GameSettings.h"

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
    Tessary::GameSettings s;
    std::string error;
    if (!Tessary::GameSettings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), s, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    auto inRange = [](const std::optional<int>& v, int hi) { return !v || (*v >= 1 && *v <= hi); };
    if (!inRange(s.width, Tessary::GameSettings::MAX_SIZE) ||
        !inRange(s.height, Tessary::GameSettings::MAX_SIZE) ||
        !inRange(s.fps, Tessary::GameSettings::MAX_FPS) ||
        (s.title && s.title->size() > Tessary::GameSettings::MAX_TITLE))
        std::abort();
    if (s.title)
        for (char c : *s.title)
            if (static_cast<unsigned char>(c) < 0x20)
                std::abort();
    return 0;
}
