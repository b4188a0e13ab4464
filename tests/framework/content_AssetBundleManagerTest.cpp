/*
 * Checks how AssetBundleManager loads the manifest, counts references and refuses bundle names
 * that lead out of the content folders. The fixture points the platform at a temporary folder and
 * creates the manager inside a test world. A request answers an operation at once, and stepping
 * the world then brings it to its end, whether the load succeeds or not. Loaded bundles are listed
 * for the whole process, so the teardown empties that list for the next test.
 */
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ScriptComponent.h"
#include "framework/AppConst.h"
#include "framework/AssetBundleManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{
using namespace engine::testing;

struct AssetBundleManagerTest : ::testing::Test
{
    // Declared before the world so that it is destroyed after it: the files stay in place while
    // the world and its manager are taken down.
    TempFolder dir;
    TestWorld w;
    AssetBundleManager* manager = nullptr;

    void SetUp() override
    {
        std::string error;
        // The folders must be set before AppConst is rebuilt, since its paths are formed from
        // them.
        engine::Platform::Configure({dir / "app", dir / "data", "desktop"}, error);
        AppConst::Reset();
        manager = w.Create("GameManager")->AddComponent<AssetBundleManager>();
    }
    void TearDown() override
    {
        for (engine::AssetBundle* b : engine::AssetBundle::AllLoaded())
            b->Unload(true);
        AppConst::Reset();
        engine::Platform::Reset();
    }
    // Builds a manifest listing one bundle with no dependencies. The file carries the same name
    // that the tests pass to Initialize, which is how the manager finds it.
    void WriteManifest(const std::string& folder)
    {
        engine::AssetBundleBuilder b("PublishAssets");
        b.AddAsset("AssetBundleManifest", "AssetBundleManifest", "m.manifest.json",
                   Bytes(engine::AssetBundleManifest::FromDirect({{"ui.quenta3d", {}}})->ToJson()));
        WriteBytes(folder + "/PublishAssets", b.Build());
    }
};

// Waits on an operation the way the game manager does.
class Waiter : public engine::ScriptComponent
{
public:
    bool finished = false;
    // The pointer is taken by value, so the suspended coroutine holds its own share and the
    // operation cannot vanish while it waits.
    engine::Task Wait(std::shared_ptr<engine::AssetBundleLoadAssetOperation> op)
    {
        co_await op;
        finished = true;
    }
};

TEST_F(AssetBundleManagerTest, InitializeAnswersAnOperationThatEndsWithTheManifest)
{
    // Nothing is written to the patch folder here, so the manifest has to come from the
    // application's content.
    WriteManifest(dir / "app/StreamingAssets");
    auto op = manager->Initialize("PublishAssets");
    ASSERT_NE(op, nullptr);
    auto* waiter = w.Create("W")->AddComponent<Waiter>();
    waiter->StartTask(waiter->Wait(op));
    w.Step(2);
    // Shows that the awaiting task was really resumed, which IsDone alone would not prove.
    EXPECT_TRUE(waiter->finished);
    EXPECT_TRUE(op->IsDone());
    ASSERT_NE(manager->AssetBundleManifestObject(), nullptr);
    EXPECT_EQ(op->GetAsset<engine::AssetBundleManifest>(), manager->AssetBundleManifestObject());
    EXPECT_EQ(manager->AssetBundleManifestObject()->GetAllAssetBundles(),
              std::vector<std::string>{"ui.quenta3d"});
}

TEST_F(AssetBundleManagerTest, AMissingManifestEndsTheOperationSoTheStartupGoesOn)
{
    // No manifest was written. The operation must still end, or a task awaiting it would stay
    // suspended; the failure shows as a null manifest and an error line.
    auto op = manager->Initialize("PublishAssets");
    w.Step(2);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(manager->AssetBundleManifestObject(), nullptr);
    EXPECT_TRUE(w.log().Contains(engine::LogLevel::Error, "PublishAssets"));
}

TEST_F(AssetBundleManagerTest, UnloadReleasesOneReferenceAtATime)
{
    WriteManifest(dir / "data/game"); // the patch data folder comes first
    manager->Initialize("PublishAssets");
    w.Step(1);
    manager->Initialize("PublishAssets"); // a reboot asks again
    w.Step(1);
    // Two requests give a count of 2 over a single loaded bundle. The first Unload brings it to 1
    // and keeps the manifest; the second reaches 0 and drops both.
    EXPECT_EQ(manager->ReferenceCount("PublishAssets"), 2);
    EXPECT_EQ(engine::AssetBundle::AllLoaded().size(), 1u) << "read once";
    manager->Unload("PublishAssets");
    EXPECT_NE(manager->AssetBundleManifestObject(), nullptr);
    manager->Unload("PublishAssets");
    EXPECT_EQ(manager->AssetBundleManifestObject(), nullptr);
    EXPECT_TRUE(engine::AssetBundle::AllLoaded().empty());
    manager->Unload("PublishAssets"); // nothing left: no effect
}

TEST_F(AssetBundleManagerTest, BundleNamesThatLeaveTheContentFolderAreNeverRead)
{
    // A bundle planted outside both content folders, under a name a manifest could list.
    WriteBytes(dir / "secret.quenta3d", engine::AssetBundleBuilder("secret").Build());
    // Both content folders, data/game and app/StreamingAssets, lie two levels down, so
    // "../../secret.quenta3d" leads exactly to the planted file. The others climb one level, start
    // at the root, or climb after an ordinary folder name.
    for (const std::string name :
         {"../secret.quenta3d", "../../secret.quenta3d", "/etc/passwd", "a/../../secret.quenta3d"})
    {
        auto op = manager->LoadAssetAsync(name, "x", nullptr);
        w.Step(2);
        EXPECT_TRUE(op->IsDone()) << name;
        EXPECT_TRUE(w.log().Contains(engine::LogLevel::Error, "not a plain path inside the content folder"))
            << name;
    }
    // The planted file is a well-formed bundle, so had it been read and loaded, it would be listed
    // here.
    EXPECT_TRUE(engine::AssetBundle::AllLoaded().empty());
}

} // namespace
} // namespace Tessary
