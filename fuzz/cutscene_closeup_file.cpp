// Feeds arbitrary bytes to the close-up file reader: it loads them, refuses them with engine::Error
// or leaves the table alone, and whatever it kept writes out as a text that reads back to the same
// names.
#include "cutscene/CloseupLoader.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    game::CloseupLoader loader;
    try
    {
        loader.LoadFromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    }
    catch (const engine::Error&)
    {
    }
    const std::string text = loader.WriteText();
    game::CloseupLoader again;
    again.LoadFromText(text, "written");
    if (again.GetAllNames() != loader.GetAllNames())
        std::abort();
    return 0;
}
