/*
 * Checks how LuaBehaviour carries object events, frame steps and button clicks into Lua. A test
 * binds a table to an object with Util.AddLuaScript, or calls OnInit directly, then steps the
 * world or fires an event. The Lua functions add words to the global calls through note, and
 * joined turns them into one string, so a single comparison shows both which functions ran and in
 * what order. Errors raised while binding are caught with pcall; those raised during a frame are
 * looked for in the world's log.
 */
#include "ScriptHostFixture.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

using namespace Tessary;

namespace
{

class LuaBehaviourTest : public test::ScriptHostFixture
{
protected:
    void SetUp() override
    {
        ScriptHostFixture::SetUp();
        // The base SetUp has to come first, since it starts the interpreter that Do runs in. calls
        // is a global, so ClearCalls can swap in a new list and note and joined find it on their
        // next call.
        ASSERT_TRUE(Do("calls = {}\nfunction note(s) calls[#calls + 1] = s end\nfunction joined() return "
                       "table.concat(calls, ' ') end"));
        hero = world.Create("Hero");
        SetObject("hero", hero);
    }
    std::string Calls() { return Str("joined()"); }
    void ClearCalls() { ASSERT_TRUE(Do("calls = {}")); }

    engine::SceneObject* hero = nullptr;
};

TEST_F(LuaBehaviourTest, ForwardsLifeEventsToTheBoundTable)
{
    ASSERT_TRUE(Do(R"(
        T = {}
        function T:Awake(args) note("Awake" .. #args) end
        function T:Start() note("Start") end
        function T:OnEnable() note("OnEnable") end
        function T:OnDisable() note("OnDisable") end
        function T:Update() assert(self == T); note("U") end
        function T:LateUpdate() note("L") end
        function T:FixedUpdate() note("F") end
        function T:OnApplicationFocus(focus) note("Focus" .. tostring(focus)) end
        function T:OnDestroy() note("OnDestroy") end
        behaviour = Util.AddLuaScript(hero, T)
        assert(T.gameObject == hero and T.transform == hero.transform)
    )"));
    // Awake runs inside AddLuaScript, with an empty argument table. OnEnable is defined as well
    // but is not called at this point, although the object is active.
    EXPECT_EQ(Calls(), "Awake0");
    ClearCalls();
    world.Step();
    // Start, the fixed steps the first frame owes, Update, LateUpdate.
    const std::string first = Calls();
    // A frame of 1/30 s covers one whole fixed step of 0.02 s and part of another, so one or two F
    // are accepted.
    EXPECT_TRUE(first == "Start F U L" || first == "Start F F U L") << first;
    ClearCalls();
    world->SetApplicationFocus(false);
    hero->SetActive(false);
    // This step must add nothing: no U, L or F may stand between OnDisable and OnEnable in the
    // result. Destroying the object while it is active then gives OnDisable before OnDestroy.
    world.Step();
    hero->SetActive(true);
    world->DestroyNow(hero);
    EXPECT_EQ(Calls(), "Focusfalse OnDisable OnEnable OnDisable OnDestroy");
}

TEST_F(LuaBehaviourTest, NothingReachesScriptsBeforeInitialize)
{
    // The flag is static and SetUp has just turned it on. It has to be off before the table is
    // bound, because binding is what calls Awake.
    LuaBehaviour::initialize = false;
    ASSERT_TRUE(Do("T = {}\nfunction T:Awake() note('Awake') end\nfunction T:Start() note('Start') end\n"
                   "function T:Update() note('U') end\nbehaviour = Util.AddLuaScript(hero, T)"));
    world.Step();
    LuaBehaviour::initialize = true;
    world.Step(2);
    // Start already ran (silently) on the first frame; Update was never looked up, so it is not called.
    EXPECT_EQ(Calls(), "");
}

TEST_F(LuaBehaviourTest, ATableWithoutFrameFunctionsIsOffTheFrameLists)
{
    ASSERT_TRUE(Do("behaviour = Util.AddLuaScript(hero, {})"));
    auto* b = hero->GetComponent<LuaBehaviour>();
    ASSERT_NE(b, nullptr);
    // A set bit means that the step does not reach the behaviour. The mask keeps the comparison to
    // these three steps, whatever other bits are set.
    const uint32_t frameSteps = (1u << uint32_t(engine::FrameStep::Update)) |
                                (1u << uint32_t(engine::FrameStep::LateUpdate)) |
                                (1u << uint32_t(engine::FrameStep::FixedUpdate));
    EXPECT_EQ(b->UnsubscribedSteps() & frameSteps, frameSteps);
    // OnInit can bind a new table to a live behaviour, and the subscriptions follow it: the Update
    // bit clears while the other two stay set.
    ASSERT_TRUE(Do("T = {}\nfunction T:Update() note('U') end\nbehaviour:OnInit(T)"));
    EXPECT_EQ(b->UnsubscribedSteps() & frameSteps, frameSteps & ~(1u << uint32_t(engine::FrameStep::Update)));
    world.Step(2);
    EXPECT_EQ(Calls(), "U U");
}

TEST_F(LuaBehaviourTest, WithoutATableNamedEventsGoToGlobalsNamedAfterTheObject)
{
    // select('#', ...) counts nil arguments too, so a 0 shows that nothing at all was passed.
    // OnEnable is there to prove that this event is not forwarded to the global.
    ASSERT_TRUE(Do("Hero = { Awake = function() note('Hero.Awake') end, OnClick = function(...) "
                   "note('Hero.OnClick' .. select('#', ...)) end,"
                   "Start = function() note('Hero.Start') end, OnEnable = function() note('never') end }"));
    auto* b = hero->AddComponent<LuaBehaviour>();
    // An empty Table handle means that no table is bound; the object's name, Hero, then picks the
    // global.
    b->OnInit(lua::Table());
    world.Step();
    b->OnClick();
    // Without a table the global gets the raw argument list (here: none).
    EXPECT_EQ(Calls(), "Hero.Awake Hero.Start Hero.OnClick0");
}

TEST_F(LuaBehaviourTest, OnClickEventPassesTheObjectInTheArgumentList)
{
    ASSERT_TRUE(Do("T = { OnClick = function(self, args) note(args[1].name) end }\nbehaviour = "
                   "Util.AddLuaScript(hero, T)"));
    // The function gets its table as self and then one list, whose first element is the object
    // given here.
    hero->GetComponent<LuaBehaviour>()->OnClickEvent(world.Create("Ok"));
    EXPECT_EQ(Calls(), "Ok");
}

TEST_F(LuaBehaviourTest, ARuntimeErrorIsLoggedWhileOtherObjectsKeepUpdating)
{
    SetObject("other", world.Create("Other"));
    // The hero is bound first, so in both frames its Update fails before the other object's turn
    // comes.
    ASSERT_TRUE(Do("Util.AddLuaScript(hero, { Update = function() error('hero broke') end })\n"
                   "Util.AddLuaScript(other, { Update = function() note('other') end })"));
    world.Step(2);
    EXPECT_EQ(Calls(), "other other");
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "hero broke"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "stack traceback"));
}

// The frame calls the Update functions in the objects' order, each with its table as it is when its
// turn comes; a behaviour switched off meanwhile is passed over, one destroyed at the end of the
// frame still runs, and one added during the frame starts in the next.
TEST_F(LuaBehaviourTest, FrameCallsGoInOrderWithEachTableAsItIsThen)
{
    // All five objects exist from the start, but e gets its script in frame 2, from inside a's
    // Update.
    for (const char* name : {"a", "b", "c", "d", "e"})
        SetObject(name, world.Create(name));
    // In frame 2 bb receives a table with a tag and no Update. The function found at binding stays
    // in use and gets the new table as self, which turns the word from b into B.
    ASSERT_TRUE(Do(R"(
        function Make(tag) local t = { tag = tag }; function t:Update() note(self.tag) end; return t end
        ba = Util.AddLuaScript(a, { Update = function()
          note('a')
          if frame == 2 then
            bb.luaTableObject = { tag = 'B' }
            bc.enabled = false
            Scene.Destroy(d)
            Util.AddLuaScript(e, Make('e'))
          end
        end })
        bb = Util.AddLuaScript(b, Make('b'))
        bc = Util.AddLuaScript(c, Make('c'))
        bd = Util.AddLuaScript(d, Make('d'))
    )"));
    std::vector<std::string> frames;
    for (int frame = 1; frame <= 3; ++frame)
    {
        ClearCalls();
        // The global is set before the step because a's Update compares it with 2 to make its
        // changes once.
        ASSERT_TRUE(Do("frame = " + std::to_string(frame)));
        world.Step();
        frames.push_back(Calls());
    }
    EXPECT_EQ(frames[0], "a b c d");
    EXPECT_EQ(frames[1], "a B d");
    EXPECT_EQ(frames[2], "a B e");
    EXPECT_EQ(Str("bb:getLuaScript().tag"), "B");
}

TEST_F(LuaBehaviourTest, AnEntryThatIsNotAFunctionIsATypeError)
{
    // Update is looked up while binding, so a value of the wrong type makes AddLuaScript itself
    // raise the error.
    ASSERT_TRUE(Do("ok, err = pcall(Util.AddLuaScript, hero, { Update = 5 })"));
    EXPECT_EQ(Str("tostring(ok)"), "false");
    EXPECT_NE(Str("err").find("'Update' of the table on Hero is not a function"), std::string::npos)
        << Str("err");
    // Start is looked up when its turn comes, so the mistake shows in the log of the next frame
    // and the result of pcall is not tested.
    ASSERT_TRUE(Do("ok, err = pcall(Util.AddLuaScript, hero, { Start = 'x' })"));
    world.Step();
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error,
                                     "'Start' of the table on Hero is a string, not a function"));
}

TEST_F(LuaBehaviourTest, ClicksCallTheFunctionUntilItIsReleased)
{
    engine::SceneObject* ok = world.Create("Ok");
    engine::SceneObject* cancel = world.Create("Cancel");
    auto* okButton = ok->AddComponent<engine::Button>();
    auto* cancelButton = cancel->AddComponent<engine::Button>();
    SetObject("ok", ok);
    SetObject("cancel", cancel);
    SetObject("plain", world.Create("Plain"));
    // Two of the four AddClick calls are refused: ok keeps its first function, and plain has no
    // button. Both are logged, and neither stops the chunk, so cancel still gets its function in
    // between.
    ASSERT_TRUE(Do(R"(
        T = { OnDestroy = function() note("OnDestroy") end }
        b = Util.AddLuaScript(hero, T)
        b:AddClick(ok, function(go) note("ok:" .. go.name) end)
        b:AddClick(ok, function() note("second") end)
        b:AddClick(cancel, function() note("cancel") end)
        b:AddClick(plain, function() note("plain") end)
    )"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Ok already has a click function"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Plain has no button"));
    okButton->onClick.Invoke();
    cancelButton->onClick.Invoke();
    ASSERT_TRUE(Do("b:RemoveClick(ok)"));
    okButton->onClick.Invoke();
    cancelButton->onClick.Invoke();
    // The buttons sit on other objects and outlive the behaviour. Destroying it has to release
    // their functions, so the click that follows adds no word after OnDestroy.
    world->DestroyNow(hero);
    cancelButton->onClick.Invoke();
    EXPECT_EQ(Calls(), "ok:Ok cancel cancel OnDestroy");
}

TEST_F(LuaBehaviourTest, UsingTheBehaviourAfterItsObjectIsGoneIsALuaError)
{
    ASSERT_TRUE(Do("b = Util.AddLuaScript(hero, {})"));
    world->DestroyNow(hero);
    // The Lua variable b outlives the component. A call through it must end in an error that pcall
    // can catch.
    ASSERT_TRUE(Do("ok, err = pcall(function() b:ClearClick() end)"));
    EXPECT_EQ(Str("tostring(ok)"), "false");
    EXPECT_NE(Str("err").find("LuaBehaviour"), std::string::npos) << Str("err");
}

// A frame stepped from inside a Lua call runs at that call's level, where slot 1 is not the handler:
// its batch brings its own, so an error there still comes with its traceback and the stack is kept.
TEST_F(LuaBehaviourTest, AFrameSteppedFromInsideLuaKeepsTheTraceback)
{
    // Static because lua_pushcfunction takes a plain function pointer, which a lambda with
    // captures cannot become.
    static engine::testing::TestWorld* stepped = nullptr;
    stepped = &world;
    lua_pushcfunction(L(),
                      [](lua_State* L)
                      {
                          // Slot 1 holds the script's argument here. The height is taken before
                          // the frame and compared after it, and the answer goes back to the
                          // assert in the script.
                          const int top = lua_gettop(L);
                          stepped->Step();
                          lua_pushboolean(L, lua_gettop(L) == top);
                          return 1;
                      });
    lua_setglobal(L(), "stepWorld");
    SetObject("other", world.Create("Other"));
    // The error only in the nested frame: a repeat of the same error within seconds would be folded.
    ASSERT_TRUE(
        Do("Util.AddLuaScript(hero, { Update = function() if nested then error('nested broke') end end })\n"
           "Util.AddLuaScript(other, { Update = function() note('other') end })"));
    // A plain frame comes first, so both objects are past Start when the nested one runs. Clearing
    // the log afterwards ties the messages checked below to the nested frame.
    world.Step();
    ClearCalls();
    world.log().Clear();
    ASSERT_TRUE(Do("nested = true; assert(stepWorld('an argument'))"));
    EXPECT_EQ(Calls(), "other");
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "nested broke"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "stack traceback"));
    // Back at the base level one value remains, so neither the failed Update nor the nested batch
    // left anything behind.
    EXPECT_EQ(lua_gettop(L()), 1);
    // The pointer is static and would otherwise outlast the fixture's world.
    stepped = nullptr;
}

} // namespace
