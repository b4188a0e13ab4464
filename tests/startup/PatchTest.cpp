/*
 * Checks what a starting GameManager makes of patch_info.json and the patch record: the folder it
 * selects, the data folders it deletes and the failure it reports for a damaged description. The
 * two start-up tests write their input into a StartupApp first and add the component last, because
 * the folder decision is already visible when AddComponent returns. The other two tests call the
 * number reader and the PatchInfo parser directly, without an application.
 */
#include "StartupTestSupport.h"
#include "engine/core/Error.h"
#include "startup/GameManager.h"
#include "startup/PatchDecision.h"
#include "startup/PatchInfo.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace Tessary::testing
{

TEST(Patch, FolderDecisionFollowsTheDescriptionAndTheRecord)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        // An empty string means that no patch_info.json is written at all, not that an empty one
        // is.
        const char* description;
        const char* record; // nullptr: no record file
        const char* patchRoot;
        // Folders whose x.txt must be deleted or must survive. A folder in neither list is not
        // checked.
        std::vector<std::string> gone, kept;
    };
    // The base number counts before the patch number: record 1/9 against description 2/5 is an
    // older base, so 1/ goes although 9 is above 5. With equal bases, patch 4 against 5 removes 2/
    // itself. An equal, newer or unreadable record removes nothing.
    const Case cases[] = {
        {"no record", R"({"B_ID": 2, "P_ID": 5})", nullptr, "2/", {}, {"1/", "2/"}},
        {"older base", R"({"B_ID": 2, "P_ID": 5})", R"({"bid": 1, "pid": 9})", "2/", {"1/"}, {"2/"}},
        {"older patch", R"({"B_ID": 2, "P_ID": 5})", R"({"bid": 2, "pid": 4})", "2/", {"2/"}, {"1/"}},
        {"same patch", R"({"B_ID": 2, "P_ID": 5})", R"({"bid": 2, "pid": 5})", "2/", {}, {"1/", "2/"}},
        {"record ahead",
         R"({"B_ID": 2, "P_ID": 5})",
         R"({"bid": 3, "pid": 1})",
         "2/",
         {},
         {"1/", "2/", "3/"}},
        {"digit strings",
         R"({"B_ID": "2", "P_ID": "5"})",
         R"({"bid": "2", "pid": "4"})",
         "2/",
         {"2/"},
         {"1/"}},
        {"damaged record", R"({"B_ID": 2, "P_ID": 5})", R"({"bid": "two")", "2/", {}, {"1/", "2/"}},
        {"record without pid", R"({"B_ID": 2, "P_ID": 5})", R"({"bid": 1})", "2/", {}, {"1/", "2/"}},
        {"empty description", "", R"({"bid": 1, "pid": 1})", "", {}, {"1/", "2/"}},
    };
    for (const Case& c : cases)
    {
        StartupApp app;
        for (const char* f : {"1/", "2/", "3/"})
            WriteBytes(app.Data(std::string(f) + "x.txt"), Bytes("x"));
        if (*c.description)
            WriteBytes(app.Streaming("patch_info.json"), Bytes(c.description));
        if (c.record)
            WriteBytes(AppConst::Get().PatchRecordFile, Bytes(c.record));
        app.Host();
        auto* gm = app.Host()->AddComponent<GameManager>();
        EXPECT_EQ(AppConst::Get().patchRoot, c.patchRoot) << c.what;
        EXPECT_EQ(AppConst::PatchDataPath(), app.Data(c.patchRoot)) << c.what;
        EXPECT_EQ(AppConst::Get().ReleasePathRoot, AppConst::PatchDataPath()) << c.what;
        // The record stays directly in the data folder, outside the numbered folders, so deleting
        // one of those does not take the record with it.
        EXPECT_EQ(AppConst::Get().PatchRecordFile, app.Data("patch_info.r")) << c.what;
        for (const std::string& g : c.gone)
            EXPECT_FALSE(fs::exists(app.Data(g + "x.txt"))) << c.what << " " << g;
        for (const std::string& k : c.kept)
            EXPECT_TRUE(fs::exists(app.Data(k + "x.txt"))) << c.what << " " << k;
        EXPECT_TRUE(
            app.world.log().Contains(engine::LogLevel::Info, "patchRoot:" + AppConst::PatchDataPath()));
        // This holds for the damaged record too: it is passed over and does not fail the start-up.
        EXPECT_EQ(gm->FailureText(), "") << c.what;
    }
}

// A damaged description is treated more strictly than a damaged record. The package holds a.txt,
// so its absence from the data folder after five steps shows that the start-up did not get as far
// as extracting it.
TEST(Patch, ADamagedDescriptionStopsTheStartup)
{
    for (const char* bad : {"{", "[1,2]", R"({"B_ID": 2})", R"({"B_ID": 2.5, "P_ID": 1})",
                            R"({"B_ID": "two", "P_ID": 1})", R"({"B_ID": -1, "P_ID": 1})"})
    {
        StartupApp app;
        WriteBytes(app.Streaming("patch_info.json"), Bytes(bad));
        app.Package({{"a.txt", "x"}}, "s");
        auto* gm = app.Host()->AddComponent<GameManager>();
        app.world.Step(5);
        EXPECT_TRUE(app.world.log().Contains(engine::LogLevel::Error, "patch description")) << bad;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and leaves the text after the prefix free.
        EXPECT_EQ(gm->FailureText().rfind(GameManager::PATCH_FAILED, 0), 0u) << bad;
        EXPECT_FALSE(std::filesystem::exists(app.Data("a.txt"))) << bad;
        ASSERT_FALSE(app.Named("UpdateMessage").empty());
        EXPECT_EQ(app.Named("UpdateMessage").back().text, gm->FailureText());
    }
}

// The argument is the raw text of a JSON value, so a string arrives with its quotes. A zero
// fraction still counts as whole, while a quoted exponent form is refused. 99999999999 does not
// fit 32 bits and gives nullopt instead of a wrapped number.
TEST(Patch, DecisionReadsWholeNumbersOnly)
{
    EXPECT_EQ(PatchDecision::WholeNumberOf("7"), 7);
    EXPECT_EQ(PatchDecision::WholeNumberOf("\"12\""), 12);
    EXPECT_EQ(PatchDecision::WholeNumberOf("3.0"), 3);
    EXPECT_EQ(PatchDecision::WholeNumberOf("3.5"), std::nullopt);
    EXPECT_EQ(PatchDecision::WholeNumberOf("\"1e3\""), std::nullopt);
    EXPECT_EQ(PatchDecision::WholeNumberOf("99999999999"), std::nullopt);
    EXPECT_EQ(PatchDecision::WholeNumberOf("null"), std::nullopt);
}

// PatchInfo is more lenient than the folder decision: 7.9 is cut to 7 and an entry without a pid
// reads as 0. The bare 4 counts towards the three entries but throws when its id is asked for, as
// does index 3, one past the end.
TEST(PatchInfo, ReadsTheListAndTheCurrentId)
{
    PatchInfo info(R"({"P_ID": 7.9, "PATCH_LIST": [{"pid": 3}, {}, 4]})");
    EXPECT_EQ(info.getPatchListCount(), 3);
    EXPECT_EQ(info.getPatchIdAt(0), 3);
    EXPECT_EQ(info.getPatchIdAt(1), 0);
    EXPECT_THROW(info.getPatchIdAt(2), engine::Error);
    EXPECT_THROW(info.getPatchIdAt(3), engine::Error);
    EXPECT_EQ(info.getCurPatchId(), 7);
    engine::ScopedLogCapture cap;
    info.printInfo();
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Info, "path list count:3, cur pid:7"));
    EXPECT_EQ(PatchInfo(R"({"P_ID": 1})").getPatchListCount(), 0);
    EXPECT_THROW(PatchInfo("[]"), engine::Error);
}

} // namespace Tessary::testing
