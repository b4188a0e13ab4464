/*
 * Exercises the general file helpers against real temporary folders: listing, path splitting,
 * reading, writing, copying, base64, the clock, content lookup and platform questions. Expected
 * values are mostly worked out independently, from the file system's own listing order or from
 * calendar arithmetic, and then compared. Tests that depend on the platform go through a fixture
 * that configures the engine first and resets it afterwards, because that configuration is shared
 * by the whole process. Failures are told apart by how they show: an exception, a logged error, or
 * a quiet empty result.
 */
#include "files/Tools.h"
#include "FilesTestSupport.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "files/FilePlatform.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"
#include "framework/ControllerCommand.h"
#include "support/LuaFixture.h"

#include <chrono>
#include <ctime>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Tessary
{
namespace
{

namespace fs = std::filesystem;

// Names of a folder in the order the file system lists them.
std::vector<std::string> Listing(const std::string& folder)
{
    // Nothing is sorted: the order of readdir is what the tests compare against. The entries "."
    // and ".." are dropped, since walking into them would never end.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* e = ::readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    ::closedir(dir);
    return names;
}

TEST(ToolsFindAllFile, DeepListsSubfoldersFirstInListingOrder)
{
    test::TempFolder dir;
    for (const char* name : {"a.txt", "b.lua", "sub1/c.txt", "sub1/deeper/d.txt", "sub2/e.lua"})
        test::WriteFile(dir / name, name);

    std::vector<std::string> expected;
    // Builds the expected order: each folder first descends into its subfolders, then adds its own
    // files, both in listing order. So sub1/deeper/d.txt comes before sub1/c.txt, and a.txt and
    // b.lua come last. It is a std::function because the lambda has to call itself by name.
    std::function<void(const std::string&)> walk = [&](const std::string& folder)
    {
        for (const std::string& name : Listing(folder))
            if (fs::is_directory(folder + "/" + name))
                walk(folder + "/" + name);
        for (const std::string& name : Listing(folder))
            if (!fs::is_directory(folder + "/" + name))
                expected.push_back(folder + "/" + name);
    };
    walk(dir.path());
    EXPECT_EQ(Tools::FindAllFile(dir.path(), {}, true), expected);

    // The trailing slash must not change the result: the two top-level files are found and their
    // parent still comes back as dir.path().
    const auto shallow = Tools::FindAllFile(dir.path() + "/", {}, false);
    EXPECT_EQ(shallow.size(), 2u);
    for (const std::string& path : shallow)
        EXPECT_EQ(Tools::GetDirectoryName(path), dir.path());

    const auto lua = Tools::FindAllFile(
        dir.path(), [](const std::string& p) { return p.ends_with(".lua"); }, true);
    ASSERT_EQ(lua.size(), 2u);
    // A missing folder gives an empty list and does not raise.
    EXPECT_TRUE(Tools::FindAllFile(dir / "missing", {}, true).empty());
}

// Scripts leave the filter out with nil and still choose the depth after it.
TEST(ToolsFindAllFile, ScriptsPassTheFilterAndTheDepth)
{
    test::TempFolder dir;
    for (const char* name : {"a.txt", "b.lua", "sub/c.lua"})
        test::WriteFile(dir / name, name);
    tessary::test::LuaFixture lua;
    lua.State().SetGlobal("dir", dir.path());
    // The folder holds three files, two of them at the top and two ending in .lua. Leaving out the
    // depth means deep, so the plain call counts 3 and false cuts it to 2; the .lua filter finds
    // b.lua and sub/c.lua when deep, but only b.lua when shallow.
    const std::pair<const char*, double> cases[] = {
        {"#Tools.FindAllFile(dir)", 3},
        {"#Tools.FindAllFile(dir, nil)", 3},
        {"#Tools.FindAllFile(dir, nil, false)", 2},
        {"#Tools.FindAllFile(dir, nil, true)", 3},
        {"#Tools.FindAllFile(dir, function(p) return p:sub(-4) == '.lua' end)", 2},
        {"#Tools.FindAllFile(dir, function(p) return p:sub(-4) == '.lua' end, false)", 1},
        // A filter that raises is logged and keeps nothing; the listing itself goes on.
        {"#Tools.FindAllFile(dir, function(p) error('bad filter') end, true)", 0},
    };
    for (const auto& [expr, count] : cases)
        EXPECT_EQ(lua.Number(expr), count) << expr;
    EXPECT_TRUE(lua.Log().Contains(engine::LogLevel::Error, "bad filter"));
}

TEST(ToolsFindAllFile, BackslashesBecomeSlashes)
{
    test::TempFolder dir;
    // On POSIX systems a backslash is an ordinary character in a file name, so this makes one file
    // directly in dir and no folder "win". That is why the shallow search finds it, and the slash
    // in the result comes from the helper.
    test::WriteFile(dir / "win\\style.txt", "x");
    EXPECT_EQ(Tools::FindAllFile(dir.path(), {}, false),
              std::vector<std::string>{dir.path() + "/win/style.txt"});
}

TEST(ToolsPaths, FileAndFolderParts)
{
    // The name is what follows the last slash, so a path ending in a slash has an empty name. The
    // folder loses its trailing slashes, as in "a//b.txt" giving "a", but "/c.txt" keeps "/" as
    // its folder. The root on its own has neither part.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a/b/c.txt", "c.txt", "a/b"}, {"c.txt", "c.txt", ""}, {"/c.txt", "c.txt", "/"},
        {"/a/b/", "", "/a/b"},         {"/", "", ""},          {"a//b.txt", "b.txt", "a"},
    };
    for (const auto& [path, name, folder] : cases)
    {
        EXPECT_EQ(Tools::GetFileName(path), name) << path;
        EXPECT_EQ(Tools::GetDirectoryName(path), folder) << path;
    }
}

TEST(ToolsFiles, ReadWriteDeleteAndCopy)
{
    test::TempFolder dir;
    EXPECT_EQ(Tools::ReadAllText(dir / "missing.txt"), "");
    // WriteAllText does not create missing folders and raises; WriteAllBytes further down creates
    // them.
    EXPECT_THROW(Tools::WriteAllText(dir / "no/folder.txt", "x"), engine::Error);

    Tools::WriteAllText(dir / "t.txt", "first");
    Tools::WriteAllText(dir / "t.txt", "second \xE4\xB8\xAD");
    EXPECT_EQ(Tools::ReadAllText(dir / "t.txt"), "second \xE4\xB8\xAD");
    // The three leading bytes are the UTF-8 byte order mark. Reading as text drops them, whereas
    // CopyFile below has to carry them over unchanged.
    test::WriteFile(dir / "bom.txt", "\xEF\xBB\xBFtext");
    EXPECT_EQ(Tools::ReadAllText(dir / "bom.txt"), "text");

    // The explicit length 3 keeps the zero byte and what follows it; without it the string would
    // end after "a".
    Tools::WriteAllBytes(dir / "new/deep/b.bin", test::ToBytes(std::string("a\0b", 3)));
    EXPECT_EQ(test::ReadFile(dir / "new/deep/b.bin"), std::string("a\0b", 3));
    EXPECT_EQ(Listing(dir / "new/deep"), std::vector<std::string>{"b.bin"}) << "no temporary file is left";
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "new/deep/b.bin").permissions() & fs::perms::all, fs::perms(0666 & ~mask))
        << "a new file gets the usual permissions";

    EXPECT_TRUE(Tools::ExistsFile(dir / "t.txt"));
    EXPECT_FALSE(Tools::ExistsFile(dir.path()));
    EXPECT_TRUE(Tools::ExistsDirectory(dir.path()));

    Tools::CopyFile(dir / "t.txt", dir / "copy.txt", false);
    // Without the overwrite flag an existing target raises; with it, the next call replaces the
    // content.
    EXPECT_THROW(Tools::CopyFile(dir / "bom.txt", dir / "copy.txt", false), engine::Error);
    Tools::CopyFile(dir / "bom.txt", dir / "copy.txt", true);
    EXPECT_EQ(test::ReadFile(dir / "copy.txt"), "\xEF\xBB\xBFtext");

    Tools::DeleteFile(dir / "copy.txt");
    // Deleting a file that is already gone is accepted quietly, unlike DeleteDirectory, which
    // raises for a missing folder at the end of this test.
    Tools::DeleteFile(dir / "copy.txt");
    EXPECT_FALSE(Tools::ExistsFile(dir / "copy.txt"));

    Tools::CreateDirectory(dir / "x/y/z");
    EXPECT_TRUE(Tools::ExistsDirectory(dir / "x/y/z"));
    // The folder still holds y/z, so the delete has to be recursive.
    Tools::DeleteDirectory(dir / "x");
    EXPECT_FALSE(Tools::ExistsDirectory(dir / "x"));
    EXPECT_THROW(Tools::DeleteDirectory(dir / "x"), engine::Error);
}

TEST(ToolsCopyDirectory, CopiesTheTreeWithoutTrailingSeparator)
{
    test::TempFolder dir;
    test::WriteFile(dir / "src/a.txt", "A");
    test::WriteFile(dir / "src/sub/b.txt", "B");
    test::WriteFile(dir / "dst/a.txt", "old");

    // The target already exists with an older a.txt, so the copy has to merge into it and
    // overwrite. The last argument decides whether the source files are removed: false keeps them
    // here, true removes them in the second call.
    Tools::CopyDirectory(dir / "src", dir / "dst", false);
    EXPECT_EQ(test::ReadFile(dir / "dst/a.txt"), "A");
    EXPECT_EQ(test::ReadFile(dir / "dst/sub/b.txt"), "B");
    EXPECT_TRUE(fs::exists(dir / "src/sub/b.txt"));

    Tools::CopyDirectory(dir / "src", dir / "moved/", true);
    EXPECT_EQ(test::ReadFile(dir / "moved/sub/b.txt"), "B");
    EXPECT_FALSE(fs::exists(dir / "src/a.txt"));
    EXPECT_FALSE(fs::exists(dir / "src/sub/b.txt"));
}

TEST(ToolsCopyDirectory, ErrorIsLoggedAndStopsTheCopy)
{
    test::TempFolder dir;
    engine::ScopedLogCapture cap;
    // A missing source does not raise: the call returns normally after logging exactly one error.
    Tools::CopyDirectory(dir / "missing", dir / "dst", false);
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);

    // A folder where a file must go stops the copy; what was copied before it stays, nothing after it.
    for (const char* name : {"one.txt", "bad.txt", "two.txt", "three.txt"})
        test::WriteFile(dir / ("src/" + std::string(name)), name);
    // A folder named bad.txt in the target makes copying the file of that name fail.
    fs::create_directories(dir / "dst/bad.txt");
    cap->Clear();
    Tools::CopyDirectory(dir / "src", dir / "dst", false);
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
    bool beforeBad = true;
    // How much gets copied depends on the file system's order, so the test walks the same listing
    // and flips its expectation at bad.txt. If the listing is one, bad, two, three, then one.txt
    // must exist in dst and the other two must not.
    for (const std::string& name : Listing(dir / "src"))
    {
        if (name == "bad.txt")
            beforeBad = false;
        else
            EXPECT_EQ(fs::exists(dir / ("dst/" + name)), beforeBad) << name;
    }
}

TEST(ToolsText, Base64RoundTripAndKnownValues)
{
    // The cases cover each padding length. For "f" (01100110) the bits split into 011001 and
    // 100000, that is 25 and 32, which are "Z" and "g", and two "=" fill the group of four.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xE4\xB8\xAD\xE6\x96\x87", "5Lit5paH"},
    };
    for (const auto& [plain, coded] : cases)
    {
        EXPECT_EQ(Tools::Encode(plain), coded);
        EXPECT_EQ(Tools::Decode(coded), plain);
    }
    // Line breaks inside the coded text are skipped.
    EXPECT_EQ(Tools::Decode("Zm9v\r\nYmFy"), "foobar");
    // In order: a group cut short, a character outside the alphabet, a single symbol whose 6 bits
    // cannot make a byte, and data after the padding.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zg==Zg=="})
        EXPECT_THROW(Tools::Decode(bad), engine::Error) << bad;
}

TEST(ToolsText, NowTicksAreLocalTimeSinceYearOne)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Days from 0001-01-01 to the local date, by the proleptic Gregorian calendar.
    auto days = [](int y, int m, int d)
    {
        // January and February count as the end of the previous year, so the leap day falls last
        // and does not shift the other months.
        y -= m <= 2;
        const int era = y / 400;
        const int yoe = y - era * 400;
        // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31.
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // A 400-year era has 146097 days. Taking off 306 puts day 0 at 0001-01-01: there y becomes
        // 0 and doy is 306, so the result is 0.
        return static_cast<std::int64_t>(era) * 146097 + doe - 306;
    };
    // Seconds are turned into ticks of 100 ns, 10000000 to the second. days returns 64 bits, which
    // keeps the products from overflowing an int.
    const std::int64_t expected = (days(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
                                   local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) *
                                  10000000LL;
    const std::int64_t ticks = Tools::getNowTicks();
    // Two seconds are allowed because the clock moves on between the two readings. Values this
    // large are rounded as doubles, but by far less than that.
    EXPECT_NEAR(static_cast<double>(ticks), static_cast<double>(expected), 2.0 * 10000000);
}

// Each test configures the engine's platform; it goes back to an unconfigured desktop afterwards.
class ToolsPlatformTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine::Platform::Reset();
        AppConst::Reset();
    }
    static void Configure(const std::string& platform, const std::string& appFolder)
    {
        engine::PlatformOptions options;
        options.platform = platform;
        options.appFolder = appFolder;
        options.dataFolder = appFolder + "-data";
        std::string error;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper;
        // the calling test goes on.
        ASSERT_TRUE(engine::Platform::Configure(options, error)) << error;
        AppConst::Reset();
    }
};

TEST_F(ToolsPlatformTest, ReadContentFileTextFromTheStreamingFolder)
{
    test::TempFolder dir;
    Configure("desktop", dir.path());
    test::WriteFile(dir / "StreamingAssets/patch_info.json", "{\"a\":1}");
    EXPECT_EQ(AppConst::AppContentPath(), "file://" + dir.path() + "/StreamingAssets/");
    EXPECT_EQ(Tools::ReadContentFileText("patch_info.json"), "{\"a\":1}");

    engine::ScopedLogCapture cap;
    // A missing content file is an ordinary case: the text is empty and no error is logged.
    EXPECT_EQ(Tools::ReadContentFileText("missing.json"), "");
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 0u);
}

TEST_F(ToolsPlatformTest, AndroidReadsContentAndDataOutOfThePackage)
{
    test::TempFolder dir;
    if (!test::HasTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip is not installed";
    test::WriteFile(dir / "pkg/assets/patch_info.json", "packaged");
    test::WriteFile(dir / "pkg/Data/config.txt", "config text");
    // zip runs inside pkg so that entry names start at "assets/" and "Data/", without the folder's
    // own name.
    ASSERT_EQ(test::Run("cd " + dir / "pkg" + " && zip -r -q ../app.apk ."), 0);
    Configure("android", dir / "app.apk");

    EXPECT_EQ(AppConst::AppContentPath(), "jar:file://" + dir / "app.apk" + "!/assets/");
    EXPECT_EQ(Tools::ReadContentFileText("patch_info.json"), "packaged");
    engine::ScopedLogCapture cap;
    EXPECT_EQ(Tools::ReadContentFileText("missing.json"), "");
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 0u);

    // The release copy wins; without it the entry of the package is read.
    EXPECT_EQ(Tools::ReadAllTextBySearch(dir / "release/config.txt", "", "Data/config.txt"), "config text");
    test::WriteFile(dir / "release/config.txt", "released");
    EXPECT_EQ(Tools::ReadAllTextBySearch(dir / "release/config.txt", "", "Data/config.txt"), "released");
    // The byte form tells "not found" apart with an empty optional; the text form below turns the
    // same case into empty text.
    EXPECT_FALSE(Tools::ReadByteFromFileImm(dir / "nothing", "", "Data/none.txt").has_value());
    EXPECT_EQ(Tools::ReadAllTextBySearch(dir / "nothing", "", "Data/none.txt"), "");

    // A package that is not an archive is a failure of the read: logged, and the empty text.
    test::WriteFile(dir / "broken.apk", "not an archive");
    Configure("android", dir / "broken.apk");
    EXPECT_EQ(Tools::ReadContentFileText("patch_info.json"), "");
    // cap has been recording since before the missing lookups, so a count of one also shows that
    // none of those logged an error.
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
}

TEST_F(ToolsPlatformTest, MessagesAndPlatformQuestions)
{
    // A local struct cannot use the function's automatic variables, so the record is static, and
    // it is cleared below in case the test runs more than once in a process.
    static std::vector<std::pair<std::string, std::string>> sent;
    struct Record : ControllerCommand
    {
        void Execute(const Message& message) override
        {
            // BodyAs may give a null pointer, which is recorded as a marker text so that the
            // comparison fails readably.
            const std::string* body = message.BodyAs<std::string>();
            sent.emplace_back(message.GetName(), body ? *body : "<no text body>");
        }
    };
    sent.clear();
    AppFacade::Instance().RegisterCommand<Record>("FilesTestCommand");
    Tools::SendMessageCommand("FilesTestCommand", "body");
    AppFacade::Instance().RemoveCommand("FilesTestCommand");
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"FilesTestCommand", "body"}}));

    // At most one question is answered with yes for a kind, and desktop answers no to all three.
    // The folders passed to Configure do not exist; the answers depend on the kind alone.
    const std::tuple<const char*, bool, bool, bool> kinds[] = {
        {"android", false, true, false},
        {"ios", true, false, false},
        {"desktop", false, false, false},
        {"editor", false, false, true},
    };
    for (const auto& [kind, apple, android, editor] : kinds)
    {
        Configure(kind, "/nonexistent/app");
        EXPECT_EQ(Tools::isApplePlatform(), apple) << kind;
        EXPECT_EQ(Tools::isAndroidPlatform(), android) << kind;
        EXPECT_EQ(Tools::isEditorPlatform(), editor) << kind;
    }
}

TEST(ToolsAssets, StringFromTextAssetsOnly)
{
    engine::TextAsset text("notes", test::ToBytes("line \xE4\xB8\xAD"));
    EXPECT_EQ(Tools::getStringFromAsset(&text), "line \xE4\xB8\xAD");
    // Any object that is not a text asset gives an empty optional, as does null, so scripts can
    // tell this from an empty text.
    engine::Object other("other");
    EXPECT_FALSE(Tools::getStringFromAsset(&other).has_value());
    EXPECT_FALSE(Tools::getStringFromAsset(nullptr).has_value());
}

} // namespace
} // namespace Tessary
