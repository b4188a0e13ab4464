// Reload on save through real file writes into a running game's source tree: a changed module's
// functions run where the game holds them (a behaviour's Update the host keeps), tables keep their
// state, Main.onReload hears of it, and a syntax or run-time error leaves the old version running.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

const char* MAIN = R"(Main = {}
local Words = require "game.Words"
local Counter = { n = 0 }
local STEP = 1
local last
local Ticker = {}
function Ticker:Update()
    Counter.n = Counter.n + STEP
    local said = Words.Say()
    if said ~= last then
        last = said
        Util.Log("said " .. said .. " counter " .. Counter.n)
    end
    if Time.frame == 10 then Util.Log("ready") end
end
function Main.main() Util.AddLuaScript(SceneObject.New("Ticker"), Ticker) end
function Main.onReload(name) Util.Log("onReload " .. name .. " counter " .. Counter.n) end
)";

std::string Words(const std::string& word)
{
    return "local W = {}\nfunction W.Say() return '" + word + "' end\nreturn W\n";
}

// Writes a file the way an editor saves: the whole text to a temporary name, then moved in place.
void Save(const fs::path& path, const std::string& text)
{
    const fs::path temp = path.string() + ".tmp";
    Put(temp, text);
    fs::rename(temp, path);
}

// A 2x2 PNG of one colour.
std::string Png(engine::Color32 colour)
{
    engine::Texture texture(2, 2);
    texture.Fill(colour);
    const std::vector<uint8_t> bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

std::string Paint(double green)
{
    return R"({ "name": "Paint", "shader": "Unlit/Color", "properties": { "_Color": { "color": [0, )" +
           std::to_string(green) + R"(, 0, 1] } } })";
}

std::string Thing(const std::string& name)
{
    return R"({ "objects": [ { "name": ")" + name + R"(" } ] })";
}

// Holds a texture and a material of the bundle from the start and loads the template again and
// again: what it logs is what the game sees of the same objects after a save.
const char* ASSETS_MAIN = R"(Main = {}
local last
local rm
local function Probe()
    rm:LoadPrefab("art.quenta3d", "Thing", function(list)
        local r = Main.dot:GetPixel(0, 0)
        local thing = Scene.Instantiate(list[1])
        local line = string.format("probe pixel %.2f paint %.2f thing %s", r, Main.paint.color.g, thing.name)
        Scene.Destroy(thing)
        if line ~= last then last = line; Util.Log(line) end
        Timer.Delay(0.1, Probe)
    end)
end
function Main.main()
    rm = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    rm:Initialize("PublishAssets", function()
        rm:LoadAsset("art.quenta3d", "Dot", Texture, function(list)
            Main.dot = list[1]
            rm:LoadAsset("art.quenta3d", "Paint", Material, function(materials)
                Main.paint = materials[1]
                Probe()
            end)
        end)
    end)
end
)";

class Reload : public ::testing::Test
{
protected:
    void Start(const std::string& main = MAIN)
    {
        Put(dir / "src/lua/Main.lua", main);
        Put(dir / "src/lua/game/Words.lua", Words("one"));
        std::vector<std::string> args{Player(),  "run",        dir / "src", "--data", dir / "data",
                                      "--watch", "--realtime", "--seconds", "120"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
    }
    void TearDown() override
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits until the log has a line matching `pattern` after what was already seen; its match.
    std::smatch Expect(const std::string& pattern, double seconds = 20)
    {
        const std::regex re(pattern);
        std::smatch m;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            m_Text = Slurp(log);
            if (std::regex_search(m_Text.cbegin() + std::ptrdiff_t(m_Seen), m_Text.cend(), m, re))
            {
                m_Seen = size_t(m[0].second - m_Text.cbegin());
                return m;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ADD_FAILURE() << "no line matching " << pattern << " in\n" << m_Text.substr(m_Seen);
        return m;
    }

    TempFolder dir;
    std::string log = dir / "player.log";
    pid_t pid = 0;

private:
    std::string m_Text;
    size_t m_Seen = 0;
};

} // namespace

TEST_F(Reload, SavedModulesRunInTheGameAndBrokenOnesLeaveTheOldRunning)
{
    Start();
    Expect("said one counter 1\n");
    Expect("ready");

    // The module's function changes where the behaviour reaches it through the module table.
    Save(dir / "src/lua/game/Words.lua", Words("two"));
    Expect("reload: lua/game/Words.lua \\(1 functions replaced");
    Expect("onReload game.Words counter [0-9]+");
    const long counted = std::stol(Expect("said two counter ([0-9]+)")[1]);

    // Main again: the Update the host holds for the behaviour is the new one (it logs "SAID"), the
    // counter table kept counting, and the step (a number) took its new value.
    std::string main = std::regex_replace(std::string(MAIN), std::regex("said "), "SAID ");
    main = std::regex_replace(main, std::regex("local STEP = 1"), "local STEP = 1000");
    Save(dir / "src/lua/Main.lua", main);
    Expect("reload: lua/Main.lua \\([0-9]+ functions replaced, [1-9][0-9]* held elsewhere\\)");
    const std::smatch reloaded = Expect("onReload Main counter ([0-9]+)");
    const long before = std::stol(reloaded[1]);
    EXPECT_GE(before, counted) << "the counter's table was made anew\n" << Slurp(log);
    const std::smatch after = Expect("SAID two counter ([0-9]+)");
    EXPECT_GE(std::stol(after[1]), before + 1000);

    // A syntax error and a run-time error: logged, and the game plays on with the old version.
    Save(dir / "src/lua/game/Words.lua", "local W = {}\nfunction W.Say( return 1 end\nreturn W\n");
    Expect("\\[error\\] reload: lua/game/Words.lua: lua/game/Words.lua:2: .*the old version keeps running");
    Save(dir / "src/lua/game/Words.lua",
         "local W = {}\nfunction W.Say() return 'bad' end\nerror('not today')\n");
    Expect("\\[error\\] reload: lua/game/Words.lua: lua/game/Words.lua:3: not today");
    Save(dir / "src/lua/game/Words.lua", Words("three"));
    Expect("SAID three counter");
    EXPECT_EQ(Slurp(log).find("said bad"), std::string::npos);
    EXPECT_EQ(Slurp(log).find("SAID bad"), std::string::npos);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game stopped";
}

TEST_F(Reload, SavedTexturesAndMaterialsChangeInPlaceAndTemplatesOnTheNextLoad)
{
    Put(dir / "src/bundles/Art/Dot.png", Png({255, 0, 0, 255}));
    Put(dir / "src/bundles/Art/Paint.mat.json", Paint(0.25));
    Put(dir / "src/bundles/Art/Thing.prefab.json", Thing("ThingA"));
    Start(ASSETS_MAIN);
    Expect("probe pixel 1.00 paint 0.25 thing ThingA");

    Save(dir / "src/bundles/Art/Dot.png", Png({0, 0, 0, 255}));
    Expect("reload: bundle art.quenta3d: changed in place: Dot; new on the next load: none");
    Expect("probe pixel 0.00 paint 0.25 thing ThingA");
    Save(dir / "src/bundles/Art/Paint.mat.json", Paint(0.75));
    Expect("changed in place: Paint;");
    Expect("probe pixel 0.00 paint 0.75 thing ThingA");
    Save(dir / "src/bundles/Art/Thing.prefab.json", Thing("ThingB"));
    Expect("new on the next load: Thing");
    Expect("probe pixel 0.00 paint 0.75 thing ThingB");

    // A broken material is an error; what the game holds stays as it was.
    Save(dir / "src/bundles/Art/Paint.mat.json", "{ not json");
    Expect("\\[error\\] AssetBundle: cannot load asset Paint of bundle art.quenta3d");
    Save(dir / "src/bundles/Art/Dot.png", "not a picture");
    Expect("\\[error\\] AssetBundle: cannot load asset Dot of bundle art.quenta3d: not a PNG");
    Save(dir / "src/bundles/Art/Paint.mat.json", Paint(0.5));
    Save(dir / "src/bundles/Art/Dot.png", Png({255, 255, 255, 255}));
    Expect("probe pixel 1.00 paint 0.50 thing ThingB");
}
