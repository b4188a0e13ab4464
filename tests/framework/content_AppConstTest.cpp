/*
 * Checks how the framework's settings and folder paths follow from the platform, the application
 * folder and the data folder. Each test configures a platform through the fixture, which then
 * rebuilds the AppConst record, and compares the resulting strings. Some paths are worked out on
 * each call while others are fixed when the record is built, and several tests turn on that
 * difference. Settings given by the player are kept apart from the record, so they outlast a
 * rebuild. The last test reads and writes the same record from Lua.
 */
#include "engine/content/ContentTestSupport.h"
#include "engine/platform/Platform.h"
#include "framework/AppConst.h"
#include "framework/UtilPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Tessary
{
namespace
{

struct AppConstFixture : ::testing::Test
{
    // Configure has to come before Reset, because the record is formed from the folders known at
    // that moment. A refused configuration leaves this helper early, without the Reset.
    void Use(const char* platform, const std::string& app = "/apps/pkg",
             const std::string& data = "/home/u/data")
    {
        std::string error;
        ASSERT_TRUE(engine::Platform::Configure({app, data, platform}, error)) << error;
        AppConst::Reset();
    }
    void TearDown() override
    {
        // Reset alone keeps the player's settings, so without this call they would carry over into
        // the next test.
        AppConst::ClearSettings();
        engine::Platform::Reset();
    }
};

TEST_F(AppConstFixture, PathRulesOfEveryPlatform)
{
    struct Case
    {
        const char* platform;
        // utilContentSync is the answer to AppContentPath(false): a bare path on desktop and
        // editor, but the same address as appContent on android and ios.
        std::string dataPath, appContent, utilContentSync, relative;
    };
    // The editor's relative path starts from the working directory, so the expected value must be
    // computed at run time.
    const std::string cwd = std::filesystem::current_path().generic_string();
    const Case cases[] = {
        {"android", "/home/u/data/game/", "jar:file:///apps/pkg!/assets/", "jar:file:///apps/pkg!/assets/",
         "file:////home/u/data/game/"},
        {"ios", "/home/u/data/game/", "file:///apps/pkg/Raw/", "file:///apps/pkg/Raw/",
         "file:////home/u/data/game/"},
        // The desktop's "c:/" is the folder given as the data folder.
        {"desktop", "/home/u/data/game/", "file:///apps/pkg/StreamingAssets/", "/apps/pkg/StreamingAssets/",
         "file:///apps/pkg/PublishAssets"},
        // The editor's data folder sits beside the application data folder.
        {"editor", "/apps/game/", "file:///apps/pkg/StreamingAssets/", "/apps/pkg/StreamingAssets/",
         "file://" + cwd + "/Assets/PublishAssets/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.platform);
        Use(c.platform);
        EXPECT_EQ(AppConst::DataPath(), c.dataPath);
        EXPECT_EQ(UtilPaths::DataPath(), c.dataPath);
        EXPECT_EQ(AppConst::PatchDataPath(), c.dataPath);
        EXPECT_EQ(AppConst::AppContentPath(), c.appContent);
        EXPECT_EQ(UtilPaths::AppContentPath(false), c.utilContentSync);
        EXPECT_EQ(UtilPaths::AppContentPath(true), c.appContent);
        EXPECT_EQ(UtilPaths::GetRelativePath(), c.relative);
    }
}

TEST_F(AppConstFixture, RecordIsFormedInOrderFromTheFolders)
{
    Use("android");
    const AppConst::Values& v = AppConst::Get();
    EXPECT_EQ(v.m_SimulateAssetBundleInEditor, -1);
    EXPECT_EQ(v.LuaTempDir, "LuaTemp/");
    EXPECT_EQ(v.FrameworkRoot, "/apps/pkg/Tessary");
    EXPECT_EQ(v.AppRoot, "/apps/pkg/Game");
    EXPECT_EQ(v.StreamingAssetsPath, "/apps/pkg/StreamingAssets/");
    EXPECT_EQ(v.PublishAssetsPath, "/apps/pkg/PublishAssets");
    EXPECT_EQ(v.EditorBuilds, "Builds/");
    EXPECT_EQ(v.EditorBuildResourcePath, "/apps/pkg/Game/Res/Builds/");
    EXPECT_EQ(v.ReleasePathRoot, "/home/u/data/game/");
    EXPECT_EQ(v.PublishPathRoot, "/apps/pkg/PublishAssets/");
    EXPECT_EQ(v.PublishResourcePath, "jar:file:///apps/pkg!/assets/Builds/");
    EXPECT_EQ(v.ReleaseResourcePath, "/home/u/data/game/Builds/");
    EXPECT_EQ(v.PatchRecordFile, "/home/u/data/game/patch_info.r");
    EXPECT_EQ(v.PatchTempPath, "/home/u/data/game/_patchs/");
    EXPECT_FALSE(v.UpdateMode);
    EXPECT_TRUE(v.LuaBundleMode);
    EXPECT_EQ(v.WebUrl, "http://127.0.0.1:6688/");
    EXPECT_FALSE(AppConst::SimulateAssetBundleInEditor());
    // On android the switch has no effect: the getter answers false even after it is set to true.
    AppConst::SetSimulateAssetBundleInEditor(true);
    EXPECT_FALSE(AppConst::SimulateAssetBundleInEditor());
}

TEST_F(AppConstFixture, PatchRootMovesThePatchFolderOnly)
{
    Use("android");
    // The value is appended as it stands, so it brings its own closing slash: "/home/u/data/game/"
    // + "3/".
    AppConst::Get().patchRoot = "3/";
    AppConst::Get().ReleasePathRoot = AppConst::PatchDataPath();
    EXPECT_EQ(AppConst::PatchDataPath(), "/home/u/data/game/3/");
    EXPECT_EQ(AppConst::DataPath(), "/home/u/data/game/");
    // This field and the next were formed when the record was built, so they keep the old folder
    // even though ReleasePathRoot has just changed.
    EXPECT_EQ(AppConst::Get().PatchRecordFile, "/home/u/data/game/patch_info.r");
    EXPECT_EQ(AppConst::Get().ReleaseResourcePath, "/home/u/data/game/Builds/");
}

TEST_F(AppConstFixture, ContentIsTakenFromThePatchFolderFirst)
{
    engine::testing::TempFolder dir;
    Use("desktop", dir / "app", dir.path());
    // Only this file exists in the patch folder, so the first address below points there and the
    // second falls back to StreamingAssets, without a check that the file exists.
    engine::testing::WriteBytes(dir / "game/2/ui.quenta3d", engine::testing::Bytes("patched"));
    AppConst::Get().patchRoot = "2/";
    EXPECT_EQ(AppConst::ContentUrl("ui.quenta3d"), "file:///" + dir.path() + "/game/2/ui.quenta3d");
    EXPECT_EQ(AppConst::ContentUrl("other.quenta3d"),
              "file://" + dir.path() + "/app/StreamingAssets/other.quenta3d");
}

TEST_F(AppConstFixture, SettingsFromThePlayerSurviveAReset)
{
    std::string error;
    // Applied before Use on purpose: the Reset inside it builds a new record, and the values must
    // be put into that one too.
    EXPECT_TRUE(AppConst::ApplySetting("UpdateMode=true", error));
    EXPECT_TRUE(AppConst::ApplySetting("WebUrl", "https://cdn.example.test/game/", error));
    Use("desktop");
    EXPECT_TRUE(AppConst::Get().UpdateMode);
    EXPECT_EQ(AppConst::Get().WebUrl, "https://cdn.example.test/game/");
    // With a record already in place, a setting shows at once, with no Reset in between.
    EXPECT_TRUE(AppConst::ApplySetting("LuaBundleMode", "0", error));
    EXPECT_FALSE(AppConst::Get().LuaBundleMode);

    // In turn: a word that is not accepted as a boolean, a scheme other than http or https, an
    // address without a closing slash, and a name that cannot be set this way.
    const char* bad[][2] = {
        {"UpdateMode", "yes"}, {"WebUrl", "ftp://x/"}, {"WebUrl", "http://x"}, {"AppName", "Other"}};
    for (auto& [name, value] : bad)
    {
        // Clearing each round makes sure the name found in the message comes from this refusal and
        // not from an earlier one.
        error.clear();
        EXPECT_FALSE(AppConst::ApplySetting(name, value, error)) << name << "=" << value;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_FALSE(AppConst::ApplySetting("novalue", error));
    // The refused "yes" must leave the earlier value true in place.
    EXPECT_TRUE(AppConst::Get().UpdateMode);
}

} // namespace
} // namespace Tessary

#include "support/LuaFixture.h"

namespace Tessary
{
namespace
{

TEST_F(AppConstFixture, ScriptsReadEverythingAndWriteOnlyTheirFields)
{
    Use("android");
    tessary::test::LuaFixture lua;
    EXPECT_EQ(lua.String("AppConst.FinalSingleFileInfoMD5"), "fileInfoMD5.korvaneinfo");
    EXPECT_EQ(lua.Number("AppConst.GameFrameRate"), 30);
    // Scripts read DataPath as a field but call AppContentPath as a function.
    EXPECT_EQ(lua.String("AppConst.DataPath"), "/home/u/data/game/");
    EXPECT_EQ(lua.String("AppConst.AppContentPath()"), "jar:file:///apps/pkg!/assets/");
    // These writes reach the C++ record itself. PatchDataPath is worked out on reading, so both
    // sides see "7/" at once.
    ASSERT_TRUE(lua.Run("AppConst.patchRoot = '7/'; AppConst.SocketPort = 9000; AppConst.UserId = 'u1'"));
    EXPECT_EQ(AppConst::PatchDataPath(), "/home/u/data/game/7/");
    EXPECT_EQ(lua.String("AppConst.PatchDataPath"), "/home/u/data/game/7/");
    EXPECT_EQ(AppConst::Get().SocketPort, 9000);
    EXPECT_EQ(AppConst::Get().UserId, "u1");
    // Writing a field closed to scripts raises a Lua error; the check on AppRoot below shows that
    // the old value stays.
    EXPECT_NE(lua.Error("AppConst.AppRoot = 'x'"), "");
    EXPECT_NE(lua.Error("AppConst.UpdateMode = true"), "");
    EXPECT_EQ(AppConst::Get().AppRoot, "/apps/pkg/Game");
    EXPECT_FALSE(lua.Bool("AppConst.SimulateAssetBundleInEditor"));
}

} // namespace
} // namespace Tessary
