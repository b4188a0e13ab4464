/*
 * Checks how the resource manager reads, shares, counts and releases bundles. Most tests write
 * bundles first, call Start to publish a manifest and initialise the manager, queue loads, step
 * the world and then compare the recorded callbacks with the manager's counters. Loads finish over
 * several frames, so the number of steps between two requests decides whether the second meets a
 * read under way or a loaded bundle.
 */
#include "assets/ResourceManager.h"
#include "assets/AssetsTestSupport.h"
#include "engine/content/BuiltinResources.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Template.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{
using namespace Tessary::testing;

// The scene object in the app's world holds the manager, so rm is a plain pointer that is good
// only while app lives.
struct ResourceManagerTest : ::testing::Test
{
    PackagedApp app;
    ResourceManager* rm = nullptr;
    std::vector<std::string> calls;

    // The manifest has to be written before Initialize reads it. A failed ASSERT in here leaves
    // only Start, and the calling test carries on.
    void Start(const std::map<std::string, std::vector<std::string>>& deps)
    {
        app.AddManifest(deps);
        rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
        bool ready = false;
        rm->Initialize("PublishAssets", [&] { ready = true; });
        app.Step(3);
        ASSERT_TRUE(ready);
        ASSERT_NE(rm->Manifest(), nullptr);
    }
    // A callback that records its tag and the names of what it got ("-" for nothing).
    ResourceManager::HostCallback Record(std::string tag)
    {
        // The tag is captured by value because the callback runs frames later, when Record's
        // parameter is long gone.
        return [this, tag](const std::vector<engine::Object*>& objects)
        {
            std::string line = tag + ":";
            for (auto* o : objects)
                line += (o ? o->GetName() : std::string("-")) + ",";
            calls.push_back(line);
        };
    }
};

TEST_F(ResourceManagerTest, OneReadServesEveryRequestOfAFrameAndCountsThem)
{
    app.AddBundle("ui.quenta3d", {"Hero", "Coin"});
    Start({{"ui.quenta3d", {}}});
    // Taken after Start, so reads made while loading the manifest do not enter the difference.
    const int readsBefore = rm->BundleReads();
    rm->LoadPrefab("UI.quenta3d", "Hero", Record("first"));
    // Asset names ignore case as well: "hero" yields Hero under its own name, and "Nothing" keeps
    // its place as "-".
    rm->LoadPrefab("ui.quenta3d", std::vector<std::string>{"Coin", "Nothing", "hero"}, Record("second"));
    app.Step(10);
    EXPECT_EQ(rm->BundleReads() - readsBefore, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Hero,", "second:Coin,-,Hero,"}));
    EXPECT_TRUE(rm->IsLoaded("ui.quenta3d")) << "cached under the lower-case name";
    // One reference for each request, although the second asked for three names.
    EXPECT_EQ(rm->ReferenceCount("ui.quenta3d"), 2);
    rm->UnloadAssetBundle("ui.quenta3d");
    EXPECT_EQ(rm->ReferenceCount("ui.quenta3d"), 1);
    // The release finds the bundle under another spelling, and the count going from 1 to 0 unloads
    // it.
    rm->UnloadAssetBundle("UI.QUENTA3D");
    EXPECT_FALSE(rm->IsLoaded("ui.quenta3d"));
    EXPECT_EQ(engine::AssetBundle::Find("ui.quenta3d"), nullptr);
}

TEST_F(ResourceManagerTest, RealAssetPathKeepsOnlyTheManifestName)
{
    // Only the exact spelling of the manifest keeps its capitals; the same name in other capitals
    // is lower-cased like any bundle name.
    EXPECT_EQ(ResourceManager::GetRealAssetPath("PublishAssets"), "PublishAssets");
    EXPECT_EQ(ResourceManager::GetRealAssetPath("publishassets"), "publishassets");
    EXPECT_EQ(ResourceManager::GetRealAssetPath("PUBLISHASSETS"), "publishassets");
    EXPECT_EQ(ResourceManager::GetRealAssetPath("Ui/Heroes.Quenta3d"), "ui/heroes.quenta3d");
}

TEST_F(ResourceManagerTest, ARequestAddedWhileTheTaskWaitsIsServedByIt)
{
    app.AddBundle("ui.quenta3d", {"A", "B", "C"});
    Start({{"ui.quenta3d", {}}});
    const int readsBefore = rm->BundleReads();
    rm->LoadPrefab("ui.quenta3d", std::vector<std::string>{"A", "B"}, Record("one"));
    app.Step(2); // the bundle is read; the task waits between the asset loads of the first request
    rm->LoadPrefab("ui.quenta3d", "C", Record("two"));
    app.Step(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"one:A,B,", "two:C,"}));
    // The late request joined the running task, so it cost no second read but still added its own
    // reference.
    EXPECT_EQ(rm->BundleReads() - readsBefore, 1);
    EXPECT_EQ(rm->ReferenceCount("ui.quenta3d"), 2);
}

TEST_F(ResourceManagerTest, AFreshDependencyOutlivesItsBundleWithCountMinusOne)
{
    app.AddBundle("a.quenta3d", {"A"});
    app.AddBundle("d.quenta3d", {"D"});
    Start({{"a.quenta3d", {"d.quenta3d"}}, {"d.quenta3d", {}}});
    rm->LoadPrefab("a.quenta3d", "A", Record("a"));
    app.Step(10);
    ASSERT_EQ(calls.size(), 1u);
    // A dependency read for the first time starts at 0, as nobody asked for it directly.
    EXPECT_EQ(rm->ReferenceCount("d.quenta3d"), 0);
    // Releasing a also takes one from d, which goes from 0 to -1 and stays loaded, while a's
    // dependency record is removed.
    rm->UnloadAssetBundle("a.quenta3d");
    EXPECT_FALSE(rm->IsLoaded("a.quenta3d"));
    EXPECT_TRUE(rm->IsLoaded("d.quenta3d"));
    EXPECT_EQ(rm->ReferenceCount("d.quenta3d"), -1);
    EXPECT_TRUE(rm->Dependencies().empty());
}

TEST_F(ResourceManagerTest, AReleaseKeepsADependencyThatAnotherLoadedBundleRecords)
{
    app.AddBundle("a.quenta3d", {"A"});
    app.AddBundle("b.quenta3d", {"B"});
    app.AddBundle("d.quenta3d", {"D"});
    Start({{"a.quenta3d", {"d.quenta3d"}}, {"b.quenta3d", {"d.quenta3d"}}, {"d.quenta3d", {}}});
    // The steps between the two loads matter: d is fully loaded before b asks for it, and that is
    // what raises its count.
    rm->LoadPrefab("a.quenta3d", "A", Record("a"));
    app.Step(10);
    rm->LoadPrefab("b.quenta3d", "B", Record("b"));
    app.Step(10);
    EXPECT_EQ(rm->ReferenceCount("d.quenta3d"), 1); // fresh for a, found loaded by b
    // This handle shows later whether d's assets survived, which IsLoaded alone would not prove.
    engine::Handle<engine::Object> dAsset = engine::AssetBundle::Find("d.quenta3d")->LoadAsset("D");

    rm->UnloadAssetBundle("a.quenta3d"); // d's count reaches 0, but b still needs it
    EXPECT_TRUE(rm->IsLoaded("d.quenta3d"));
    EXPECT_TRUE(dAsset.IsAlive());
    ASSERT_NE(rm->GetLoadedAssetBundle("b.quenta3d"), nullptr);
    rm->LoadPrefab("b.quenta3d", "B", Record("b again"));
    app.Step(3);
    EXPECT_EQ(calls.back(), "b again:B,");
}

// Each bundle is read once whichever of the two is asked for first, and both requests are served.
void ExpectOneReadEach(ResourceManagerTest& t, bool dependencyFirst)
{
    t.app.AddBundle("a.quenta3d", {"A"});
    t.app.AddBundle("d.quenta3d", {"D"});
    t.Start({{"a.quenta3d", {"d.quenta3d"}}, {"d.quenta3d", {}}});
    // Both requests are queued before any step, so the second one meets the work started by the
    // first. Two reads in total then mean one for a and one for d.
    const int readsBefore = t.rm->BundleReads();
    if (dependencyFirst)
        t.rm->LoadPrefab("d.quenta3d", "D", t.Record("d"));
    t.rm->LoadPrefab("a.quenta3d", "A", t.Record("a"));
    if (!dependencyFirst)
        t.rm->LoadPrefab("d.quenta3d", "D", t.Record("d"));
    t.app.Step(10);
    EXPECT_EQ(t.rm->BundleReads() - readsBefore, 2);
    EXPECT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(engine::AssetBundle::AllLoaded().size(), 3u); // manifest, a, d
    EXPECT_FALSE(t.app.world.log().Contains(engine::LogLevel::Error, "OnLoadAsset"));
}

TEST_F(ResourceManagerTest, ADirectRequestWaitsForTheDependencyReadUnderWay)
{
    // With a first, d is already being read as a dependency when the direct request for it comes.
    ExpectOneReadEach(*this, false);
}

TEST_F(ResourceManagerTest, ADependentWaitsForTheDirectReadUnderWay)
{
    // With d first, the direct read is under way when a needs it as a dependency.
    ExpectOneReadEach(*this, true);
}

TEST_F(ResourceManagerTest, UnreadableBundlesDropTheirRequestsWithTheFileNamed)
{
    // One file exists but is no bundle; the other name is neither on disk nor in the manifest.
    // Both must end the same way.
    engine::testing::WriteBytes(app.Streaming("bad.quenta3d"), Bytes("not a zip"));
    Start({{"bad.quenta3d", {}}});
    for (const char* name : {"bad.quenta3d", "absent.quenta3d"})
    {
        SCOPED_TRACE(name);
        rm->LoadPrefab(name, "X", Record(name));
        app.Step(3);
        EXPECT_TRUE(
            app.world.log().Contains(engine::LogLevel::Error, std::string("OnLoadAsset--->>>") + name));
        EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, app.Streaming(name)));
        EXPECT_FALSE(rm->IsLoading(name));
        // The name is free again: a later request starts a new read instead of waiting forever.
        rm->LoadPrefab(name, "X", Record(name));
        app.Step(3);
    }
    // A dropped request gets no callback at all, not one with empty entries.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ResourceManagerTest, BundlesInThePatchFolderComeFirst)
{
    app.AddBundle("ui.quenta3d", {"Packaged"});
    engine::AssetBundleBuilder patched("ui.quenta3d");
    patched.AddFile("Patched.prefab.json", Bytes(TemplateJson("Patched")));
    WriteBytes(app.dir / "data/game/ui.quenta3d", patched.Build());
    Start({{"ui.quenta3d", {}}});
    rm->LoadPrefab("ui.quenta3d", std::vector<std::string>{"Packaged", "Patched"}, Record("r"));
    app.Step(10);
    // The patched bundle replaces the packaged one as a whole and is not merged with it, so
    // "Packaged" comes back as "-".
    EXPECT_EQ(calls, std::vector<std::string>{"r:-,Patched,"});
}

TEST_F(ResourceManagerTest, AMissingManifestLeavesInitializeUnanswered)
{
    // Start cannot be used here, because it writes a manifest and asserts that the callback ran.
    rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
    bool ready = false;
    rm->Initialize("PublishAssets", [&] { ready = true; });
    app.Step(3);
    EXPECT_FALSE(ready);
    EXPECT_EQ(rm->Manifest(), nullptr);
    EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "OnLoadAsset--->>>PublishAssets"));
}

TEST_F(ResourceManagerTest, ResourceLoadReadsTheBuiltInResources)
{
    engine::AssetBundleBuilder b("builtin");
    b.AddFile("PanelLoading.prefab.json", Bytes(TemplateJson("PanelLoading")));
    WriteBytes(app.dir / "app/Resources/builtin.quenta3d", b.Build());
    // Resetting after the file is written and again at the end keeps built-in resources from
    // carrying over between tests.
    engine::BuiltinResources::Reset();
    rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
    // Works without Initialize: the built-in resources need no manifest.
    EXPECT_NE(dynamic_cast<engine::Template*>(rm->ResourceLoad("PanelLoading")), nullptr);
    EXPECT_EQ(rm->ResourceLoad("Missing"), nullptr);
    engine::BuiltinResources::Reset();
}

} // namespace
} // namespace Tessary
