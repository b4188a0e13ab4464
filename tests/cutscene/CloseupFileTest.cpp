/*
 * Checks how close-up curves are written to JSON text, read back and kept in a table by name. The
 * tests give a loader curves or raw text, then compare the written bytes, the names left in the
 * table, the thrown error and the captured log. The fixture gives each test its own temporary
 * folder. Loaders built on the stack are independent, but the last two tests use the shared
 * instance. That instance reads the default file on first use, so the platform must be configured
 * before it is asked for.
 */
#include "cutscene/CloseupFileText.h"
#include "cutscene/CloseupLoader.h"
#include "engine/core/Error.h"
#include "engine/platform/Platform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using game::CloseupCurve;
using game::CloseupLoader;
using Names = std::vector<std::string>;

namespace
{

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened yields
// an empty string, so the comparison fails instead of throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fills two of the four key lists; vertical and height stay empty unless the test sets them.
std::shared_ptr<CloseupCurve> Curve(std::string name, std::vector<engine::Keyframe> horizon = {},
                                    std::vector<engine::Keyframe> distance = {})
{
    auto c = std::make_shared<CloseupCurve>();
    c->name = std::move(name);
    c->horizon.SetKeys(std::move(horizon));
    c->distance.SetKeys(std::move(distance));
    return c;
}

class CloseupFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs apart. The folder is still cleared
        // first, because an id can come round again after a run that never reached TearDown.
        dir = fs::temp_directory_path() / ("tessary_closeup_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The shared loader and the platform settings outlive a test object, so both are dropped
        // here or the next test would start with them.
        CloseupLoader::ResetInstance();
        engine::Platform::Reset();
        fs::remove_all(dir);
    }
    // Files in `folder` other than the close-up file: a failed write must leave none behind.
    static size_t Leftovers(const fs::path& folder)
    {
        // Counts names with ".tmp" anywhere in them, directly in this folder. The folder must
        // exist, since the iterator throws otherwise.
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    }

    engine::testing::TestWorld world;
    fs::path dir;
};

TEST_F(CloseupFileTest, SavedTextFollowsTheWritingRulesByteForByte)
{
    CloseupLoader loader;
    auto hero = Curve("hero_zoom", {{0, 0}, {2, 90}}, {{0, 3.5f}});
    hero->height.SetKeys({{0, 1.2f}});
    loader.AddCurve(hero, false);
    // Ties go to the even digit (0.03125 and 0.09375 are exact in binary), a tiny negative rounds to
    // a plain 0, 15 digits are kept, and past them the general format turns to an exponent.
    auto odd = Curve("say \"hi\" \\ \xe4\xb8\xad\xe6\x96\x87\t\x07\x7f \xc3\xa9 \xf0\x9f\x98\x80",
                     {{0.03125f, 0.09375f, -0.00001f, 1.0f / 3.0f}, {12345.67891f, -2.5f, 1e15f, 3e20f}},
                     {{0.00015f, 0.1f, 100.0f, -7.77777f}});
    loader.AddCurve(odd, false);

    // An entry is the name followed by horizon, vertical, distance and height. A key is time,
    // value, in tangent, out tangent and a fifth number written as 0. The float 12345.67891f is
    // really 12345.6787109375, hence 12345.6787, and 1e15f is really 999999986991104, which just
    // fits in 15 digits.
    const std::string expected =
        R"([["hero_zoom",[[0,0,0,0,0],[2,90,0,0,0]],[],[[0,3.5,0,0,0]],[[0,1.2,0,0,0]]],)"
        R"(["say \"hi\" \\ \u4e2d\u6587\t\u0007\u007f \u00e9 \ud83d\ude00",)"
        R"([[0.0312,0.0938,0,0.3333,0],[12345.6787,-2.5,999999986991104,3.00000006012263E+20,0]],)"
        R"([],[[0.0002,0.1,100,-7.7778,0]],[]]])";
    const fs::path file = dir / "Game" / "Res" / "Builds" / "Data" / "Closeup_data.json";
    loader.SaveToFile(file.string()); // the folders are made
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(Leftovers(file.parent_path()), 0u);

    // Read back: the same names, and every number as written to 4 places.
    CloseupLoader again;
    again.LoadFromFile(file.string());
    EXPECT_EQ(again.GetAllNames(), (Names{"hero_zoom", odd->name}));
    const auto back = again.GetCurveByName(odd->name);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->horizon[0].time, 0.0312f);
    // The tangent -0.00001 was written as 0, so the loss shows up here.
    EXPECT_FLOAT_EQ(back->horizon[0].inTangent, 0.0f);
    EXPECT_FLOAT_EQ(back->horizon[1].time, 12345.6787f);
    EXPECT_FLOAT_EQ(back->distance[0].outTangent, -7.7778f);
    // Writing the rounded values again gives the same text, so repeated load and save does not
    // drift.
    EXPECT_EQ(again.WriteText(), expected);
}

TEST_F(CloseupFileTest, NumberAndStringRulesOneByOne)
{
    // 0.00005 and 2.00005 count as ties and go to the even digit, giving 0 and 2. The double
    // 0.00015 lies just under the half and gives 0.0001, while the float 0.00015f in the test
    // above lies just over it and gives 0.0002. 1e14 has 15 digits and stays plain; 1e15 needs 16
    // and takes an exponent.
    const std::pair<double, const char*> numbers[] = {
        {0, "0"},
        {-0.0, "0"},
        {90, "90"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.0333, "0.0333"},
        {0.00005, "0"},
        {0.00015, "0.0001"},
        {2.00005, "2"},
        {-0.00049, "-0.0005"},
        {1e14, "100000000000000"},
        {123456789012.34567, "123456789012.346"},
        {1e15, "1E+15"},
        {-1.5e300, "-1.5E+300"},
        {7, "7"},
    };
    for (const auto& [value, text] : numbers)
    {
        std::string out;
        game::CloseupFileText::AppendNumber(value, out);
        EXPECT_EQ(out, text) << value;
    }
    // JSON has no notation for infinity or NaN, so writing must stop instead of producing text no
    // reader accepts.
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")})
    {
        std::string out;
        EXPECT_THROW(game::CloseupFileText::AppendNumber(bad, out), engine::Error);
    }
    // Each rejected byte gets its own replacement: 0xff never occurs in UTF-8, and 0xc3 lacks the
    // byte that should follow it.
    const std::pair<std::string, const char*> strings[] = {
        {"", R"("")"},
        {"\b\f\n\r\t\x01\x1f", R"("\b\f\n\r\t\u0001\u001f")"},
        {"~ /", R"("~ /")"},
        {"\xe2\x82\xac", R"("\u20ac")"},
        {"bad\xff\xc3", R"("bad\ufffd\ufffd")"},     // not UTF-8: the replacement character
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"}, // an encoded surrogate is not a character
    };
    for (const auto& [value, text] : strings)
    {
        std::string out;
        game::CloseupFileText::AppendString(value, out);
        EXPECT_EQ(out, text);
    }
}

TEST_F(CloseupFileTest, EmptyTablesAndTheIgnoredTangentMode)
{
    CloseupLoader loader;
    EXPECT_EQ(loader.WriteText(), "[]");
    // The fifth number of the key, 7, is accepted on reading but comes back as 0.
    loader.LoadFromText(R"([["a",[[1,2,3,4,7]],[],[],[]]])", "test");
    EXPECT_EQ(loader.WriteText(), R"([["a",[[1,2,3,4,0]],[],[],[]]])");
    // A well-formed empty array is a valid table, so it replaces the one held and the count drops
    // from 1 to 0.
    loader.LoadFromText(" [ ] ", "test");
    EXPECT_EQ(loader.Count(), 0);
}

// There are three outcomes. Text that does not parse, or is not an array, is logged and the old
// table stays. An array with a bad entry has already cleared the table, so the error leaves just
// the entries before the bad one. Harmless extras are ignored.
TEST_F(CloseupFileTest, HostileFilesLeaveTheTableAsTheReadingRulesSay)
{
    // A reader that recursed once per bracket could run out of stack here. The expected result is
    // an ordinary error, as the first element of entry 0 is an array and not a name.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case
    {
        std::string text;
        bool raises;      // loading stops with an error for the caller
        Names names;      // the table afterwards; it held "old" before
        // Null where no message is checked.
        const char* said; // in the log or the error
    };
    // 1e400 overflows even a double, so parsing fails and "old" stays. 1e39 parses but exceeds the
    // float limit of about 3.4e38, so it fails later, when the table is already empty.
    const Case cases[] = {
        {R"({"a": 1})", false, {"old"}, "not an array"},
        {"42", false, {"old"}, "not an array"},
        {"", false, {"old"}, "not well-formed"},
        {R"([["a",[[0,1)", false, {"old"}, "not well-formed"},
        {R"([["a",[[1e400,0,0,0,0]],[],[],[]]])", false, {"old"}, "not well-formed"},
        {"[[\"bad \xff name\",[],[],[],[]]]", false, {"old"}, "not well-formed"},
        {R"([["a",[[1e39,0,0,0,0]],[],[],[]]])", true, {}, "does not fit a 32-bit float"},
        {deep, true, {}, "entry 0: the entry has no name"},
        {R"([["a",[],[],[],[]],7])", true, {"a"}, "entry 1: the entry is number"},
        {R"([[1,[],[],[],[]]])", true, {}, "has no name"},
        {R"([["a",[],[]]])", true, {}, "has 3 elements"},
        {R"([["a",[5],[],[],[]]])", true, {}, "horizon: key 0 is number"},
        {R"([["a",[],[[0,1,2,3]],[],[]]])", true, {}, "vertical: key 0 is an array of 4"},
        {R"([["a",[],[],[[0,"1",2,3,0]],[]]])", true, {}, "distance: key 0: key element 1 is string"},
        {R"([["a",[],[],[],[[0,1,2,3,null]]]])", true, {}, "height: key 0: key element 4 is null"},
        {R"([["a",[],[],[],[]],["b",[],[],[],[]],["a",[],[],[],[]]])",
         true,
         {"a", "b"},
         "\"a\" is given twice"},
        {R"([["a","x",{},null,5]])", false, {"a"}, nullptr}, // key lists that are not arrays have no keys
        {R"([["a",[],[],[],[]]] and then some text)", false, {"a"}, nullptr},
        {R"([["a",[[0,1,2,3,0,9]],[],[],[],"more"]])", false, {"a"}, nullptr},
        {"\xef\xbb\xbf[[\"a\",[],[],[],[]]]", false, {"a"}, nullptr},
    };
    for (const Case& c : cases)
    {
        // Cut short so that a failure of the deeply nested case does not print 200000 brackets.
        const std::string shown = c.text.substr(0, 40);
        const fs::path file = dir / "Closeup_data.json";
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // load.
        std::ofstream(file, std::ios::binary) << c.text;
        CloseupLoader loader;
        // This entry tells an untouched table from a cleared one.
        loader.AddCurve(Curve("old"), false);
        // Without this, a message logged by an earlier case could satisfy the check below.
        world.log().Clear();
        std::string error;
        try
        {
            loader.LoadFromFile(file.string());
        }
        catch (const engine::Error& e)
        {
            error = e.what();
        }
        // An empty string stands for "nothing was thrown".
        EXPECT_EQ(!error.empty(), c.raises) << shown << ": " << error;
        EXPECT_EQ(loader.GetAllNames(), c.names) << shown;
        if (c.said)
        {
            EXPECT_TRUE(error.find(c.said) != std::string::npos || world.log().ContainsText(c.said))
                << shown << ": " << error;
        }
        // Whatever stayed can be written and read again.
        CloseupLoader again;
        again.LoadFromText(loader.WriteText(), "again");
        EXPECT_EQ(again.GetAllNames(), c.names) << shown;
    }

    // A file that is not there changes nothing.
    CloseupLoader loader;
    loader.AddCurve(Curve("old"), false);
    loader.LoadFromFile((dir / "missing.json").string());
    EXPECT_EQ(loader.GetAllNames(), Names{"old"});
}

TEST_F(CloseupFileTest, TableOperations)
{
    CloseupLoader loader;
    auto first = Curve("a", {{0, 1}});
    loader.AddCurve(first, false);
    loader.AddCurve(Curve("b"), false);
    // Without the overwrite flag a taken name is refused with a warning, and the curve already
    // there stays, as the pointer comparison below shows.
    loader.AddCurve(Curve("a", {{0, 2}}), false);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "closeup curves contains name: a"));
    EXPECT_EQ(loader.GetCurveByName("a"), first);
    loader.AddCurve(Curve("a", {{0, 3}}), true);
    EXPECT_FLOAT_EQ(loader.GetCurveByName("a")->horizon[0].value, 3.0f);
    EXPECT_EQ(loader.GetAllNames(), (Names{"a", "b"}));

    world.log().Clear();
    loader.RenameCurve("b", "a", false); // refused: b stays b
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "closeup curves contains name: a"));
    EXPECT_EQ(loader.GetCurveByName("b")->name, "b");
    // A rename changes both the table's key and the curve's own name, which must agree because the
    // name is what gets saved.
    loader.RenameCurve("b", "c", false);
    EXPECT_EQ(loader.GetAllNames(), (Names{"a", "c"}));
    EXPECT_EQ(loader.GetCurveByName("c")->name, "c");
    // With overwriting allowed, the former "a" is dropped and the renamed curve takes its place,
    // leaving one entry.
    loader.RenameCurve("c", "a", true);
    EXPECT_EQ(loader.GetAllNames(), Names{"a"});
    EXPECT_EQ(loader.GetCurveByName("a")->name, "a");
    // Renaming or removing a name that is not in the table does nothing, so the second removal
    // below is harmless.
    loader.RenameCurve("missing", "x", true);
    loader.RemoveCurve("a");
    loader.RemoveCurve("a");
    EXPECT_EQ(loader.Count(), 0);
    EXPECT_FALSE(loader.ContainCurve("a"));
    EXPECT_EQ(loader.GetCurveByName("a"), nullptr);
}

TEST_F(CloseupFileTest, AFailedSaveLeavesTheOldFileWhole)
{
    const fs::path file = dir / "Closeup_data.json";
    CloseupLoader loader;
    loader.AddCurve(Curve("kept", {{0, 1}}), false);
    loader.SaveToFile(file.string());
    const std::string before = ReadFile(file);

    // A number the file cannot hold is refused before anything is written.
    loader.AddCurve(Curve("broken", {{0, std::numeric_limits<float>::infinity()}}), false);
    // The old bytes must survive, so the number has to be refused before the target is touched.
    EXPECT_THROW(loader.SaveToFile(file.string()), engine::Error);
    EXPECT_EQ(ReadFile(file), before);

    // A target that cannot be replaced: the error says so and no temporary file stays.
    loader.RemoveCurve("broken");
    // A file cannot be renamed onto a folder, and the folder inside keeps this one from being
    // empty, so the replacement has to fail.
    fs::create_directories(dir / "taken" / "Closeup_data.json" / "inside");
    try
    {
        loader.SaveToFile((dir / "taken" / "Closeup_data.json").string());
        ADD_FAILURE() << "saved over a folder";
    }
    catch (const engine::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot be replaced"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Leftovers(dir / "taken"), 0u);
}

// A save killed before its rename left its temporary behind for good (3 of 120 kills).
TEST_F(CloseupFileTest, TheNextSaveRemovesTemporariesOfSavesThatDied)
{
    const fs::path file = dir / "Closeup_data.json";
    // A process that has ended, for a pid nobody holds.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the parent. The parent then
    // waits for the child, because an ended child keeps its process id until it is reaped and
    // would still look alive.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // A temporary is named after the target, then ".tmp", the process id of the saver, a dash and
    // a number.
    const std::string dead = "Closeup_data.json.tmp" + std::to_string(child) + "-0";
    // Carries this process's own id: it is removed although the process is alive.
    const std::string mine = "Closeup_data.json.tmp" + std::to_string(::getpid()) + "-3";
    const std::string living = "Closeup_data.json.tmp1-0"; // init is alive: it may be saving
    // No process id follows ".tmp", so this is not taken for a temporary and must stay.
    const std::string unrelated = "Closeup_data.json.tmpnotes";
    for (const std::string& name : {dead, mine, living, unrelated})
        std::ofstream(dir / name) << "partial";
    CloseupLoader loader;
    loader.AddCurve(Curve("kept", {{0, 1}}), false);
    loader.SaveToFile(file.string());
    EXPECT_FALSE(fs::exists(dir / dead));
    EXPECT_FALSE(fs::exists(dir / mine));
    EXPECT_TRUE(fs::exists(dir / living));
    EXPECT_TRUE(fs::exists(dir / unrelated));
    EXPECT_NE(ReadFile(file).find("kept"), std::string::npos);
}

TEST_F(CloseupFileTest, TheDefaultFileOnDesktopAndInTheAndroidPackage)
{
    std::string error;
    // The first path is the application folder, under which the default file lies.
    ASSERT_TRUE(
        engine::Platform::Configure({(dir / "app").string(), (dir / "data").string(), "desktop"}, error));
    EXPECT_EQ(CloseupLoader::DefaultFile(),
              (dir / "app").string() + "/Game/Res/Builds/Data/Closeup_data.json");
    EXPECT_EQ(CloseupLoader::GetInstance().Count(), 0); // no file on this device
    CloseupLoader::GetInstance().AddCurve(Curve("desk"), false);
    CloseupLoader::GetInstance().SaveToDefaultFile();
    // Dropping the instance forces the next GetInstance to read the disk; otherwise "desk" would
    // merely be found in memory.
    CloseupLoader::ResetInstance();
    EXPECT_EQ(CloseupLoader::GetInstance().GetAllNames(), Names{"desk"});
    // Has to come before the switch to android, or the desktop table would still be held and the
    // package never read.
    CloseupLoader::ResetInstance();

    // On android the application data folder is the package: loading reads its entry, saving fails.
    const fs::path package = dir / "game.apk";
    {
        int err = 0;
        zip_t* zip = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(zip, nullptr);
        // Static because libzip keeps a pointer to the buffer and reads it in zip_close. The final
        // 0 below tells it not to free the memory, and the size leaves out the closing zero byte.
        static const char TEXT[] = R"([["packed",[[0,1,0,0,0]],[],[],[]]])";
        zip_source_t* source = zip_source_buffer(zip, TEXT, sizeof(TEXT) - 1, 0);
        // The entry name is the same relative path that the desktop build uses under its
        // application folder.
        ASSERT_GE(zip_file_add(zip, "Game/Res/Builds/Data/Closeup_data.json", source, 0), 0);
        // The archive is written to disk at this point, so it must succeed before the platform is
        // pointed at it.
        ASSERT_EQ(zip_close(zip), 0);
    }
    ASSERT_TRUE(engine::Platform::Configure({package.string(), (dir / "data").string(), "android"}, error));
    CloseupLoader& loader = CloseupLoader::GetInstance();
    EXPECT_EQ(loader.GetAllNames(), Names{"packed"});
    try
    {
        loader.SaveToDefaultFile();
        ADD_FAILURE() << "saved into the package";
    }
    catch (const engine::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot be saved into the application package"),
                  std::string::npos);
    }
    // The refused save must not have replaced the package or turned its path into a folder.
    EXPECT_TRUE(fs::is_regular_file(package));
}

// LoadFromFile throws on a bad entry, but GetInstance logs the error and still returns a loader
// holding the entries read before it.
TEST_F(CloseupFileTest, ADamagedDefaultFileStillGivesALoader)
{
    std::string error;
    ASSERT_TRUE(
        engine::Platform::Configure({(dir / "app").string(), (dir / "data").string(), "desktop"}, error));
    // An output stream does not create missing folders, so they are made by hand here.
    fs::create_directories(fs::path(CloseupLoader::DefaultFile()).parent_path());
    std::ofstream(CloseupLoader::DefaultFile()) << R"([["one",[],[],[],[]],["two"]])";
    EXPECT_EQ(CloseupLoader::GetInstance().GetAllNames(), Names{"one"});
    // Entries are counted from 0, so this is "two", which has a name but no key lists.
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "entry 1"));
}

} // namespace
