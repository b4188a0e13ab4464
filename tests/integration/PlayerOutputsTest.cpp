// What the real player leaves behind when asked: the contact sheet of a run's snapshots and the
// profile of where its frames went, with the lines that say where they are.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Slurp;

// Plays a small generated game through the real player binary, started by shell commands, and
// checks its exit status, its output and the files it writes. The fixture writes and packs the
// sources into its own folder before each test, so every test starts from a packed game. Runs
// share a fixed seed, which is what lets two of them be compared byte for byte. The profile is
// checked by its figures: the table is parsed into rows by name, and the shares of the parts must
// add up to the whole.
struct Result
{
    // An exit status lies between 0 and 255, so -1 cannot be mistaken for one; Sh also gives it
    // when the shell did not exit normally.
    int status = -1;
    std::string out; // standard output and error together
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// A script whose every frame costs about 2 ms of Lua and moves a box to a place drawn from the
// seeded random source, under a camera.
const char* MAIN = R"(Main = {}
function Main.main()
    Util.Log("game: started")
end
function Update()
    local t = os.clock() + 0.002
    while os.clock() < t do end
    local box = SceneObject.Find("Box")
    box.transform:SetPosition(Util.Random(-3.0, 3.0), 0.5, Util.Random(-2.0, 2.0))
end
)";

const char* SCENE = R"({"name": "Outputs", "objects": [
  {"name": "GameManager", "components": [{"type": "Main"}]},
  {"name": "Camera", "transform": {"position": [0, 6, -12], "rotation": [20, 0, 0]},
   "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
  {"name": "Floor", "components": [{"type": "SampleBox", "fields": {"size": [16, 0.1, 16], "color": [0.35, 0.38, 0.42]}}]},
  {"name": "Box", "components": [{"type": "SampleBox", "fields": {"size": [1, 1, 1], "color": [0.85, 0.45, 0.2]}}]}
]})";

class PlayerOutputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp returns at once, and the test body does not run either.
        if (!fs::exists(Player()))
            GTEST_SKIP() << "the player binary is not built: " << Player();
        fs::create_directories(m_Dir / "src/lua");
        std::ofstream(m_Dir / "src/lua/Main.lua") << MAIN;
        std::ofstream(m_Dir / "src/first.scene.json") << SCENE;
        const Result pack = Sh("pack src game");
        // A fatal failure here keeps the test body from running, so the tests may take the packed
        // game for granted.
        ASSERT_EQ(pack.status, 0) << pack.out;
    }

    // Runs one player command inside the test's folder, so relative paths in `args` land there.
    // The quotes keep folders with spaces whole, while `args` stays unquoted for the shell to
    // split. Each call overwrites the log of the one before, and the output is read back before
    // returning.
    Result Sh(const std::string& args) const
    {
        const std::string log = m_Dir / "command.log";
        const std::string command =
            "cd '" + m_Dir.path() + "' && '" + Player() + "' " + args + " >'" + log + "' 2>&1";
        const int raw = std::system(command.c_str());
        // std::system gives a wait status, not an exit status. The shell passes on the player's
        // own status, or that of a failed `cd`, since && then leaves the player unstarted.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(log)};
    }
    Result Run(const std::string& args) const { return Sh("run game --data data --seed 7 " + args); }

    TempFolder m_Dir;
};

// The profile's rows by name: mean, median, max and share (percent).
std::map<std::string, std::array<double, 4>> Rows(const std::string& table)
{
    std::map<std::string, std::array<double, 4>> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);)
    {
        // Names are the first 14 characters; figures follow.
        if (line.size() < 20)
            continue;
        // Names contain spaces, so they are cut by position: "path finding" is 12 characters and
        // two blanks, while "snapshot files" fills all 14.
        std::string name = line.substr(0, 14);
        // For a blank name find_last_not_of gives npos, and npos + 1 is 0, so the whole name is
        // erased.
        name.erase(name.find_last_not_of(' ') + 1);
        std::istringstream figures(line.substr(14));
        std::array<double, 4> r{};
        // Only lines with four numbers after the name count, which drops the title and the
        // "frames: 30; slowest" line without naming them.
        if (figures >> r[0] >> r[1] >> r[2] >> r[3])
            rows[name] = r;
    }
    return rows;
}

} // namespace

TEST_F(PlayerOutputs, TheContactSheetIsWrittenWhereAskedAndIsTheSameForTheSameRun)
{
    // 40 frames with a snapshot every 10 give frames 10, 20, 30 and 40: four pictures, laid out in
    // two columns.
    const Result first = Run("--frames 40 --snapshot-every 10 --out shots --sheet shots/game-sheet.png");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(first.Has("snapshots: 4 in shots (frame_000010.png to frame_000040.png)")) << first.out;
    EXPECT_TRUE(first.Has("contact sheet: shots/game-sheet.png (4 frames in 2 columns)")) << first.out;
    const std::string sheet = Slurp(m_Dir / "shots/game-sheet.png");
    // Slurp gives an empty string for a file it cannot read, so this check also keeps two missing
    // sheets from passing as equal below.
    ASSERT_EQ(sheet.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // Other output names leave the first run's files in place for the comparison.
    const Result second = Run("--frames 40 --snapshot-every 10 --out again --sheet again/sheet.png");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(Slurp(m_Dir / "again/sheet.png"), sheet) << "same seed, same frames, same bytes";
    EXPECT_EQ(Slurp(m_Dir / "again/frame_000030.png"), Slurp(m_Dir / "shots/frame_000030.png"));
    EXPECT_FALSE(second.Has("profile:")) << "no profile unless asked";
}

TEST_F(PlayerOutputs, SheetOptionsThatCannotWorkAreRefused)
{
    // A folder under the name of the output file makes writing that file impossible, whatever
    // rights the test runs with.
    fs::create_directories(m_Dir / "taken.png");
    struct Case
    {
        std::string args, says;
        int status; // -1: the command line's own failure status, whichever it is
    };
    const Case cases[] = {
        {"--frames 5 --sheet s.png", "--sheet is a contact sheet of the snapshots", 1},
        {"--frames 5 --snapshot-every 5 --sheet-columns 3", "--sheet-columns requires --sheet", -1},
        {"--frames 5 --snapshot-every 5 --out shots --sheet taken.png",
         "cannot write the contact sheet taken.png", 1},
        {"--frames 5 --profile taken.png", "cannot write the profile taken.png", 1},
    };
    for (const Case& c : cases)
    {
        const Result r = Run(c.args);
        if (c.status < 0)
            EXPECT_NE(r.status, 0) << c.args << "\n" << r.out;
        else
            EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_TRUE(r.Has(c.says)) << c.args << "\n" << r.out;
    }
    EXPECT_TRUE(fs::is_directory(m_Dir / "taken.png")) << "what was there stays";
}

TEST_F(PlayerOutputs, TheProfileShowsWhereTheFramesWent)
{
    const Result r = Run("--frames 30 --profile prof/frame.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Has("profile: prof/frame.txt")) << r.out;
    const std::string table = Slurp(m_Dir / "prof/frame.txt");
    // rfind from position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(table.rfind("Frame profile: game on desktop, 30 frames at 1280x720, 30 fps", 0), 0u) << table;
    EXPECT_NE(table.find("frames: 30; slowest: frame "), std::string::npos) << table;

    const auto rows = Rows(table);
    double shares = 0;
    for (const char* part :
         {"scripts", "scene steps", "physics", "path finding", "UI", "drawing", "snapshot files", "rest"})
    {
        // Fatal, because at() below would throw for a missing row.
        ASSERT_TRUE(rows.count(part)) << part << "\n" << table;
        shares += rows.at(part)[3];
    }
    ASSERT_TRUE(rows.count("frame")) << table;
    // The parts, "rest" included, must cover the frame without counting time twice; the tolerance
    // leaves room for rounding in the printed figures.
    EXPECT_NEAR(shares, 100.0, 0.5) << table;
    EXPECT_DOUBLE_EQ(rows.at("frame")[3], 100.0);
    // The script's 2 ms a frame is the scripts' part, not the scene steps' that call it.
    EXPECT_GE(rows.at("scripts")[1], 1.9) << table;
    EXPECT_LT(rows.at("scene steps")[1], 1.0) << table;
    // Without a snapshot only the visibility pass runs, never a frame's drawing.
    EXPECT_LT(rows.at("drawing")[1], 0.5) << table;
    // Column 1 is the median, so a few slow frames on a busy machine do not decide these checks.
    EXPECT_GE(rows.at("frame")[1], rows.at("scripts")[1]);
}
