// A hero template and a self-ending effect played by the real player, the way a game script uses
// them: the effect rides root 0, its particles are drawn while they live, its onFinish disposes it,
// and a script disposes the hero.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/render/Texture.h"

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

// The script takes GAnimBehaviour from the instantiated root, so that component has to stay on the
// outermost object and not on View or Render.
const char* HERO = R"({ "objects": [ { "name": "Hero",
  "components": [ { "type": "GAnimBehaviour" } ],
  "children": [ { "name": "View", "components": [ { "type": "AnimationStateMachine" } ],
    "children": [ { "name": "Render", "components": [ { "type": "MeshRenderer" } ] } ] } ] } ] })";

// The start colour has to agree with the thresholds in Lit: 1, 0.8, 0.1 is about 255, 204, 26 in
// bytes, which passes red above 200, green above 150 and blue below 100. A bluer or darker spark
// would be drawn and still count as nothing.
const char* SPARK = R"({ "objects": [ { "name": "Spark",
  "components": [
    { "type": "ParticleSystem", "fields": { "startSpeed": 1.5, "startSize": 0.6, "startLifetime": 0.8,
      "emissionRate": 40, "shapeAngle": 30, "startColor": [1, 0.8, 0.1, 1], "playOnAwake": false } },
    { "type": "ParticleRenderer" },
    { "type": "GEffect" } ] } ] })";

// onFinish is set before the effect is attached and given its lifetime, so the handler is in place
// whenever the end comes. The hero is disposed twice in a row on frame 70, so the run also covers
// a repeated Dispose, and it happens before the snapshot of frame 85.
const char* MAIN = R"(Main = {}
function Main.main()
    local eye = SceneObject.New("Eye")
    eye:AddComponent(Camera)
    eye.transform:SetPosition(0, 1, -6)
    local rm = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    rm:Initialize("PublishAssets", function()
        rm:LoadPrefab("heroes.quenta3d", {"Hero", "Spark"}, function(objs)
            local hero = Scene.Instantiate(objs[1]):GetComponent(GAnimBehaviour)
            hero:Init()
            hero:SetEuler(-90, 0, 0) -- root 0 points the effect upwards
            local fx = Scene.Instantiate(objs[2]):GetComponent(GEffect)
            fx.onFinish = function()
                Util.Log("scene: effect finished " .. tostring(fx:IsFinish()))
                fx:Dispose()
            end
            hero:AddAutoEffect(fx, 0)
            fx:SetLifeTime(1)
            hero.onUpdate = function() if Time.frame == 70 then hero:Dispose(); hero:Dispose() end end
            hero.onDestroy = function() Util.Log("scene: hero gone, disposed " .. tostring(hero.IsDisposed)) end
        end)
    end)
end
)";

// Pixels that are not the camera's background: the particles.
int Lit(const fs::path& png)
{
    // An image that fails to load gives -1, which fails both the "more than 20" and the "exactly
    // 0" check, so a missing snapshot can't pass for an empty scene.
    const std::string bytes = Slurp(png);
    engine::Texture image;
    if (!image.LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end())))
        return -1;
    // The corner pixel stands for the background, so the effect must stay clear of it.
    const engine::Color32 background = image.GetPixel32(0, 0);
    int lit = 0;
    // Every second pixel in each direction is sampled, so the count is about a quarter of the lit
    // area.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
        {
            const engine::Color32 c = image.GetPixel32(x, y);
            lit += c.r > 200 && c.g > 150 && c.b < 100 && !(c == background) ? 1 : 0;
        }
    return lit;
}

TEST(SceneObjectsPlayer, AnEffectOnAHeroShowsWhileItLivesAndBothAreDisposed)
{
    if (!fs::exists(Player()))
        GTEST_SKIP() << "the player binary is not built: " << Player();
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    Put(dir / "src/bundles/heroes/Hero.prefab.json", HERO);
    Put(dir / "src/bundles/heroes/Spark.prefab.json", SPARK);
    const std::string log = dir / "run.log";
    // The && runs the game only if packing succeeded, and >> keeps the pack output in the same
    // log.
    const std::string command =
        "cd '" + dir.path() + "' && '" + Player() + "' pack src game >'" + log + "' 2>&1 && '" + Player() +
        "' run game --data data --frames 90 --strict --snapshot-at 20,85 --out shots >>'" + log + "' 2>&1";
    // The result is a wait status, not an exit code, hence the macros below.
    const int raw = std::system(command.c_str());
    const std::string out = Slurp(log);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_NE(out.find("scene: effect finished true"), std::string::npos) << out;
    EXPECT_NE(out.find("scene: hero gone, disposed true"), std::string::npos) << out;
    EXPECT_EQ(out.find("without call Dispose"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_GT(Lit(dir / "shots/frame_000020.png"), 20);
    // By now the effect has finished and the hero is gone, so no sampled pixel may have the
    // spark's colour.
    EXPECT_EQ(Lit(dir / "shots/frame_000085.png"), 0);
}

} // namespace
