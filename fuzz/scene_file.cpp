// Feeds arbitrary bytes to the scene-file reader and builds what it accepts; only engine::Error may
// come out, and unloading leaves only the objects meant to survive scene changes.
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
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
    // Objects a component marked to survive scene changes (the game's own managers) stay by design.
    for (engine::SceneObject* root : world->Roots())
        if (!root->SurvivesSceneChange())
            std::abort();
    return 0;
}
