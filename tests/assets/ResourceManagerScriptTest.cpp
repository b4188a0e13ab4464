/*
 * Drives the resource manager from Lua. Each test writes bundles and a manifest into a temporary
 * application, gives the manager to the script state as the global rm, and lets a script queue
 * loads with callbacks. The world is then stepped, because results arrive over frames, and the
 * checks read the globals that the callbacks filled.
 */
#include "assets/AssetsTestSupport.h"
#include "assets/ResourceManager.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{
using namespace Tessary::testing;

TEST(ResourceManagerScripts, LuaFunctionsGetTheArrayOnceAndAreReleased)
{
    PackagedApp app;
    app.AddBundle("ui.quenta3d", {"Hero", "Coin"});
    app.AddManifest({{"ui.quenta3d", {}}});
    auto* rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
    tessary::test::LuaFixture lua;
    lua.State().SetGlobal("rm", static_cast<engine::Object*>(rm));
    // These are globals because the later chunks and the C++ checks read them after this chunk has
    // ended.
    ASSERT_TRUE(lua.Run(R"(
        got = {}
        ready = false
        rm:Initialize("PublishAssets", function() ready = true end)
    )"));
    app.Step(3);
    ASSERT_TRUE(lua.Bool("ready"));
    // Each result is read by its index, since an asset that is not found leaves nil in its place
    // and the order follows the request, not the bundle.
    ASSERT_TRUE(lua.Run(R"(
        local function mark(o) return o and "T" or "nil" end
        rm:LoadLuaPrefab("UI.quenta3d", {"Coin", "Missing", "Hero"}, function(objects)
            got[#got + 1] = mark(objects[1]) .. "," .. mark(objects[2]) .. "," .. mark(objects[3])
        end)
        rm:LoadPrefab("ui.quenta3d", "Hero", function(objects) got[#got + 1] = "one:" .. mark(objects[1]) end)
    )"));
    app.Step(10);
    // After ten frames there are still just two entries, so neither callback ran twice.
    EXPECT_EQ(lua.Number("#got"), 2);
    EXPECT_EQ(lua.String("got[1]"), "T,nil,T");
    EXPECT_EQ(lua.String("got[2]"), "one:T");
    EXPECT_EQ(rm->ReferenceCount("ui.quenta3d"), 2);
    // Two requests hold two references, so the bundle goes only with the second unload.
    ASSERT_TRUE(lua.Run(R"(rm:UnloadAssetBundle("ui.quenta3d"); rm:UnloadAssetBundle("ui.quenta3d"))"));
    EXPECT_FALSE(rm->IsLoaded("ui.quenta3d"));
    EXPECT_EQ(lua.String("tostring(rm:ResourceLoad('Nothing'))"), "nil");
}

// Textures, sprites (and any other asset class) reach scripts through the same queue as templates.
TEST(ResourceManagerScripts, ScriptsLoadAssetsOfAnyClassByTheClassTable)
{
    PackagedApp app;
    // Unequal sides make a swap of width and height show up in the checks.
    engine::Texture coin(3, 2);
    coin.SetPixel32(0, 0, {255, 0, 0, 255});
    engine::AssetBundleBuilder art("art.quenta3d");
    art.AddFile("icons/coin.png", coin.EncodeToPNG());
    art.AddFile("Hero.prefab.json", Bytes(TemplateJson("Hero")));
    WriteBytes(app.Streaming("art.quenta3d"), art.Build());
    app.AddManifest({{"art.quenta3d", {}}});
    auto* rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
    tessary::test::LuaFixture lua;
    lua.State().SetGlobal("rm", static_cast<engine::Object*>(rm));
    // The loads are queued inside the Initialize callback, so they start once the manifest is
    // there. The file icons/coin.png is found as both "coin" and "Coin".
    ASSERT_TRUE(lua.Run(R"(
        rm:Initialize("PublishAssets", function()
            rm:LoadAsset("art.quenta3d", "coin", Texture, function(list) texture = list[1] end)
            rm:LoadAsset("art.quenta3d", {"Coin", "Hero"}, Sprite, function(list) sprite, notSprite = list[1], list[2] end)
        end)
    )"));
    app.Step(10);
    EXPECT_EQ(lua.String("string.format('%dx%d', texture.width, texture.height)"), "3x2");
    EXPECT_EQ(lua.String("string.format('%dx%d', sprite.texture.width, sprite.texture.height)"), "3x2");
    EXPECT_EQ(lua.Bool("sprite.texture == texture"), true) << "one texture behind both";
    EXPECT_EQ(lua.String("tostring(notSprite)"), "nil") << "a template is no sprite";
    // References count requests, not assets: the second request asks for two assets and still adds
    // one.
    EXPECT_EQ(rm->ReferenceCount("art.quenta3d"), 2);
}

} // namespace
} // namespace Tessary
