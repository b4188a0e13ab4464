#include "assets/AssetsTestSupport.h"
#include "assets/ResourceManager.h"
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
    ASSERT_TRUE(lua.Run(R"(
        got = {}
        ready = false
        rm:Initialize("PublishAssets", function() ready = true end)
    )"));
    app.Step(3);
    ASSERT_TRUE(lua.Bool("ready"));
    ASSERT_TRUE(lua.Run(R"(
        local function mark(o) return o and "T" or "nil" end
        rm:LoadLuaPrefab("UI.quenta3d", {"Coin", "Missing", "Hero"}, function(objects)
            got[#got + 1] = mark(objects[1]) .. "," .. mark(objects[2]) .. "," .. mark(objects[3])
        end)
        rm:LoadPrefab("ui.quenta3d", "Hero", function(objects) got[#got + 1] = "one:" .. mark(objects[1]) end)
    )"));
    app.Step(10);
    EXPECT_EQ(lua.Number("#got"), 2);
    EXPECT_EQ(lua.String("got[1]"), "T,nil,T");
    EXPECT_EQ(lua.String("got[2]"), "one:T");
    EXPECT_EQ(rm->ReferenceCount("ui.quenta3d"), 2);
    ASSERT_TRUE(lua.Run(R"(rm:UnloadAssetBundle("ui.quenta3d"); rm:UnloadAssetBundle("ui.quenta3d"))"));
    EXPECT_FALSE(rm->IsLoaded("ui.quenta3d"));
    EXPECT_EQ(lua.String("tostring(rm:ResourceLoad('Nothing'))"), "nil");
}

} // namespace
} // namespace Tessary
