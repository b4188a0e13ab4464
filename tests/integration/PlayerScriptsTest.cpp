// The real player on small source trees written the way a game team writes them: the platform a
// plain pack and a plain run agree on, entry scripts that fail, --strict, and how script errors read.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

struct Result
{
    int status = -1;
    std::string out; // standard output and error together
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
    size_t CountOf(const std::string& text) const
    {
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++n;
        return n;
    }
};

// A game folder: src/ the source tree, commands run inside the folder (relative paths as typed).
class Game
{
public:
    explicit Game(const std::string& main) { Put(dir / "src/lua/Main.lua", main); }

    Result Sh(const std::string& args) const
    {
        const std::string log = dir / "command.log";
        const std::string command =
            "cd '" + dir.path() + "' && '" + Player() + "' " + args + " >'" + log + "' 2>&1";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(log)};
    }
    // Packs src/ to `out` and runs it with `runArgs`; the data folder is the game's own.
    Result PackAndRun(const std::string& runArgs, const std::string& out = "game")
    {
        Result pack = Sh("pack src " + out);
        EXPECT_EQ(pack.status, 0) << pack.out;
        return Sh("run " + out + " --data data " + runArgs);
    }

    TempFolder dir;
};

class PlayerScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(Player()))
            GTEST_SKIP() << "the player binary is not built: " << Player();
    }
};

const char* QUITS = R"(Main = {}
function Main.main()
    Util.Log("game: main on " .. App.platform)
    App.Quit()
end
)";

} // namespace

TEST_F(PlayerScripts, PackAndRunAgreeOnThePlatformWithoutOptions)
{
    Game g(QUITS);
    // No options at all: a desktop folder, played as desktop.
    Result plain = g.PackAndRun("");
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_TRUE(plain.Has("game: main on desktop")) << plain.out;

    // A package file named without a folder part, played as android without saying so again.
    Result pack = g.Sh("pack src game.apk --platform android");
    ASSERT_EQ(pack.status, 0) << pack.out;
    EXPECT_TRUE(fs::is_regular_file(g.dir / "game.apk"));
    EXPECT_TRUE(fs::is_directory(g.dir / "game.server"));
    Result android = g.Sh("run game.apk --data data");
    EXPECT_EQ(android.status, 0) << android.out;
    EXPECT_TRUE(android.Has("game: main on android")) << android.out;

    // What was packed and what was asked disagree: one line saying both.
    const std::pair<std::string, std::string> mismatches[] = {
        {"run game --platform android", "packed for desktop, not android"},
        {"run game --platform ios", "packed for desktop, not ios"},
        {"run game.apk --platform desktop", "packed for android, not desktop"},
    };
    for (const auto& [args, text] : mismatches)
    {
        Result r = g.Sh(args + " --data data --log-level off");
        EXPECT_NE(r.status, 0) << args;
        EXPECT_TRUE(r.Has(text)) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    }
}

// None of these runs has --frames: a broken entry must end the run by itself.
TEST_F(PlayerScripts, ABrokenEntryEndsTheRunWithAFailure)
{
    struct Case
    {
        const char* name;
        const char* main;
        int status;
        const char* log;
    };
    const Case cases[] = {
        {"syntax error", "Main = {}\nfunction Main.main(\n", 1, "lua syntax error: lua/Main.lua:3:"},
        {"error while running", "Main = {}\nlocal x = nil\nx.y = 1\n", 1, "lua error: lua/Main.lua:3:"},
        {"error in main", "Main = {}\nfunction Main.main()\n  error('no save game')\nend\n", 1,
         "lua/Main.lua:3: no save game"},
        {"no Main.main", "local M = {}\nfunction M.main() end\nApp.Quit()\nreturn M\n", 0,
         "the script \"Main\" defines no function Main.main"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game g(c.main);
        Result r = g.PackAndRun("");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(r.Has(c.log)) << r.out;
        EXPECT_EQ(r.Has("; the run ends"), c.status != 0) << r.out;
    }
}

TEST_F(PlayerScripts, StrictEndsTheRunAfterTheFrameOfTheFirstScriptError)
{
    Game g(R"(Main = {}
function Main.main()
    Timer.Delay(0.1, function() Util.Log("game: timer at frame " .. Time.frame) end)
end
function Update()
    if Time.frame >= 5 then
        require("game.Broken").Explode()
    end
end
)");
    Put(g.dir / "src/lua/game/Broken.lua", "local Broken = {}\n\nfunction Broken.Explode()\n    error('the "
                                           "bomb went off')\nend\n\nreturn Broken\n");

    Result lenient = g.PackAndRun("--frames 200");
    EXPECT_EQ(lenient.status, 0) << lenient.out;
    EXPECT_TRUE(lenient.Has("Player stopped after 200 frames")) << lenient.out;
    // The author's path and line, not the bundle entry, and no frames of the binding's own making.
    EXPECT_TRUE(lenient.Has("lua error: lua/game/Broken.lua:4: the bomb went off")) << lenient.out;
    EXPECT_FALSE(lenient.Has("game_Broken.lua.bytes")) << lenient.out;
    EXPECT_TRUE(lenient.Has("game: timer at frame 6")) << lenient.out;
    // 196 failing frames in 6.5 s: written at the first, then once more after 5 s with the count.
    EXPECT_EQ(lenient.CountOf("the bomb went off"), 2u) << lenient.out;
    EXPECT_TRUE(lenient.Has("lua error (151 times in the last 5 s): lua/game/Broken.lua:4")) << lenient.out;

    Result strict = g.Sh("run game --data data --frames 200 --strict");
    EXPECT_EQ(strict.status, 3) << strict.out;
    EXPECT_TRUE(strict.Has("--strict: 1 script error(s) by frame 5; the run ends")) << strict.out;
    EXPECT_TRUE(strict.Has("Player stopped after 5 frames")) << strict.out;
}

// The widgets example as its README plays it: its scripts build a clipped list and a cover flow,
// the feed flings and drags them, and nothing a script does fails.
TEST_F(PlayerScripts, TheWidgetsExamplePlaysItsFeedStrictly)
{
    const char* source = std::getenv("TESSARY_SOURCE_DIR");
    const std::string example = std::string(source ? source : TESSARY_SOURCE_DIR) + "/examples/widgets";
    Game g(Slurp(example + "/lua/Main.lua"));
    Result r =
        g.PackAndRun("--strict --frames 110 --input '" + example + "/feed.txt' --snapshot-at 45 --out snaps");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Has("cover flow: refill card 5")) << r.out;
    EXPECT_TRUE(r.Has("list centred entry")) << r.out;
    EXPECT_TRUE(fs::is_regular_file(g.dir / "snaps/frame_000045.png")) << r.out;
}
