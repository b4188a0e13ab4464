/*
 * Runs the first-start extraction from the packaged archive into the data folder and checks what
 * is left behind. Each test lays out a StartupApp's folders, and Start then adds a GameManager and
 * steps the world. The outcome is read from the files, the log, the recorded messages and
 * FailureText. Unpacking depends on comparing the packaged stamp with the saved one, and the stamp
 * is saved only after a complete extraction, so a failed one is tried again on the next start.
 */
#include "StartupTestSupport.h"
#include "startup/GameManager.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Tessary::testing
{

namespace
{

std::vector<std::pair<std::string, std::string>> Entries(int n)
{
    std::vector<std::pair<std::string, std::string>> e;
    for (int i = 0; i < n; ++i)
        e.push_back({"f" + std::to_string(i) + ".txt", "content " + std::to_string(i)});
    return e;
}

GameManager* Start(StartupApp& app, int frames = 10)
{
    // The tests look at the result as soon as this returns, so the given number of frames must be
    // enough for the extraction to finish or fail.
    app.Host();
    auto* gm = AppFacade::Instance().AddManager<GameManager>("GameManager");
    app.world.Step(frames);
    return gm;
}

} // namespace

TEST(Extraction, ProgressIsReportedAfterEveryTwelfthEntry)
{
    struct Case
    {
        int entries;
        std::vector<std::string> notices;
    };
    // A notice follows each full dozen and shows the share done: of 25 entries, 12 make 48% and 24
    // make 96%, and the last one adds no notice. That is why 11 entries report nothing and 12
    // report 100% at once.
    const Case cases[] = {
        {0, {}},
        {11, {}},
        {12, {"正在解压:(100%)"}},
        {25, {"正在解压:(48%)", "正在解压:(96%)"}},
    };
    for (const Case& c : cases)
    {
        StartupApp app;
        app.Package(Entries(c.entries), "stamp-1");
        GameManager* gm = Start(app);
        std::vector<std::string> notices;
        for (const Recorded& r : app.Named("LoadingProgress"))
            notices.push_back(r.text);
        EXPECT_EQ(notices, c.notices) << c.entries << " entries";
        ASSERT_EQ(app.messages.front().name, "LoadingStart");
        EXPECT_EQ(app.messages.front().text, "正在准备游戏");
        // The stamp is saved even when the archive holds no entries.
        EXPECT_EQ(ReadText(app.Data("fileInfoMD5.korvaneinfo")), "stamp-1");
        for (int i = 0; i < c.entries; ++i)
            EXPECT_EQ(ReadText(app.Data("f" + std::to_string(i) + ".txt")), "content " + std::to_string(i));
        EXPECT_EQ(gm->FailureText(), "");
        EXPECT_FALSE(AnyTempLeft(app.Data()));
        EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Info, "------> extract start <------"));
    }
}

TEST(Extraction, NestedFoldersAreCreatedAndOtherFilesKept)
{
    StartupApp app;
    // The archive does not list this file, so unpacking must neither change nor delete it.
    WriteBytes(app.Data("keep.txt"), Bytes("mine"));
    WriteBytes(app.Data("a/b/c.txt"), Bytes("old"));
    app.Package({{"a/b/c.txt", "new"}, {"lua.quenta3d", "bundle"}}, "s");
    Start(app);
    EXPECT_EQ(ReadText(app.Data("a/b/c.txt")), "new");
    EXPECT_EQ(ReadText(app.Data("lua.quenta3d")), "bundle");
    EXPECT_EQ(ReadText(app.Data("keep.txt")), "mine");
}

TEST(Extraction, EqualStampsSkipAndADifferentStampExtractsAgain)
{
    StartupApp app;
    app.Package({{"a.txt", "one"}}, "v1");
    WriteBytes(app.Data("fileInfoMD5.korvaneinfo"), Bytes("v1"));
    // This text differs from the packaged one and shows whether the archive was unpacked: "local"
    // survives equal stamps and is overwritten when they differ.
    WriteBytes(app.Data("a.txt"), Bytes("local"));
    Start(app);
    EXPECT_EQ(ReadText(app.Data("a.txt")), "local");

    StartupApp again;
    again.Package({{"a.txt", "one"}}, "v2");
    WriteBytes(again.Data("fileInfoMD5.korvaneinfo"), Bytes("V2")); // case matters
    WriteBytes(again.Data("a.txt"), Bytes("local"));
    Start(again);
    EXPECT_EQ(ReadText(again.Data("a.txt")), "one");
    EXPECT_EQ(ReadText(again.Data("fileInfoMD5.korvaneinfo")), "v2");
}

TEST(Extraction, ABrokenArchiveStopsWithoutSavingTheStampOrWritingOutside)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> archive;
        const char* log;
    };
    auto truncated = Korvane({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    // This cuts into the data of b.txt and leaves a.txt whole, so the failure comes after an entry
    // that could be written.
    truncated.resize(truncated.size() - 2);
    const Case cases[] = {
        {"truncated", truncated, "truncated"},
        {"climbs out", Korvane({{"a.txt", "alpha"}, {"../escape.txt", "x"}}), "leaves the data folder"},
        {"absolute", Korvane({{"/tmp/tessary-escape.txt", "x"}}), "leaves the data folder"},
    };
    for (const Case& c : cases)
    {
        StartupApp app;
        // The bytes are written directly because these archives are malformed or hold forbidden
        // names. The stamp beside them is present, so only the failure can keep it from being
        // saved.
        WriteBytes(app.Streaming("data.korvane"), c.archive);
        WriteBytes(app.Streaming("fileInfoMD5.korvaneinfo"), Bytes("s"));
        GameManager* gm = Start(app);
        EXPECT_FALSE(std::filesystem::exists(app.Data("fileInfoMD5.korvaneinfo"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(app.dir / "data/escape.txt")) << c.what;
        EXPECT_FALSE(std::filesystem::exists("/tmp/tessary-escape.txt")) << c.what;
        EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, c.log)) << c.what;
        // Searching backwards from position 0 tests for a prefix; the failure text may go on with
        // details.
        EXPECT_EQ(gm->FailureText().rfind(GameManager::EXTRACT_FAILED, 0), 0u) << c.what;
        ASSERT_FALSE(app.Named("UpdateMessage").empty()) << c.what;
        // The last message shown to the player is the same text the manager keeps.
        EXPECT_EQ(app.Named("UpdateMessage").back().text, gm->FailureText());
        EXPECT_FALSE(gm->ScriptsStarted());
        EXPECT_FALSE(AnyTempLeft(app.Data()));
    }
}

TEST(Extraction, AMissingArchiveIsAClearError)
{
    StartupApp app;
    // There is a packaged stamp and no saved one, so extraction starts and then fails to open the
    // archive.
    WriteBytes(app.Streaming("fileInfoMD5.korvaneinfo"), Bytes("s"));
    GameManager* gm = Start(app);
    EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "cannot open the archive"));
    EXPECT_FALSE(gm->FailureText().empty());
    EXPECT_FALSE(std::filesystem::exists(app.Data("fileInfoMD5.korvaneinfo")));
}

TEST(Extraction, AFileThatCannotBeWrittenStopsTheExtraction)
{
    StartupApp app;
    // A folder stands where the archive wants a file.
    std::filesystem::create_directories(app.Data("a.txt/inner"));
    // The folder holds another folder, so a plain remove could not clear the way for a.txt either.
    app.Package({{"a.txt", "x"}, {"b.txt", "y"}}, "s");
    GameManager* gm = Start(app);
    EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "a.txt"));
    EXPECT_FALSE(gm->FailureText().empty());
    EXPECT_FALSE(std::filesystem::exists(app.Data("fileInfoMD5.korvaneinfo")));
    EXPECT_FALSE(AnyTempLeft(app.Data()));
}

TEST(Extraction, ALinkPlantedInTheDataFolderIsNeverWrittenThrough)
{
    StartupApp app;
    const std::filesystem::path outside = app.dir / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(app.Data());
    // The name game/1/config is harmless as text. Only a look at the folders on disk shows that
    // "game" leads elsewhere.
    std::filesystem::create_symlink(outside, app.Data("game"));
    app.Package({{"a.txt", "x"}, {"game/1/config", "planted"}}, "s");
    GameManager* gm = Start(app);
    EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "refusing to write through the link"));
    EXPECT_EQ(gm->FailureText().rfind(GameManager::EXTRACT_FAILED, 0), 0u);
    // Not even the folder "1" may be created behind the link.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists(app.Data("fileInfoMD5.korvaneinfo")));
}

TEST(Extraction, WithoutAPackagedStampTheContentIsUnpackedOnEveryStart)
{
    // An empty saved stamp used to match a missing packaged one, so a new package was never unpacked.
    for (bool packagedFile : {false, true})
        for (const char* saved : {static_cast<const char*>(nullptr), "", "old"})
        {
            // All six combinations are run: a packaged stamp that is empty or absent, against a
            // saved one that is absent, empty or "old".
            StartupApp app;
            app.Package({{"a.txt", "packaged"}}, "");
            if (!packagedFile)
                std::filesystem::remove(app.Streaming("fileInfoMD5.korvaneinfo"));
            if (saved)
                WriteBytes(app.Data("fileInfoMD5.korvaneinfo"), Bytes(saved));
            WriteBytes(app.Data("a.txt"), Bytes("local"));
            GameManager* gm = Start(app);
            const std::string what = std::string(packagedFile ? "empty stamp" : "no stamp") + ", saved " +
                                     (saved ? "\"" + std::string(saved) + "\"" : "none");
            EXPECT_EQ(ReadText(app.Data("a.txt")), "packaged") << what;
            // A saved stamp is gone afterwards, even "old", so none remains that could make a
            // later start skip the archive.
            EXPECT_FALSE(std::filesystem::exists(app.Data("fileInfoMD5.korvaneinfo"))) << what;
            EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Warning, "unpacked on every start"))
                << what;
            // Lacking a stamp is only worth a warning; startup carries on.
            EXPECT_EQ(gm->FailureText(), "") << what;
        }
}

TEST(Extraction, AnArchiveThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    StartupApp app;
    WriteBytes(app.Streaming("fileInfoMD5.korvaneinfo"), Bytes("s"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang Start.
    ASSERT_EQ(::mkfifo(app.Streaming("data.korvane").c_str(), 0644), 0);
    GameManager* gm = Start(app);
    EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "not a regular file"));
    EXPECT_EQ(gm->FailureText().rfind(GameManager::EXTRACT_FAILED, 0), 0u);
}

} // namespace Tessary::testing
