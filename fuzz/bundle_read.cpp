// Feeds arbitrary bytes to the bundle reader, then loads every asset of what it accepts; only
// engine::Error may come out of the read, an asset load answers null, and nothing stays loaded.
#include "engine/content/AssetBundle.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static engine::World* world = []
    {
        engine::Log::SetConsoleEnabled(false);
        return new engine::World();
    }();
    (void)world;
    const std::vector<uint8_t> bytes(data, data + size);
    try
    {
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, "fuzz.quenta3d");
        for (const std::string& name : bundle->GetAllAssetNames())
            bundle->LoadAsset(name);
        bundle->Unload(true);
    }
    catch (const engine::Error&)
    {
    }
    if (!engine::AssetBundle::AllLoaded().empty())
        std::abort();
    return 0;
}
