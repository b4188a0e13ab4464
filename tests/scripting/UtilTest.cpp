/*
 * Exercises the Util helpers directly from C++ and through the names that scripts see. Objects are
 * made in the fixture's world and handed to scripts by name with SetObject; results come back
 * through Num, Str or asserts inside the script. Calls that destroy or replace objects are
 * followed by a world step before the outcome is counted. The HostSettings functions and the
 * unload hook are shared by the whole process, so the tests that replace them put them back before
 * they end.
 */
#include "ScriptHostFixture.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "framework/HostSettings.h"
#include "scripting/Util.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace Tessary;

namespace
{

class UtilTest : public test::ScriptHostFixture
{
};

TEST_F(UtilTest, ConversionsTakeNumbersNumericStringsAndBooleans)
{
    struct Case
    {
        const char* expr;
        const char* expected; // the result as text, or the start of "error: ..."
    };
    // Int rounds a number to the nearest whole one and sends ties to the even neighbour: 2.5 gives
    // 2, while -3.5 gives -4. A numeric string must already be whole, so '4.2' is an error
    // although the number 3.7 is accepted. 2^31 is one past the largest 32-bit integer and raises
    // an error instead of wrapping.
    const Case cases[] = {
        {"Util.Int(3.7)", "4"},
        {"Util.Int(2.5)", "2"}, // half to even
        {"Util.Int(-3.5)", "-4"},
        {"Util.Int(' 42 ')", "42"},
        {"Util.Int('-7')", "-7"},
        {"Util.Int(true)", "1"},
        {"Util.Int(false)", "0"},
        {"Util.Int(2^31)", "error"},
        {"Util.Int('4.2')", "error"},
        {"Util.Int('abc')", "error"},
        {"Util.Int({})", "error"},
        {"Util.Int(nil)", "error"},
        {"Util.Long('9000000000')", "9000000000"},
        {"Util.Long(2^40 + 0.5)", "1099511627776"},
        {"Util.Float(math.pi)", "3.14"},
        {"Util.Float(2)", "2"},
        {"Util.Float(0.125)", "0.12"}, // the tie goes to the even digit
        {"Util.Float(0.375)", "0.38"},
        {"Util.Float('1.005e2')", "100.5"},
        {"Util.Float(true)", "1"},
        {"Util.Float('x')", "error"},
        {"Util.Float(hero)", "error"},
    };
    // With hero set, Util.Float(hero) passes a real object; without it the case would only test
    // nil.
    SetObject("hero", world.Create("Hero"));
    for (const Case& c : cases)
    {
        // A float result reads back through a double: seven digits show what the float holds.
        const std::string format = std::string(c.expr).find("Float") != std::string::npos ? "%.7g" : "%.15g";
        // The expression runs inside pcall, so a raised error turns into text starting with
        // "error: " and the remaining cases still run.
        const std::string code = "local ok, v = pcall(function() return " + std::string(c.expr) +
                                 " end)\nif ok then return string.format('" + format +
                                 "', v) else return 'error: ' .. tostring(v) end";
        // Each case leaves its result on the Lua stack. Going back to this height stops the stack
        // from growing over the table.
        const int top = lua_gettop(L());
        ASSERT_TRUE(manager->GetState()->Load(code, "=case") && manager->GetState()->PCall(0, 1));
        // The text is copied into a std::string before the stack is cut back, because Lua only
        // keeps the pointer valid while the value is on the stack.
        const std::string got = lua_tostring(L(), -1);
        lua_settop(L(), top);
        // Only as many characters as the expected text has are compared, so "error" accepts any
        // error message.
        EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << c.expr << " -> " << got;
    }
}

TEST_F(UtilTest, RandomFormsAndTime)
{
    // Whole bounds leave out the upper one: Random(0, 1) can only give 0, and Random(3, 6) gives
    // 3, 4 or 5. With even draws, the chance that 200 of them miss one of the three is below 1 in
    // 10^34, so the check does not fail by luck. Bounds with a fraction may return either end.
    ASSERT_TRUE(Do(R"(
        for i = 1, 100 do assert(Util.Random(0, 1) == 0) end
        local seen = {}
        for i = 1, 200 do local v = Util.Random(3, 6); assert(v >= 3 and v < 6 and v % 1 == 0); seen[v] = true end
        assert(seen[3] and seen[4] and seen[5])
        local fractional = false
        for i = 1, 100 do
            local f = Util.Random(0.5, 1.5)
            assert(f >= 0.5 and f <= 1.5)
            fractional = fractional or f % 1 ~= 0.5
        end
        assert(fractional)
        now = Util.GetTime()
    )"));
    const double ms = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
    // GetTime counts milliseconds since the Unix epoch. The five seconds of slack cover the time
    // between the script's reading and this one.
    EXPECT_NEAR(Num("now"), ms, 5000);
}

TEST_F(UtilTest, ChildPeerGetAndAddOnEveryKindOfGo)
{
    // The tree is Root with children Panel and Sibling, and Button under Panel. Paths are
    // separated by slashes and start below the object they are given to.
    engine::SceneObject* root = world.Create("Root");
    engine::SceneObject* panel = world.Create("Panel", root->GetTransform());
    engine::SceneObject* button = world.Create("Button", panel->GetTransform());
    engine::SceneObject* sibling = world.Create("Sibling", root->GetTransform());
    auto* behaviour = button->AddComponent<LuaBehaviour>();
    SetObject("root", root);
    SetObject("panel", panel);
    SetObject("sibling", sibling);
    SetObject("behaviour", behaviour);

    EXPECT_EQ(Util::Child(root, "Panel/Button"), button);
    EXPECT_EQ(Util::Child(root->GetTransform(), "Panel/Button"), button);
    EXPECT_EQ(Util::Child(root, "Panel/Nope"), nullptr);
    // Peer searches from the parent: Panel's parent is Root, so "Sibling" is found there, and from
    // Sibling the path "Panel/Button" leads down the neighbouring branch.
    EXPECT_EQ(Util::Peer(panel, "Sibling"), sibling);
    EXPECT_EQ(Util::Peer(sibling->GetTransform(), "Panel/Button"), button);
    EXPECT_EQ(Util::Get<LuaBehaviour>(root, "Panel/Button"), behaviour);
    EXPECT_EQ(Util::Get<LuaBehaviour>(behaviour, ""), nullptr); // "" finds nothing below
    // The casts give the list a single element type. An object, a transform, a component and null
    // must all come back as null for a path that does not exist.
    for (engine::Object* go :
         {static_cast<engine::Object*>(root), static_cast<engine::Object*>(root->GetTransform()),
          static_cast<engine::Object*>(behaviour), static_cast<engine::Object*>(nullptr)})
        EXPECT_EQ(Util::Get<LuaBehaviour>(go, "No/Such/Path"), nullptr);

    ASSERT_TRUE(Do(R"(
        assert(Util.Child(root, "Panel/Button").name == "Button")
        assert(Util.Child(root.transform, "Panel").name == "Panel")
        assert(Util.Peer(panel, "Sibling").name == "Sibling")
        assert(Util.Get(root, "Panel/Button", LuaBehaviour) == behaviour)
        assert(Util.Get(root, "Panel/Missing", LuaBehaviour) == nil)
        assert(Util.Child(root, "Missing") == nil)
    )"));

    // Two behaviours are already present when the script adds one. Add replaces those of the same
    // type, so exactly one is left and not three.
    sibling->AddComponent<LuaBehaviour>();
    sibling->AddComponent<LuaBehaviour>();
    ASSERT_TRUE(Do("added = Util.Add(sibling.transform, LuaBehaviour)"));
    // The count is taken after a step, so a removal put off until the frame is processed has
    // happened by then.
    world.Step();
    const auto remaining = sibling->GetComponents<LuaBehaviour>();
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(Util::Add<LuaBehaviour>(nullptr), nullptr);
}

TEST_F(UtilTest, ClearChildDestroysEveryChildFromTheLast)
{
    engine::SceneObject* root = world.Create("Root");
    for (const char* name : {"A", "B", "C"})
        world.Create(name, root->GetTransform());
    SetObject("root", root);
    ASSERT_TRUE(Do("Util.ClearChild(root.transform)"));
    world.Step();
    EXPECT_EQ(root->GetTransform()->childCount(), 0);
    // A null transform is accepted; the test passes here simply by returning.
    Util::ClearChild(nullptr);
}

TEST_F(UtilTest, CallMethodNeedsTheScriptManager)
{
    ASSERT_TRUE(Do("Game = { Add = function(a, b) return a + b end }"));
    // The same arguments serve both C++ calls, so only the manager's presence differs between the
    // result 3 and the empty one.
    lua::Args args;
    args.Add(1);
    args.Add(2);
    EXPECT_EQ(Util::CallMethod("Game", "Add", args)[0].AsNumber(), 3);
    EXPECT_EQ(Num("Util.CallMethod('Game', 'Add', 4, 5)"), 9);
    // This comes last because the calls above need the manager. Without it CallMethod returns an
    // empty result and does not throw.
    AppFacade::Instance().RemoveManager("LuaManager");
    EXPECT_TRUE(Util::CallMethod("Game", "Add", args).Empty());
}

TEST_F(UtilTest, LoggingNetworkStateAndMemory)
{
    ASSERT_TRUE(Do("Util.Log('info line')\nUtil.LogWarning('warn line')\nUtil.LogError('error line')"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Info, "info line"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "warn line"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "error line"));

    // Carrier data counts as available but not as Wi-Fi; only the local network sets both.
    const std::pair<NetworkReachability, const char*> cases[] = {
        {NetworkReachability::NotReachable, "false false"},
        {NetworkReachability::ViaCarrierDataNetwork, "true false"},
        {NetworkReachability::ViaLocalAreaNetwork, "true true"},
    };
    for (const auto& [reach, expected] : cases)
    {
        // The value is copied into the lambda, so the stored function does not refer to the loop's
        // variable.
        HostSettings::Reachability = [r = reach] { return r; };
        EXPECT_EQ(Str("tostring(Util.NetAvailable) .. ' ' .. tostring(Util.IsWifi)"), expected);
    }
    HostSettings::Reset();

    int unloads = 0;
    // The hook refers to a local counter, so it must be cleared before this test returns.
    Util::UnloadUnusedAssets = [&] { ++unloads; };
    ASSERT_TRUE(Do("garbage = {} for i = 1, 1000 do garbage[i] = {} end garbage = nil\nUtil.ClearMemory()"));
    Util::UnloadUnusedAssets = nullptr;
    EXPECT_EQ(unloads, 1);
}

TEST_F(UtilTest, CheckRuntimeFileInTheEditor)
{
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the removal below clears what an earlier
    // process with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("tessary_runtime_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string publish = (root / "PublishAssets").string();
    const std::string framework = (root / "Tessary").string();
    HostSettings::PublishAssetsPath = [publish] { return publish; };
    HostSettings::FrameworkRoot = [framework] { return framework; };

    // Outside the editor the result is 0 even though neither folder exists. In the editor the
    // checks run in order: the published files.txt first (-1), then the script API folder (-2).
    HostSettings::IsEditor = [] { return false; };
    EXPECT_EQ(Util::CheckRuntimeFile(), 0); // not the editor
    HostSettings::IsEditor = [] { return true; };
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    fs::create_directories(publish);
    // A publish folder with some other file in it still gives -1, so it is files.txt that counts
    // and not the folder.
    std::ofstream(publish + "/other.txt") << "x";
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    std::ofstream(publish + "/files.txt") << "x";
    EXPECT_EQ(Util::CheckRuntimeFile(), -2);
    // An empty ScriptApi folder is treated like a missing one; the first file in it brings the
    // result to 0.
    fs::create_directories(framework + "/ScriptApi");
    EXPECT_EQ(Util::CheckRuntimeFile(), -2);
    std::ofstream(framework + "/ScriptApi/Util.lua") << "---@class Util";
    EXPECT_EQ(Num("Util.CheckRuntimeFile()"), 0);

    HostSettings::Reset();
    fs::remove_all(root);
}

} // namespace
