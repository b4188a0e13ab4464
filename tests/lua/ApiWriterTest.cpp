/*
 * Checks the Lua stub files that describe the script API for editors. The first test reads the
 * generated text in memory and looks for the declarations expected for the bound test classes, for
 * the functions the host calls and for the native modules. The second has the same stubs written
 * to a folder, compares the files with the text in memory and has a Lua interpreter compile them.
 */
#include "lua/ApiWriter.h"
#include "TestClasses.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// Cuts out one class: from `start` up to the line end before the next "---@class ", or to the end
// of the text for the last class. A description line above the next class therefore still belongs
// to this section. An unknown `start` gives an empty text, which a caller must check before it
// looks for something that should be absent.
std::string Section(const std::string& text, const std::string& start)
{
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return {};
    const size_t end = text.find("\n---@class ", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ApiWriter, StubsDescribeEveryScriptVisibleMember)
{
    const std::string text = lua::ApiText();
    const std::string probe = Section(text, "---@class Probe\n");
    ASSERT_FALSE(probe.empty());
    // Vectors appear in two forms: as a field they are one table type, while as a parameter or
    // result they become three numbers, so `v` turns into v_x, v_y and v_z.
    const char* expected[] = {
        "---@field count integer\n",
        "---@field path integer[]\n",
        "---@field stats Stats\n",
        "---@field other Probe?\n",
        "---@field mode Probe.MODE\n",
        "---@field isBusy boolean read-only\n",
        "---@field offset {x: number, y: number, z: number}\n",
        "---@field total integer (static)\n",
        "---@enum Probe.MODE\nProbe.MODE = {\n    FOLLOW = 1,\n    FREE = 2,\n}",
        "Probe.ROOT_COUNT = 5\n",
        "Probe.TAG = \"probe\"\n",
        "---@param v_x number\n---@param v_y number\n---@param v_z number\n---@param k number\n"
        "---@return number result_x\n---@return number result_y\n---@return number result_z\nfunction "
        "Probe:Scaled(v_x, v_y, v_z, k) end",
        "---@return number out1\n---@return number out2\n---@return number out3\nfunction "
        "Probe:GetPosition() end",
        "---@overload fun(self: Probe, arg1: number): string\n",
        "---@overload fun(self: Probe, arg1: integer, arg2: integer): string\n",
        "---@param ...",
        "function Probe.Twice(arg1) end",
        "function Probe:ClassName(arg1) end",
    };
    // Each piece is searched for on its own, so the order of members in the section is free.
    for (const char* e : expected)
        EXPECT_NE(probe.find(e), std::string::npos) << e;
    // Scene-only data never reaches scripts, so it is not in their API either.
    EXPECT_EQ(probe.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("---A test object with every member shape.\n---@class Probe\n"), std::string::npos);
    EXPECT_NE(text.find("---@class SubProbe : Probe\n"), std::string::npos);
    EXPECT_NE(Section(text, "---@class Stats\n").find("---@field at {x: number, y: number, z: number}"),
              std::string::npos); // What the host calls in the scripts and the modules every interpreter
                                  // opens are declared too.
    for (const char* e : {"function Main.main() end", "function Update(delta, unscaledDelta) end",
                          "function LateUpdate() end", "function FixedUpdate(fixedDelta) end",
                          "---@class LuaBehaviourTable", "---@class bit"})
        EXPECT_NE(text.find(e), std::string::npos) << e;
    // The native modules are files of their own, each returning the table require gives.
    for (const auto& [file, stub] : lua::ApiFiles())
        if (file != "tessary.lua")
        {
            // Drops the four characters of ".lua" and turns slashes into dots, so "a/b.lua"
            // becomes "a.b", the name used in the stub.
            const std::string module = file.substr(0, file.size() - 4);
            std::string name = module;
            std::replace(name.begin(), name.end(), '/', '.');
            // Searching backwards from position 0 can match only at the start, so the stub has to
            // begin with this line.
            EXPECT_EQ(stub.rfind("---@meta " + name + "\n", 0), 0u) << file;
            EXPECT_NE(stub.find("\nreturn "), std::string::npos) << file;
            EXPECT_EQ(text.find("---@class " + name + "\n"), std::string::npos) << name << " is no global";
        }
}

// The stubs are Lua: an interpreter loads them, and every global they declare is a bound class.
TEST(ApiWriter, WritesLoadableLuaToTheFolder)
{
    // The parent is removed first, so WriteApi has to create two levels of folders, and files left
    // by a run that stopped at a failed assertion cannot count as written now.
    const auto dir = std::filesystem::temp_directory_path() / "tessary_api_test" / "nested";
    std::filesystem::remove_all(dir.parent_path());
    lua::WriteApi(dir.string());
    // Every module stub loads too.
    for (const auto& [name, stub] : lua::ApiFiles())
    {
        std::ifstream in(dir / name);
        std::stringstream written;
        written << in.rdbuf();
        EXPECT_EQ(written.str(), stub) << name;
        // A fresh interpreter for each stub. Loading only compiles the chunk and does not run it,
        // so this proves the syntax and nothing about the values.
        tessary::test::LuaFixture check;
        EXPECT_EQ(luaL_loadbuffer(check.L(), stub.data(), stub.size(), name.c_str()), 0) << name;
    }
    std::ifstream file(dir / "tessary.lua");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), lua::ApiText());
    tessary::test::LuaFixture lua;
    lua_State* L = lua.L();
    ASSERT_EQ(luaL_loadbuffer(L, text.str().data(), text.str().size(), "=api"), 0) << lua_tostring(L, -1);
    // Takes the compiled chunk off the stack, as it is never called.
    lua_pop(L, 1);
    std::filesystem::remove_all(dir.parent_path());
}

} // namespace
