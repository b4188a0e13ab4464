// Feeds arbitrary bytes to the scene-file reader and builds what it accepts; only engine::Error may
// come out, and a rejected file leaves nothing behind in the world.
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneLoader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static engine::World* world = []
    {
        engine::Log::SetConsoleEnabled(false);
        return new engine::World();
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        engine::SceneLoader::LoadScene(*world, text, "fuzz.json");
    }
    catch (const engine::Error&)
    {
    }
    world->UnloadScene();
    if (!world->Roots().empty())
        std::abort();
    return 0;
}
