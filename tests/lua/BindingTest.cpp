/*
 * Runs Lua snippets against C++ objects bound into a Lua state and compares the joined results, or
 * the text of the raised error, with expected strings. The Binding fixture publishes its objects
 * as the globals p, q and s, and the larger tests are tables whose rows pass through Eval or the
 * Lua fixture's Error. Rows of one table share the same state and objects, so a row sees what
 * earlier rows left behind. The parameterised tests run once for each bind option, which holds
 * both ways of calling to the same results.
 */
#include "TestClasses.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using bindtest::Probe;
using bindtest::SubProbe;
using tessary::test::LuaFixture;

// Turns a result list into one string to compare, with a comma and no space between values.
// Strings get no quotes, so the number 2 and the string '2' look alike in an expected value, and
// an empty list gives an empty string.
std::string Join(const lua::Args& args)
{
    std::string out;
    for (size_t i = 0; i < args.Count(); ++i)
    {
        if (i)
            out += ",";
        const lua::Any& a = args[i];
        out += a.IsNil() ? "nil" : a.IsBool() ? (a.AsBool() ? "true" : "false") : a.AsString();
    }
    return out;
}

// Each test gets a new state and new objects, and the bool parameter becomes the bind option.
// Static data such as Probe::total is shared between tests and has to be reset by hand.
class Binding : public ::testing::TestWithParam<bool>
{
protected:
    // A name before :: is looked up without regard to variables, so lua::BindOptions finds the
    // namespace although the member is called lua too.
    Binding() : lua(lua::BindOptions{GetParam()})
    {
        probe.label = "first";
        other.label = "second";
        lua.SetObject("p", &probe);
        lua.SetObject("q", &other);
        lua.SetObject("s", &sub);
    }
    std::string Eval(const std::string& expr) { return Join(lua.Eval(expr)); }

    // Declared before lua, so they are built before it and destroyed after it: the state goes away
    // while the bound objects still exist.
    Probe probe;
    Probe other;
    SubProbe sub;
    LuaFixture lua;
};

// One table row. The value test runs setup as a chunk and then evaluates expr; the error tests
// leave setup empty, run expr itself and look for expected inside the message.
struct Case
{
    const char* setup;
    const char* expr;
    const char* expected;
};

// Every case runs with the fast path on and off: both paths come from one registration.
TEST_P(Binding, MembersBehaveAsRegistered)
{
    // The order of the rows matters, because p keeps its values: the first row reads the starting
    // ones, and the native checks after the loop rely on the last assignments made here. In the
    // Sum row, 2.7 truncates to 2 and -1e12 saturates to -2147483648, so the sum is -2147483646.
    const Case cases[] = {
        // fields and properties
        {"", "p.count, p.speed, p.label", "0,1.5,first"},
        {"p.count = 4; p.label = 'x'", "p.count, p.label, p.isBusy", "4,x,true"},
        {"p.scale = 2.5", "p.scale", "2.5"},
        // integers truncate and saturate instead of wrapping
        {"p.count = 1e12", "p.count", "2147483647"},
        {"p.count = -1e12", "p.count", "-2147483648"},
        {"p.count = 0/0", "p.count", "0"},
        {"p.count = 4.9", "p.count, p:Sum({2.7, -1e12})", "4,-2147483646"},
        {"", "p.offset.x, p.offset.y, p.offset.z", "1,2,3"},
        {"p.offset = {x = 4, y = 5, z = 6}", "p.offset.z", "6"},
        {"p.path = {3, 4, 5}", "#p.path, p.path[1], p.path[3]", "3,3,5"},
        {"p.stats = {notice = 'n', progress = 0.5, at = {0, 2, 0}}",
         "p.stats.notice, p.stats.progress, p.stats.at.y", "n,0.5,2"},
        {"p.other = q", "p.other.label, p.other == q", "second,true"},
        {"p.other = nil", "p.other", "nil"},
        {"p.mode = Probe.MODE.FREE", "p.mode", "2"},
        {"p.curve = {keys = {{time = 0, value = 1}, {time = 2, value = 3, inTangent = 0.5}}, postWrapMode = "
         "2}",
         "#p.curve.keys, p.curve.keys[2].time, p.curve.keys[2].inTangent, p.curve.postWrapMode", "2,2,0.5,2"},
        {"p.blob = 'a\\0b'", "#p.blob, p:Bytes(p.blob)", "3,3"},
        // statics, enums, constants
        {"Probe.total = 3", "Probe.total, Probe.Total, Probe.TotalRO", "3,3,3"},
        {"Probe.Total = 8", "Probe.total", "8"},
        {"", "Probe.MODE.FOLLOW, Probe.MODE.FREE, Probe.ROOT_COUNT, Probe.TAG, Probe.ON", "1,2,5,probe,true"},
        {"", "Probe.Twice(4), Probe.Triple(3)", "8,9"},
        {"answer = 41", "Probe.GlobalNumber('answer')", "41"},
        {"function Probe.Helper() return 11 end", "Probe.Helper()", "11"},
        // overloads: count, then Lua type, whole numbers pick the integer form
        {"", "p:Pick(1), p:Pick(1.5), p:Pick('a'), p:Pick(1, 2), p:Pick(q)", "int,double,string,two,probe"},
        // vectors as separate numbers, out-parameters as extra results
        {"p:SetPosition(1, 2, 3)", "p:GetPosition()", "1,2,3"},
        {"p:SetPos(4, 5, 6)", "p:GetPos()", "4,5,6"},
        {"p:SetPosition('7', 8, '9.5')", "p:GetPosition()", "7,8,9.5"},
        {"", "p:Scaled(1, 2, 3, 2)", "2,4,6"},
        {"", "p:Split(2.5)", "true,2,0.5"},
        {"", "select('#', p:Corners()), select(24, p:Corners())", "24,8"},
        {"", "p:Greet('you', true), p:Greet(12, false), p:Greet('me')", "HELLO you,hello 12,hello me"},
        // lists and records
        {"", "p:Sum({1, 2, 3}), p:Sum({})", "6,0"},
        {"w = p:Words()", "#w, w[1], w[3]", "3,a,c"},
        {"st = p:MakeStats('go', 0.25)", "st.notice, st.progress, st.at.x", "go,0.25,1"},
        {"", "p:ProgressOf({progress = 1, at = {x = 0, y = 2, z = 0}})", "3"},
        // type arguments, objects as arguments and results
        {"", "p:ClassName(SubProbe), p:ClassName(nil)", "SubProbe,none"},
        {"", "p:Describe(q), p:Describe(s), p:Describe(nil)", "second,probe,none"},
        {"", "p:SameLabel(p), p:SameLabel(q), p:SameLabel(nil)", "true,false,false"},
        {"", "p:Self() == p, rawequal(p:Self(), p)", "true,true"},
        // trailing argument lists and callbacks
        {"", "p:CountRest(1), p:CountRest(1, 'a', nil, {}), p:CountRest(1, 2, 3)", "0,3,2"},
        {"p.count = 6", "p:CallBack(function(n) return n * 2 end)", "12"},
        {"", "p:NextMode(Probe.MODE.FOLLOW)", "2"},
        // instance methods from the class table, as with a colon
        {"", "Probe.Sum(p, {1, 2}), SubProbe.Who(s), SubProbe.Sum(s, {4}), Probe.Sum == p.Sum",
         "3,sub,4,true"},
        {"local get = Probe.GetPosition; p:SetPosition(1, 2, 3)", "Probe.GetPosition(p)", "1,2,3"},
        // inheritance
        {"s.count = 2", "s.count, s.extra, s:Who(), s:Pick(1), s:Scaled(1, 1, 1, 3)", "2,0.25,sub,int,3,3,3"},
    };
    for (const Case& c : cases)
    {
        // A setup that fails stops the test, since its expression and the later rows would read
        // values they do not expect.
        ASSERT_TRUE(lua.Run(c.setup)) << c.setup;
        EXPECT_EQ(Eval(c.expr), c.expected) << c.setup << " / " << c.expr;
    }
    // The same writes are checked from the C++ side. The callback row is the last to assign
    // p.count, leaving 6; s.count = 2 touches a different object.
    EXPECT_EQ(probe.count, 6);
    EXPECT_EQ(probe.GetScale(), 2.5f);
    EXPECT_EQ(probe.other.Get(), nullptr);
    EXPECT_EQ(probe.mode, bindtest::Mode::Free);
    EXPECT_EQ(probe.stats.at.y, 2.0f);
    EXPECT_EQ(Probe::total, 8);
    EXPECT_EQ(lua.Log().Count(engine::LogLevel::Error), 0u);
    // The static outlives the fixture, so it is put back to zero for tests that follow in the same
    // process.
    Probe::total = 0;
}

TEST_P(Binding, ErrorsNameTheClassTheOperationAndTheArgument)
{
    // Rows that only read a member are written as local x = ..., since a bare expression is not a
    // Lua statement. Arguments are counted without self, so 'two' in p:SetPosition(1, 'two', 3) is
    // argument #2.
    const Case cases[] = {
        {"", "p:Sum('x')", "Probe.Sum: argument #1: expected list of integer, got string"},
        {"", "p:SetPosition(1, 'two', 3)", "Probe.SetPosition: argument #2: expected number, got string"},
        {"", "p:Scaled(1, 2)", "Probe.Scaled: argument #3: expected number"},
        {"", "p:Greet({}, true)", "Probe.Greet: argument #1: expected string, got table"},
        {"", "p:Greet('a', 1)", "Probe.Greet: argument #2: expected boolean, got number"},
        {"", "p:SetPos(1, 2)", "Probe.SetPos: argument #3: expected number, got no value"},
        {"", "p:Pick(true)", "Probe.Pick: no overload takes (boolean)"},
        {"", "p:Pick(1, 2, 3)", "Probe.Pick: no overload takes 3 arguments"},
        {"", "p:Describe(Probe)", "Probe.Describe: argument #1: expected Probe, got table"},
        {"", "p:SameLabel(Probe)", "Probe.SameLabel: argument #1: expected Probe, got table"},
        {"", "p:SameLabel()", "Probe.SameLabel: argument #1: expected Probe, got no value"},
        {"", "p.SameLabel(1)", "Probe.SameLabel: expected a Probe as self"},
        {"", "Probe.Twice('x')", "Probe.Twice: argument #1: expected integer, got string"},
        {"", "p.GetPos()", "Probe.GetPos: expected a Probe as self (call it with ':')"},
        {"", "p.GetPosition()", "Probe.GetPosition: expected a Probe as self (call it with ':')"},
        {"", "p.isBusy = true", "Probe.isBusy is read-only"},
        {"", "p.readOnly = 1", "Probe.readOnly is read-only"},
        {"", "p.unknown = 1", "Probe: no field 'unknown' to set"},
        // reading a member that is not there names it, with the nearest one when a typo is likely
        {"", "local x = p.nothing", "Probe has no member 'nothing'"},
        {"", "local x = p.hidden", "Probe has no member 'hidden'"}, // scene data only
        {"", "local x = p.cuont", "Probe has no member 'cuont'; did you mean 'count'?"},
        {"", "local x = p.getpos", "Probe has no member 'getpos'; did you mean 'GetPos'?"},
        {"", "local x = s.extar", "SubProbe has no member 'extar'; did you mean 'extra'?"},
        {"", "local x = p[1]", "Probe has no member 'number'"},
        {"", "p.count = 'many'", "Probe.count: expected integer, got string"},
        {"", "Probe.TotalRO = 1", "Probe.TotalRO is read-only"},
        // constants and enums stay what the host says
        {"", "Probe.ROOT_COUNT = 6", "Probe.ROOT_COUNT is a constant"},
        {"", "Probe.MODE = {}", "Probe.MODE is a constant"},
        {"", "Probe.ON = false", "Probe.ON is a constant"},
        {"", "p:Fail()", "Probe.Fail: broken on purpose"},
        {"", "p:Explode(1)", "Probe.Explode: leaf broke"},
    };
    for (const Case& c : cases)
    {
        const std::string error = lua.Error(c.expr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.expr << " gave: " << error;
        // The message points at the script line that made the call.
        EXPECT_EQ(error.rfind("test:1:", 0), 0u) << c.expr << " gave: " << error;
    }
    // The refused writes above must have left the constants as they were, not merely reported an
    // error.
    EXPECT_EQ(Eval("Probe.ROOT_COUNT, Probe.MODE.FREE, Probe.ON"), "5,2,true");
}

// A logged traceback lists the script's own frames: the binding's wrappers, the C functions it
// raised from and the host's entry are left out.
TEST_P(Binding, TracebacksShowOnlyWhatTheScriptWrote)
{
    // A chunk name starting with @ tells Lua that the rest is a file name, so frames read
    // lua/game/Place.lua:2. The inner calls are plain statements; a returned call would be a tail
    // call and drop its caller's frame from the traceback.
    ASSERT_FALSE(lua.Run("local function place(o)\n  o:SetPosition('a', 2, 3)\nend\n"
                         "local function outer() place(p) end\nouter()\n",
                         "@lua/game/Place.lua"));
    ASSERT_FALSE(lua.Run("local function check() p:Fail() end\ncheck()\n", "@lua/game/Check.lua"));
    std::string text;
    for (const auto& e : lua.Log().Entries())
        text += e.message + "\n";
    for (const char* frame :
         {"lua/game/Place.lua:2: in function 'place'", "lua/game/Place.lua:4: in function 'outer'",
          "lua/game/Check.lua:1: in function 'check'"})
        EXPECT_NE(text.find(frame), std::string::npos) << frame << " missing from\n" << text;
    // As the trimming test below shows, tessary: begins the chunk name of a wrapper and [C]: marks
    // a C function.
    for (const char* generated : {"tessary:", "[C]:", "in function 'fail'"})
        EXPECT_EQ(text.find(generated), std::string::npos) << generated << " left in\n" << text;
}

// Feeds TrimTraceback plain text, without a Lua state. C and wrapper frames above the first script
// frame go, a C frame between script frames stays, and the C entry at the bottom goes too.
TEST(Traceback, TrimmingKeepsTheMessageAndLaterCFrames)
{
    // In the first case five frames become three: error and the last [C] line are dropped, and
    // pcall stays. The second keeps a message of two lines whole.
    const std::pair<const char*, const char*> cases[] = {
        {"boom\nstack traceback:\n\t[C]: in function 'error'\n\tlua/a.lua:2: in function 'f'\n\t[C]: in "
         "function 'pcall'\n\tlua/a.lua:5: in main chunk\n\t[C]: at 0x5555",
         "boom\nstack traceback:\n\tlua/a.lua:2: in function 'f'\n\t[C]: in function 'pcall'\n\tlua/a.lua:5: "
         "in "
         "main chunk"},
        {"x: bad\nsecond line\nstack traceback:\n\t[C]: in function 'fail'\n\ttessary:Probe.SetPosition:11: "
         "in "
         "function 'SetPosition'\n\tlua/b.lua:1: in main chunk",
         "x: bad\nsecond line\nstack traceback:\n\tlua/b.lua:1: in main chunk"},
        {"no frames", "no frames"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(lua::TrimTraceback(in), out);
}

TEST_P(Binding, DestroyedObjectsRaiseErrorsNamingClassAndOperation)
{
    auto doomed = std::make_unique<SubProbe>();
    lua.SetObject("d", doomed.get());
    // Leaves two references that outlast the object: the userdata in keep and the native handle in
    // p.other.
    ASSERT_TRUE(lua.Run("keep = d; p.other = d"));
    doomed.reset();
    // The class named is that of the object, SubProbe, even for operations that Probe provides,
    // such as GetPosition. A destroyed object raises when it is the self of a call or field
    // access; passed as an argument, as in p:Describe(keep) below, it counts as none.
    const Case cases[] = {
        {"", "keep:GetPosition()", "SubProbe.GetPosition: the object was destroyed"},
        {"", "keep:SetPosition(1, 2, 3)", "SubProbe.SetPosition: the object was destroyed"},
        {"", "keep:Pick(1)", "SubProbe.Pick: the object was destroyed"},
        {"", "keep:Who()", "SubProbe.Who: the object was destroyed"},
        {"", "keep:SameLabel(p)", "SubProbe.SameLabel: the object was destroyed"},
        {"", "local x = keep.count", "SubProbe.count: the object was destroyed"},
        {"", "keep.count = 1", "SubProbe.count: the object was destroyed"},
    };
    for (const Case& c : cases)
    {
        const std::string error = lua.Error(c.expr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.expr << " gave: " << error;
    }
    // A handle to it reads as none, and the host object never saw a dangling pointer.
    EXPECT_EQ(Eval("p.other, p:Describe(keep)"), "nil,none");
}

TEST_P(Binding, OneUserdataPerObject)
{
    // rawequal skips the __eq metamethod, so true here means that both expressions give the same
    // userdata and not two that compare equal.
    EXPECT_EQ(Eval("p == p:Self(), rawequal(p, p:Self()), p == q"), "true,true,false");
    auto t = lua.Eval("p");
    ASSERT_TRUE(t[0].IsObject());
    EXPECT_EQ(t[0].AsObject(), &probe);
    // The userdata of an object pushed through its base type still has the derived class.
    lua.SetObject<Probe>("asBase", &sub);
    // The second name, bound as a Probe, must give the userdata that s already has, on which Who
    // is still the derived method.
    EXPECT_EQ(Eval("asBase == s, asBase:Who()"), "true,sub");
    EXPECT_EQ(Eval("tostring(Probe)"), "class Probe");
}

// Adds the two runs of each TEST_P above, with names ending in FastPath or CFunctions; the plain
// TESTs run once.
INSTANTIATE_TEST_SUITE_P(Paths, Binding, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param)
                         { return param.param ? "FastPath" : "CFunctions"; });

// The what field of debug.getinfo is Lua for a Lua function and C for a C function, which shows
// the form that was bound. Pick, with its overloads, is a C function even with the fast path on.
TEST(BindingFastPath, LeafMethodsAreFfiWrappersAndOthersCFunctions)
{
    LuaFixture lua;
    Probe probe;
    lua.SetObject("p", &probe);
    EXPECT_EQ(Join(lua.Eval("debug.getinfo(p.GetPosition).what, debug.getinfo(p.Pick).what, "
                            "debug.getinfo(Probe.Triple).what")),
              "Lua,C,Lua");
    // The same object is bound into a second, separate state, this time with the option off.
    LuaFixture slow(lua::BindOptions{false});
    slow.SetObject("p", &probe);
    EXPECT_EQ(Join(slow.Eval("debug.getinfo(p.GetPosition).what")), "C");
}

} // namespace
