/*
 * Serves assets by name out of one bundle that stays in memory. A function-local store holds the
 * bundle and a flag saying whether reading was tried; Load fills it on the first call, and later
 * calls ask the bundle alone. Reset empties both, so the next Load works out the URL again from
 * the platform's current folder.
 */
#include "engine/content/BuiltinResources.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"

#include <memory>

namespace engine
{

namespace
{
struct Store
{
    bool read = false;
    std::unique_ptr<AssetBundle> bundle;
};
Store& TheStore()
{
    static Store store;
    return store;
}
} // namespace

std::string BuiltinResources::Url()
{
    const std::string& app = Platform::applicationDataPath();
    // An Android package is a zip archive, so the resource is addressed as an entry inside it,
    // after the "!/".
    if (Platform::platform() == PlatformKind::Android)
        return "jar:file://" + app + "!/" + FILE;
    return "file://" + app + "/" + FILE;
}

Object* BuiltinResources::Load(std::string_view name, const reflect::ClassInfo* type)
{
    Store& store = TheStore();
    if (!store.read)
    {
        // Set before the read, so a missing or broken bundle is reported once and later calls
        // return null without trying again.
        store.read = true;
        auto read = UrlRead::ReadNow(Url());
        if (read->Failed())
            Log::Warning("BuiltinResources: the application has no built-in resources: {}", read->error());
        else
        {
            try
            {
                store.bundle = AssetBundle::ReadFromMemory(read->bytes(), Url());
            }
            catch (const std::exception& e)
            {
                Log::Error("BuiltinResources: {}", e.what());
            }
        }
    }
    return store.bundle ? store.bundle->LoadAsset(name, type) : nullptr;
}

void BuiltinResources::Reset()
{
    Store& store = TheStore();
    if (store.bundle)
        store.bundle->Unload(true);
    store.bundle.reset();
    store.read = false;
}

TESSARY_REFLECT(BuiltinResources)
{
    using namespace engine::reflect;
    Register<BuiltinResources>("BuiltinResources")
        .StaticMethod("Load", &BuiltinResources::LoadByName, {"name"});
}

} // namespace engine
