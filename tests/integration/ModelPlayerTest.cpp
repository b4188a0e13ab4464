// A committed glTF character through the real player, as a game team uses one: the packer imports
// it from a bundle folder, a script loads it with LoadPrefab, walks it and then attacks with
// SetAnimInteger, hears the attack's clip event, and the snapshots show it lit and moving.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

// The whole game is this one Main.lua. The hero exists only once two nested callbacks have run,
// Initialize's and then LoadPrefab's, so both must finish before frame 30: onUpdate compares
// Time.frame with exactly 30, and a hero loaded later would never switch from state 1 to the
// attack, state 2.
const char* MAIN = R"(Main = {}
function Main.main()
    local eye = SceneObject.New("Eye")
    eye:AddComponent(Camera)
    eye.transform:SetPosition(0, 1.1, -3)
    local sun = SceneObject.New("Sun")
    sun:AddComponent(Light)
    sun.transform:SetEulerAngles(40, 30, 0)
    local state = AnimationStateMachine.NameId("State")
    local rm = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    rm:Initialize("PublishAssets", function()
        rm:LoadPrefab("characters.quenta3d", "hero", function(list)
            local hero = Scene.Instantiate(list[1]):GetComponent(GAnimBehaviour)
            hero:Init()
            hero:SetEuler(0, 180, 0)
            hero:SetFrameEventCallback(function(i) Util.Log("models: event " .. i .. " at frame " .. Time.frame) end)
            hero:SetAnimInteger(state, 1)
            hero.onUpdate = function()
                if Time.frame == 30 then hero:SetAnimInteger(state, 2) end
            end
        end)
    end)
end
)";

struct Picture
{
    engine::Texture image;
    explicit Picture(const fs::path& png)
    {
        const std::string bytes = Slurp(png);
        image.LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};

TEST(ModelPlayer, AGlbInABundleFolderIsLoadedAnimatedAndDrawnLitAndSkinned)
{
    if (!fs::exists(Player()))
        GTEST_SKIP() << "the player binary is not built: " << Player();
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    const fs::path characters = fs::path(TESSARY_SOURCE_DIR) / "content/models/characters";
    fs::create_directories(dir / "src/bundles/characters");
    // The folder name is what the script relies on: files under src/bundles/characters are loaded
    // from "characters.quenta3d".
    for (const char* file : {"hero.glb", "hero.model.json"})
        fs::copy_file(characters / file, dir / (std::string("src/bundles/characters/") + file));
    const std::string log = dir / "run.log";
    // The cd lets pack and run use relative paths. The && makes a failed pack skip the run and
    // pass its status on, and the second command appends with >> so that one log holds the output
    // of both.
    const std::string command =
        "cd '" + dir.path() + "' && '" + Player() + "' pack src game >'" + log + "' 2>&1 && '" + Player() +
        "' run game --data data --frames 50 --strict --snapshot-at 10,14,45 --out shots >>'" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    const std::string out = Slurp(log);
    // An assertion, since without a finished run there are no snapshots to read below.
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    // The attack state is entered in frame 30's animation step; its event, 0.3 s in, nine frames on.
    EXPECT_NE(out.find("models: event 1 at frame 39"), std::string::npos) << out;

    // Both frames come before the switch at frame 30, so the difference between them is the walk
    // and not the attack.
    const Picture a(dir / "shots/frame_000010.png"), b(dir / "shots/frame_000014.png");
    ASSERT_GT(a.image.width(), 0);
    // One corner pixel stands for the whole background, so the scene must keep that corner empty
    // and the background one flat colour.
    const engine::Color32 background = a.image.GetPixel32(0, a.image.height() - 1);
    int body = 0, moved = 0, shades = 0;
    uint8_t darkest = 255, brightest = 0;
    for (int y = 0; y < a.image.height(); ++y)
        for (int x = 0; x < a.image.width(); ++x)
        {
            const engine::Color32 c = a.image.GetPixel32(x, y);
            if (c == background)
                continue;
            ++body;
            // Only pixels the hero covers in frame 10 are compared; ground it newly covers in
            // frame 14 is not counted.
            moved += c == b.image.GetPixel32(x, y) ? 0 : 1;
            // The cloth's blue, lit differently on faces turned differently.
            if (c.b > c.r + 40)
            {
                // The bytes are widened to int before the addition, so a red of 230 asks for a
                // blue above 270 and fails instead of wrapping round.
                ++shades;
                darkest = std::min(darkest, c.b);
                brightest = std::max(brightest, c.b);
            }
        }
    EXPECT_GT(body, 2000) << "the hero is drawn";
    EXPECT_GT(moved, 200) << "walking moves it between frames 10 and 14";
    EXPECT_GT(shades, 500);
    // With no blue pixel at all this is 0 - 255 = -255, which fails too.
    EXPECT_GT(brightest - darkest, 40) << "lit: its faces are not all one shade";
}

} // namespace
