/*
 * Checks how Platform turns its options into folder paths and how it treats an unknown platform
 * name. The configuration is static and shared by the whole process, so a test calls Configure,
 * reads the accessors and ends with Reset to leave nothing behind for the next.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

struct PlatformCase
{
    const char* platform;
    const char* applicationData;
    const char* streaming;
    bool mobile;
};

TEST(Platform, DefaultFoldersFollowThePlatform)
{
    // Streaming assets depend on the platform: a jar URL into the package on Android, Raw on iOS,
    // StreamingAssets elsewhere.
    const PlatformCase cases[] = {
        {"android", "/apps/game.apk", "jar:file:///apps/game.apk!/assets", true},
        {"ios", "/apps/game.apk", "/apps/game.apk/Raw", true},
        {"desktop", "/apps/game.apk", "/apps/game.apk/StreamingAssets", false},
        {"editor", "/apps/game.apk", "/apps/game.apk/StreamingAssets", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.platform);
        std::string error;
        // The app folder is passed with a trailing slash and expected back without it.
        ASSERT_TRUE(Platform::Configure({"/apps/game.apk/", "/home/u/data", c.platform}, error)) << error;
        EXPECT_STREQ(Platform::PlatformName(), c.platform);
        EXPECT_EQ(Platform::applicationDataPath(), c.applicationData);
        EXPECT_EQ(Platform::persistentDataPath(), "/home/u/data");
        EXPECT_EQ(Platform::streamingAssetsPath(), c.streaming);
        // With no desktopRoot given it falls back to the data folder, and it ends in a slash,
        // unlike the other paths.
        EXPECT_EQ(Platform::desktopRoot(), "/home/u/data/");
        EXPECT_EQ(Platform::IsMobile(), c.mobile);
    }
    Platform::Reset();
}

TEST(Platform, EveryFolderCanBeSetAndBackslashesBecomeSlashes)
{
    PlatformOptions o;
    o.appFolder = "/app";
    o.dataFolder = "/data";
    o.platform = "desktop";
    // Backslashes are turned round and the trailing one is dropped, giving C:/games/app.
    o.applicationData = "C:\\games\\app\\";
    o.persistentData = "/persist/";
    o.streamingAssets = "/stream";
    o.desktopRoot = "/root/c";
    std::string error;
    ASSERT_TRUE(Platform::Configure(o, error));
    EXPECT_EQ(Platform::applicationDataPath(), "C:/games/app");
    EXPECT_EQ(Platform::persistentDataPath(), "/persist");
    EXPECT_EQ(Platform::streamingAssetsPath(), "/stream");
    EXPECT_EQ(Platform::desktopRoot(), "/root/c/");
    Platform::Reset();
}

TEST(Platform, UnknownPlatformIsRefusedAndChangesNothing)
{
    std::string error;
    // A valid setup comes first, and the refused call uses other folders, so a partial update
    // would show.
    ASSERT_TRUE(Platform::Configure({"/a", "/d", "ios"}, error));
    EXPECT_FALSE(Platform::Configure({"/b", "/e", "windows"}, error));
    EXPECT_NE(error.find("windows"), std::string::npos);
    EXPECT_EQ(Platform::platform(), PlatformKind::IOS);
    EXPECT_EQ(Platform::applicationDataPath(), "/a");
    Platform::Reset();
}

} // namespace
} // namespace engine
