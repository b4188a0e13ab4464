// The content of a small packaged application for the resource manager tests: bundles written into
// the streaming content of a desktop application, a world with the manager object, and helpers.
#pragma once

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/platform/Platform.h"
#include "framework/AppConst.h"
#include "support/TestWorld.h"

#include <map>
#include <string>
#include <vector>

namespace Tessary::testing
{
using namespace engine::testing;

struct PackagedApp
{
    TempFolder dir;
    TestWorld world;

    PackagedApp()
    {
        std::string error;
        engine::Platform::Configure({dir / "app", dir / "data", "desktop"}, error);
        AppConst::Reset();
    }
    ~PackagedApp()
    {
        for (engine::AssetBundle* b : engine::AssetBundle::AllLoaded())
            b->Unload(true);
        AppConst::Reset();
        engine::Platform::Reset();
    }

    std::string Streaming(const std::string& name) const { return dir / ("app/StreamingAssets/" + name); }

    // A bundle of templates named after `assets`.
    void AddBundle(const std::string& name, const std::vector<std::string>& assets)
    {
        engine::AssetBundleBuilder b(name);
        for (const std::string& a : assets)
            b.AddFile(a + ".prefab.json", Bytes(TemplateJson(a)));
        WriteBytes(Streaming(name), b.Build());
    }
    void AddManifest(const std::map<std::string, std::vector<std::string>>& direct)
    {
        engine::AssetBundleBuilder b("PublishAssets");
        b.AddAsset("AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest.manifest.json",
                   Bytes(engine::AssetBundleManifest::FromDirect(direct)->ToJson()));
        WriteBytes(Streaming("PublishAssets"), b.Build());
    }
    void Step(int frames = 1) { world.Step(frames); }
};

} // namespace Tessary::testing
