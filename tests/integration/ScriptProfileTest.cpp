// --lua-profile on a game with one known hot function: the folded stacks name the author's files
// and lines, and the hot function's loop is the top row of the table in the log.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

} // namespace

TEST(ScriptProfile, TheHotFunctionIsAtTheTopAndStacksAreFolded)
{
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", R"(Main = {}
local Work = require "game.Work"
function Main.main() end
function Update()
    Work.Light()
    Work.Heavy()
end
)");
    Put(dir / "src/lua/game/Work.lua", R"(local Work = {}
local sink = 0
function Work.Heavy()
    for i = 1, 3000000 do
        sink = sink + math.sqrt(i) % 7
    end
end
function Work.Light()
    sink = sink + 1
end
return Work
)");
    const std::string command =
        "cd '" + dir.path() + "' && '" + Player() +
        "' run src --data data --frames 40 --lua-profile profile.folded >out.txt 2>&1";
    const int raw = std::system(command.c_str());
    const std::string out = Slurp(dir / "out.txt");
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_NE(out.find("script profile: profile.folded ("), std::string::npos) << out;

    // The table: its first row is the hot loop's line, with most of the samples.
    const size_t header = out.find("own   own %    total total %  function");
    ASSERT_NE(header, std::string::npos) << out;
    std::istringstream rows(out.substr(out.find('\n', header) + 1));
    std::string first;
    std::getline(rows, first);
    std::istringstream words(first);
    std::string level, own, ownShare, total, totalShare, name;
    words >> level >> own >> ownShare >> total >> totalShare >> name;
    ASSERT_EQ(level, "[info]") << first;
    // The loop's lines (compiled code is charged to the loop's head or its body).
    EXPECT_TRUE(name == "lua/game/Work.lua:4" || name == "lua/game/Work.lua:5") << out;
    EXPECT_GT(std::stod(ownShare), 50.0) << out;

    // The folded stacks: "frame;frame;... count", the author's paths, the caller below the callee.
    const std::string folded = Slurp(dir / "profile.folded");
    ASSERT_FALSE(folded.empty());
    std::istringstream lines(folded);
    bool heavy = false;
    for (std::string line; std::getline(lines, line);)
    {
        const size_t space = line.rfind(' ');
        ASSERT_NE(space, std::string::npos) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789", space + 1), std::string::npos) << line;
        heavy = heavy || line.find("lua/Main.lua:6;lua/game/Work.lua:4 ") != std::string::npos ||
                line.find("lua/Main.lua:6;lua/game/Work.lua:5 ") != std::string::npos;
    }
    EXPECT_TRUE(heavy) << folded;
}
