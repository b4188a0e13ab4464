/*
 * Runs Lua scripts against a live world and checks the result from both sides. Each script leaves
 * its results in globals, which the tests read back through the Lua fixture, while the world is
 * asked directly for the objects it holds. Destroying a scene object takes effect when the world
 * steps, so checks before and after a step can differ. Refused calls are checked by the text of
 * the script error.
 */
#include "SerialTestClasses.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include "engine/render/Texture.h"
#include "engine/scene/RuntimeAssets.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/Template.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace
{
// Joins the captured messages so that a failing script shows its own error in the test output.
std::string LogText(const CaptureLogSink& log)
{
    std::string text;
    for (const LogEntry& e : log.Entries())
        text += e.message + "\n";
    return text;
}
} // namespace

TEST(SceneBindings, ScriptsMakeFindMoveCopyAndDestroyObjects)
{
    TestWorld w;
    tessary::test::LuaFixture lua;
    // Names without "local" are globals, which is what lets the checks below read them. The root
    // is copied before the arm is, so the copy has a single child.
    ASSERT_TRUE(lua.Run(R"(
        root = SceneObject.New("Root")
        root.tag = "Boss"
        root.layer = 5
        local arm = SceneObject.New("Arm")
        arm.transform:SetParent(root.transform)
        root.transform:SetPosition(1, 2, 3)
        arm.transform:SetLocalPosition(0, 1, 0)
        arm:AddComponent(SerialLinker)
        copy = Scene.Instantiate(root)
        under = Scene.Instantiate(arm, root.transform)
        px, py, pz = copy.transform:Find("Arm"):GetPosition()
        found = SceneObject.FindWithTag("Boss") == root
        childName = root.transform:GetChild(1).name
        hasLinker = copy:GetComponentInChildren(SerialLinker) ~= nil
        Scene.Destroy(arm)
    )")) << LogText(lua.Log());
    // The copy keeps the root's place at (1, 2, 3), and its arm sits at local (0, 1, 0), which
    // gives (1, 3, 3).
    EXPECT_EQ(lua.Number("px"), 1);
    EXPECT_EQ(lua.Number("py"), 3);
    EXPECT_EQ(lua.Number("pz"), 3);
    EXPECT_TRUE(lua.Bool("found"));
    EXPECT_TRUE(lua.Bool("hasLinker"));
    EXPECT_EQ(lua.String("childName"), "Arm");
    EXPECT_EQ(lua.Number("copy.layer"), 5);
    // The arm and its copy both count: the arm was destroyed in the script but stays a child until
    // the frame ends.
    EXPECT_EQ(lua.Number("root.transform.childCount"), 2);

    w.Step(); // Destroy acts at the end of the frame
    EXPECT_EQ(lua.Number("root.transform.childCount"), 1);
    EXPECT_TRUE(lua.Bool("copy.activeInHierarchy"));
}

TEST(SceneBindings, ScriptsInstantiateTemplates)
{
    TestWorld w;
    tessary::test::LuaFixture lua;
    auto tpl = LoadTemplate(R"({"objects": [{"name": "Coin", "children": [{"name": "Shine"}]}]})", "Coin");
    // Lua is handed a plain pointer, so tpl has to stay in scope while scripts use the template.
    lua.SetObject("coin", tpl.get());
    ASSERT_TRUE(lua.Run(R"(
        local a = Scene.Instantiate(coin)
        shines = a.transform.childCount
        name = a.name
    )")) << LogText(lua.Log());
    EXPECT_EQ(lua.Number("shines"), 1);
    EXPECT_EQ(lua.String("name"), "Coin");
    EXPECT_NE(w->Find("Coin"), nullptr);
}

TEST(SceneBindings, PositionsTakeTheFastPath)
{
    const reflect::ClassInfo* t = reflect::FindClass("Transform");
    ASSERT_NE(t, nullptr);
    for (const char* name : {"GetPosition", "SetPosition", "GetLocalPosition", "SetLocalPosition"})
    {
        SCOPED_TRACE(name);
        const reflect::MethodInfo* m = t->FindMethod(name);
        ASSERT_NE(m, nullptr);
        // A method can be registered and work without a leaf, so finding it is not enough to show
        // the fast path.
        EXPECT_TRUE(m->HasLeaf());
    }
}

// Scripts may free only what the scene owns. Anything else is somebody else's (a bundle's asset, a
// built-in shader, a caller's stack object): freeing it used to crash later, at exit or on reuse.
TEST(SceneBindings, DestroyRefusesWhatTheSceneDoesNotOwn)
{
    TestWorld w;
    tessary::test::LuaFixture lua;
    auto tpl = LoadTemplate(R"({"objects": [{"name": "Coin"}]})", "Coin");
    Texture picture(2, 2, "Cached");
    lua.SetObject("coin", tpl.get());
    lua.SetObject("picture", &picture);
    // The object is a Lua expression pasted into the call, and the kind is the class name the
    // error has to give.
    struct Case
    {
        const char* object;
        const char* kind;
    };
    for (const Case& c : {Case{"coin", "Template"}, Case{"picture", "Texture"},
                          Case{"Shader.Find('Unlit/Texture')", "Shader"}})
    {
        const std::string error = lua.Error(std::string("Scene.Destroy(") + c.object + ")");
        EXPECT_NE(error.find("Scene.Destroy: the " + std::string(c.kind)), std::string::npos) << error;
        // A destroy waits for the end of the frame, so stepping here would bring out one that was
        // queued despite the error.
        w.Step();
    }
    EXPECT_EQ(picture.width(), 2);
    ASSERT_TRUE(lua.Run("Scene.Instantiate(coin)")) << LogText(lua.Log());
    EXPECT_NE(w->Find("Coin"), nullptr);

    // What the scene keeps for scripts goes at once, and its handle answers nil.
    ASSERT_TRUE(lua.Run("m = Material.New() Scene.Destroy(m) gone = m == nil or not pcall(function() "
                        "return m.name end)"))
        << LogText(lua.Log());
    // Either outcome passes: the handle compares equal to nil, or reading a field through it
    // raises an error.
    EXPECT_TRUE(lua.Bool("gone"));
    EXPECT_EQ(w->GetSystem<RuntimeAssets>().Count(), 0u);
}

TEST(SceneBindings, CopyingIntoItselfAndNestingTooDeepAreScriptErrors)
{
    TestWorld w;
    tessary::test::LuaFixture lua;
    ASSERT_TRUE(lua.Run("root = SceneObject.New('Root') child = SceneObject.New('Child') "
                        "child.transform:SetParent(root.transform)"));
    EXPECT_NE(lua.Error("Scene.Instantiate(root, child.transform)").find("into itself"), std::string::npos);
    // Top has depth 0, so L1000 reaches the limit and parenting L1001 raises the error, long
    // before the loop would end.
    const std::string deep = lua.Error(R"(
        local last = SceneObject.New('Top')
        for i = 1, 5000 do
            local o = SceneObject.New('L' .. i)
            o.transform:SetParent(last.transform)
            last = o
        end)");
    EXPECT_NE(deep.find("past the limit of 1000"), std::string::npos) << deep;
}
