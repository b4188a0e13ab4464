// `tessary run SRC` on a content source tree: it plays as the packed game would (require, bundle
// names, data files in the data folder), sees an edit on the next run, and refuses what the packer
// refuses with the packer's own words.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

// What one command left behind: its exit code, with -1 for a process that did not exit by itself,
// and its standard output and error mixed in one text.
struct Result
{
    int status = -1;
    std::string out;
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// Runs the player through the shell with the temporary folder as working directory, so relative
// names in `args` such as "src" or "data1" land inside it. The paths are quoted, but `args` goes
// in as it is and the shell splits it into words. The log is overwritten by every call, so a
// Result holds the text of its own command alone.
Result Sh(const TempFolder& dir, const std::string& args)
{
    const std::string log = dir / "command.log";
    const std::string command =
        "cd '" + dir.path() + "' && '" + Player() + "' " + args + " >'" + log + "' 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(log)};
}

// Each log line stands for one thing a source tree must provide: a required module, a data file, a
// prefab from a bundle. The prefab line and App.Quit sit in the load callback, so a load that
// never finishes shows up as a missing line.
const char* MAIN = R"(Main = {}
local Words = require "game.Words"
function Main.main()
    Util.Log("game: " .. Words.Hello())
    Util.Log("game: data " .. Util.GetFileText(AppConst.PatchDataPath .. "config/level.txt"))
    local rm = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    rm:Initialize("PublishAssets", function()
        rm:LoadPrefab("props.quenta3d", "Crate", function(list)
            Util.Log("game: prefab " .. tostring(list[1] and list[1].name))
            App.Quit()
        end)
    end)
end
)";

void WriteGame(const TempFolder& dir, const std::string& word)
{
    Put(dir / "src/lua/Main.lua", MAIN);
    Put(dir / "src/lua/game/Words.lua",
        "local Words = {}\nfunction Words.Hello() return '" + word + "' end\nreturn Words\n");
    Put(dir / "src/data/config/level.txt", "level one");
    // The folder Props is the bundle that the script loads as "props.quenta3d", and
    // Crate.prefab.json is the prefab "Crate" in it.
    Put(dir / "src/bundles/Props/Crate.prefab.json", R"({ "objects": [ { "name": "Crate" } ] })");
}

} // namespace

TEST(SourceRun, PlaysTheTreeAsItsPackageWouldAndSeesAnEditOnTheNextRun)
{
    TempFolder dir;
    WriteGame(dir, "hello");
    const Result packed = Sh(dir, "pack src game");
    ASSERT_EQ(packed.status, 0) << packed.out;
    // Each run gets a data folder of its own; with a shared one, the source run could pass on
    // files the package run had unpacked.
    const Result fromPackage = Sh(dir, "run game --data data1 --frames 30 --strict");
    const Result fromSource = Sh(dir, "run src --data data2 --frames 30 --strict");
    for (const Result* r : {&fromPackage, &fromSource})
    {
        EXPECT_EQ(r->status, 0) << r->out;
        EXPECT_TRUE(r->Has("game: hello")) << r->out;
        EXPECT_TRUE(r->Has("game: data level one")) << r->out;
        EXPECT_TRUE(r->Has("game: prefab Crate")) << r->out;
    }
    EXPECT_TRUE(fromSource.Has("Player: " + dir / "src" + " on desktop")) << fromSource.out;
    // The same layout in the data folder: the unpacked bundles and data files under game/.
    for (const char* name : {"game/lua.quenta3d", "game/props.quenta3d", "game/config/level.txt"})
    {
        EXPECT_TRUE(fs::exists(fs::path(dir / "data1") / name)) << name;
        EXPECT_TRUE(fs::exists(fs::path(dir / "data2") / name)) << name;
    }

    // The tree changes but data2 stays, still holding the Lua bundle of the previous run. The new
    // word appears only if that bundle is replaced.
    WriteGame(dir, "edited");
    const Result again = Sh(dir, "run src --data data2 --frames 30 --strict");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(again.Has("game: edited")) << again.out;
}

TEST(SourceRun, RefusesWhatThePackerRefusesInItsWords)
{
    // `make` fills the tree, `args` is appended to the run command, and `says` is the expected
    // message, with SRC standing for the tree's path, unknown until the folder exists.
    struct Case
    {
        const char* what;
        std::function<void(const TempFolder&)> make;
        std::string args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"no entry script", [](const TempFolder& d) { Put(d / "src/lua/game/Other.lua", "return {}"); }, "",
         "the source " + std::string("SRC") + " has no lua/Main.lua"},
        {"a link out of the tree",
         [](const TempFolder& d)
         {
             Put(d / "src/lua/Main.lua", "Main = {}");
             Put(d / "outside.lua", "return {}");
             // The link lies inside the tree and its target beside it, so the message must name
             // the link.
             fs::create_symlink(d / "outside.lua", d / "src/lua/Outside.lua");
         },
         "", "the link SRC/lua/Outside.lua leads outside the source tree"},
        {"a data file the data folder uses itself",
         [](const TempFolder& d)
         {
             Put(d / "src/lua/Main.lua", "Main = {}");
             Put(d / "src/data/files.txt", "x");
         },
         "", "files.txt is a name the data folder or the content server uses itself"},
        {"android from a source", [](const TempFolder& d) { Put(d / "src/lua/Main.lua", "Main = {}"); },
         " --platform android", "an android application is a package"},
    };
    for (const Case& c : cases)
    {
        TempFolder dir;
        c.make(dir);
        std::string says = c.says;
        // Only the first SRC is replaced, which is enough because no case holds more than one.
        if (size_t at = says.find("SRC"); at != std::string::npos)
            says.replace(at, 3, fs::absolute(dir / "src").lexically_normal().string());
        const Result r = Sh(dir, "run src --data data --frames 3" + c.args);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        EXPECT_TRUE(r.Has("tessary: ")) << c.what << "\n" << r.out;
        EXPECT_TRUE(r.Has(says)) << c.what << ": expected " << says << "\n" << r.out;
        // The refusal must come before anything is unpacked into the data folder.
        EXPECT_FALSE(fs::exists(dir / "data/game")) << c.what;
    }
}
