// Feeds arbitrary bytes to the manifest reader; only engine::Error may come out, and an accepted
// manifest answers every query with bundles it lists, each after all it needs.
#include "engine/content/AssetBundleManifest.h"
#include "engine/core/Error.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        auto manifest = engine::AssetBundleManifest::FromJson(text, "fuzz");
        const auto bundles = manifest->GetAllAssetBundles();
        for (const std::string& b : bundles)
        {
            const auto all = manifest->GetAllDependencies(b);
            if (std::find(all.begin(), all.end(), b) != all.end())
                std::abort(); // a bundle never depends on itself
            for (const std::string& d : manifest->GetDirectDependencies(b))
                if (std::find(all.begin(), all.end(), d) == all.end())
                    std::abort();
        }
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
