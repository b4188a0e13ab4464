/*
 * Tests the Lua pb module with protoc as an independent reference: protoc decodes what Lua
 * encoded, and Lua decodes what protoc encoded. For each test the fixture writes two schemas,
 * compiles them into one descriptor set and loads it into a new Lua state; without protoc the
 * tests are skipped. Many checks are asserts inside Lua chunks, so a failed one surfaces as Do
 * returning false. Further tests cover exact 64-bit values, type queries, failure messages and
 * clearing.
 */
#include "framework/NativeModules.h"

#include "lua/State.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// The field numbers are repeated elsewhere: the type query expects 10 for skills and asks for 13,
// and the hand-written wire bytes carry the tags of exp (2) and gold (14). Renumbering breaks
// those tests.
const char* const ROLE_PROTO = R"(syntax = "proto3";
package game;
enum Kind { NONE = 0; HERO = 1; MONSTER = 2; }
message Item { int32 id = 1; string name = 2; }
message Role {
  int32 id = 1;
  int64 exp = 2;
  uint32 level = 3;
  double hp = 4;
  float speed = 5;
  bool alive = 6;
  string name = 7;
  bytes blob = 8;
  Kind kind = 9;
  repeated int32 skills = 10;
  repeated Item items = 11;
  map<string, int32> attrs = 12;
  Item weapon = 13;
  sint64 gold = 14;
}
)";

// Uses proto2 for what the first schema cannot express: a required field and explicit defaults.
// The recursive child field lets a test build a table that nests without end.
const char* const LEGACY_PROTO = R"(syntax = "proto2";
package legacy;
message Old {
  required int32 id = 1;
  optional string tag = 2 [default = "none"];
  optional int32 n = 3 [default = 7];
  optional Old child = 4;
}
)";

// protoc's text form of the message the encode test builds.
const char* const ROLE_TEXT = R"(id: 7
exp: 1234567890123
level: 3
hp: 12.25
speed: 1.5
alive: true
name: "Ann"
blob: "\001\002"
kind: HERO
skills: 1
skills: 2
skills: 3
items {
  id: 1
  name: "a"
}
items {
  id: 2
}
attrs {
  key: "str"
  value: 5
}
weapon {
  id: 9
}
gold: -42
)";

// Returns what the command wrote to standard output; error output is included only if the command
// redirects it. The exit status is dropped, so an empty string can mean silent success as well as
// a command that failed to start.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        // Appending by byte count keeps zero bytes, which a C string append would cut off.
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LuaPbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shell prints a location only if it finds the tool. Skipping inside SetUp also keeps
        // the test body from running.
        if (Shell("command -v protoc").empty())
            GTEST_SKIP() << "protoc (protobuf-compiler) is not installed";
        dir = fs::temp_directory_path() / ("tessary_pb_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::ofstream(dir / "role.proto") << ROLE_PROTO;
        std::ofstream(dir / "legacy.proto") << LEGACY_PROTO;
        // protoc's complaints are merged into the captured text, so the check for empty output
        // catches them and shows them in the failure.
        const std::string cmd =
            "cd '" + dir.string() +
            "' && protoc --include_imports --descriptor_set_out=all.pb role.proto legacy.proto 2>&1";
        ASSERT_EQ(Shell(cmd), "");
        Tessary::OpenNativeModules(state.L());
        // Handing the path over as a global avoids quoting it inside Lua source, and lets the test
        // that clears the types load the same file again.
        state.SetGlobal("descriptorPath", (dir / "all.pb").string());
        ASSERT_TRUE(Do("pb = require 'pb'\nassert(pb.loadfile(descriptorPath))"));
    }
    void TearDown() override { fs::remove_all(dir); }

    bool Do(const std::string& code) { return state.DoString(code, "=pbtest"); }
    // Takes the length from Lua so that binary strings with zero bytes stay whole, and copies
    // before the pop. Numbers come back as text, and nil becomes "<nil>" to differ from an empty
    // string.
    std::string GlobalString(const char* name)
    {
        lua_getglobal(state.L(), name);
        size_t len = 0;
        const char* s = lua_tolstring(state.L(), -1, &len);
        std::string v = s ? std::string(s, len) : std::string("<nil>");
        lua_pop(state.L(), 1);
        return v;
    }

    engine::testing::TestWorld world; // log capture
    lua::State state;
    fs::path dir;
};

TEST_F(LuaPbTest, EncodedBytesDecodeWithProtocToTheSameText)
{
    // Covers the lenient inputs too: exp arrives as decimal text, kind as an enum name, and the
    // unknown key must be skipped without an error.
    ASSERT_TRUE(Do(R"(
        encoded = assert(pb.encode("game.Role", {
            id = 7, exp = "1234567890123", level = 3, hp = 12.25, speed = 1.5, alive = true,
            name = "Ann", blob = "\1\2", kind = "HERO", skills = {1, 2, 3},
            items = {{id = 1, name = "a"}, {id = 2}}, attrs = {str = 5}, weapon = {id = 9}, gold = -42,
            unknownKey = "ignored",
        }))
    )"));
    std::ofstream(dir / "role.bin", std::ios::binary) << GlobalString("encoded");
    const std::string text =
        Shell("cd '" + dir.string() + "' && protoc --decode=game.Role role.proto < role.bin");
    // Whole-text comparison also catches surplus output: the second item must have no name line,
    // and unknownKey must leave no trace.
    EXPECT_EQ(text, ROLE_TEXT);
}

TEST_F(LuaPbTest, ProtocEncodedBytesDecodeToTables)
{
    std::ofstream(dir / "role.txt") << ROLE_TEXT;
    Shell("cd '" + dir.string() + "' && protoc --encode=game.Role role.proto < role.txt > role.bin");
    state.SetGlobal("wire", ReadAll(dir / "role.bin"));
    // The same bytes are decoded in two modes. By default the enum comes back as its name and exp
    // as a number; with both options switched, HERO becomes 1 and exp a string of digits. The last
    // two calls switch back.
    ASSERT_TRUE(Do(R"(
        local r = assert(pb.decode("game.Role", wire))
        assert(r.id == 7 and r.exp == 1234567890123 and r.level == 3 and r.hp == 12.25 and r.speed == 1.5)
        assert(r.alive == true and r.name == "Ann" and r.blob == "\1\2" and r.kind == "HERO" and r.gold == -42)
        assert(#r.skills == 3 and r.skills[3] == 3)
        assert(#r.items == 2 and r.items[1].name == "a" and r.items[2].id == 2 and r.items[2].name == nil)
        assert(r.attrs.str == 5 and r.weapon.id == 9)
        pb.option("enum_as_value")
        pb.option("int64_as_string")
        local v = pb.decode("game.Role", wire)
        kind, exp = v.kind, v.exp
        pb.option("enum_as_name")
        pb.option("int64_as_number")
    )"));
    EXPECT_EQ(GlobalString("kind"), "1");
    EXPECT_EQ(GlobalString("exp"), "1234567890123");
}

// A Lua number holds integers exactly only up to 2^53; a received 64-bit value beyond that must
// survive decode and encode unchanged, in the default number mode too.
TEST_F(LuaPbTest, LargeSixtyFourBitValuesDecodeExactlyAndEncodeAgain)
{
    // A tag byte is the field number times 8 plus the wire type: 16 is field 2 and 112 is field
    // 14, both varints. Each following byte carries 7 bits, lowest first. Eight bytes 255 and a
    // 127 make 63 one bits, 2^63 - 1; nine 255 and a 1 make 64 one bits, which zigzag decoding
    // turns into -2^63; seven 128 and a 16 make 16 * 2^49 = 2^53.
    ASSERT_TRUE(Do(R"(
        local function roundTrip(wire)
            local r = assert(pb.decode("game.Role", wire))
            assert(assert(pb.encode("game.Role", r)) == wire)
            return r
        end
        local max = roundTrip("\16\255\255\255\255\255\255\255\255\127")     -- exp = 2^63 - 1
        local min = roundTrip("\112\255\255\255\255\255\255\255\255\255\1") -- gold = -2^63
        local small = roundTrip("\16\128\128\128\128\128\128\128\16")          -- exp = 2^53
        maxExp, minGold, smallExp = max.exp, min.gold, small.exp
    )"));
    // Exact digits matter here: the double nearest to this value is 9223372036854775808, one too
    // high.
    EXPECT_EQ(GlobalString("maxExp"), "9223372036854775807");
    EXPECT_EQ(GlobalString("minGold"), "-9223372036854775808");
    lua_getglobal(state.L(), "smallExp");
    // 2^53 still fits a double exactly, so it must stay a plain number. The type is checked
    // separately because lua_tonumber would also accept a numeric string.
    EXPECT_EQ(lua_type(state.L(), -1), LUA_TNUMBER);
    EXPECT_EQ(lua_tonumber(state.L(), -1), 9007199254740992.0);
    lua_pop(state.L(), 1);
}

TEST_F(LuaPbTest, TypeQueriesEnumsAndDefaults)
{
    // Names work with and without the leading dot. The schema never marks skills as packed; the
    // label follows from the proto3 default for repeated numbers. In the defaults table, id has no
    // declared default and so reads as 0.
    ASSERT_TRUE(Do(R"(
        local full, name, kind = pb.type("game.Role")
        assert(full == ".game.Role" and name == "Role" and kind == "message")
        assert(select(3, pb.type(".game.Kind")) == "enum")
        assert(pb.type("game.Nope") == nil)
        local seen = {}
        for _, t in ipairs(pb.types()) do seen[t] = true end
        assert(seen[".game.Role"] and seen[".game.Item"] and seen[".game.Kind"] and seen[".legacy.Old"])
        local fname, number, ftype, default, label = pb.field("game.Role", "skills")
        assert(fname == "skills" and number == 10 and ftype == "int32" and default == nil and label == "packed")
        assert(select(3, pb.field("game.Role", 13)) == ".game.Item")
        local names = {}
        for n in pb.fields("game.Item") do names[#names + 1] = n end
        assert(table.concat(names, ",") == "id,name")
        assert(pb.enum("game.Kind", "MONSTER") == 2 and pb.enum("game.Kind", 1) == "HERO")
        local d = pb.defaults("legacy.Old")
        assert(d.tag == "none" and d.n == 7 and d.id == 0)
    )"));
}

TEST_F(LuaPbTest, FailuresAnswerNilAndAMessage)
{
    struct Case
    {
        const char* code;
        const char* message;
    };
    // Each chunk returns the pb call's own results. Some inputs sit on a boundary: 2^31 is one
    // above the int32 maximum 2147483647, three 255 bytes are a varint whose end never comes, and
    // a table that is its own child can only be stopped by a depth limit. That table sets id, so
    // the missing required field is not what gets reported.
    const Case cases[] = {
        {"return pb.encode('game.Missing', {})", "type 'game.Missing' is not loaded"},
        {"return pb.decode('game.Missing', '')", "type 'game.Missing' is not loaded"},
        {"return pb.encode('game.Role', {id = 'x'})", "field 'game.Role.id' expects number, got string"},
        {"return pb.encode('game.Role', {id = 1.5})", "expects an integer in range"},
        {"return pb.encode('game.Role', {id = 2^31})", "expects an integer in range"},
        {"return pb.encode('game.Role', {exp = '12x'})", "expects an integer"},
        {"return pb.encode('game.Role', {kind = 'DRAGON'})", "no value DRAGON in enum game.Kind"},
        {"return pb.encode('game.Role', {skills = 3})", "expects table (sequence)"},
        {"return pb.encode('game.Role', {alive = 1})", "expects boolean"},
        {"return pb.encode('legacy.Old', {tag = 'x'})", "missing required fields: id"},
        {"return pb.decode('game.Role', '\\255\\255\\255')", "invalid wire data for game.Role"},
        {"local t = {id = 1}; t.child = t; return pb.encode('legacy.Old', t)", "nesting deeper than"},
        {"return pb.load('not a descriptor set')", "not a FileDescriptorSet"},
        {"return pb.loadfile('/nonexistent/x.pb')", "cannot open"},
    };
    for (const Case& c : cases)
    {
        lua_State* L = state.L();
        const int top = lua_gettop(L);
        ASSERT_TRUE(state.Load(c.code, "=case"));
        // Asking for exactly two results makes Lua pad or cut to that count, so the indexes -2 and
        // -1 below are valid. A raised error fails the case, since failures must come back as
        // values.
        ASSERT_TRUE(state.PCall(0, 2)) << c.code;
        EXPECT_TRUE(lua_isnil(L, -2)) << c.code;
        const char* message = lua_tostring(L, -1);
        EXPECT_NE(std::string(message ? message : "").find(c.message), std::string::npos)
            << c.code << " -> " << (message ? message : "nil");
        // Restores the depth from before the case, and only after the message pointer has been
        // used for the last time.
        lua_settop(L, top);
    }
}

TEST_F(LuaPbTest, ClearForgetsEveryType)
{
    // Clearing must not leave the module unusable: after the failed encode and the empty type
    // list, the same descriptor file is loaded again and an id of 3 makes the round trip.
    ASSERT_TRUE(Do(R"(
        pb.clear()
        local v, err = pb.encode("game.Role", {})
        assert(v == nil and err:find("not loaded"))
        assert(#pb.types() == 0)
        assert(pb.loadfile(descriptorPath))
        assert(pb.decode("game.Role", pb.encode("game.Role", {id = 3})).id == 3)
    )"));
}

} // namespace
