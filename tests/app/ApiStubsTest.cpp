// The committed script API stubs are what `tessary api` writes from the registry of the real
// player, so an editor never shows scripts an API the host no longer has.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ApiStubs, TheCommittedStubsAreWhatTheRegistryWrites)
{
    engine::testing::TempFolder dir;
    const std::string command = std::string(TESSARY_EXE) + " api --out " + dir.path() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The modules as require returns them, each in a file of its own beside the classes.
    for (const char* file :
         {"tessary.lua", "cjson.lua", "cjson/safe.lua", "lpeg.lua", "pb.lua", "socket/core.lua"})
    {
        SCOPED_TRACE(file);
        const std::string written = ReadFile(dir / file);
        ASSERT_FALSE(written.empty());
        const std::string committed = ReadFile(std::string(TESSARY_SOURCE_DIR) + "/docs/api/" + file);
        EXPECT_TRUE(written == committed)
            << "docs/api is stale: regenerate it with `make api` (that is, "
               "`build/release/src/app/tessary api --out docs/api`) and commit the result";
    }
    // They are modules, not globals the interpreter does not have.
    const std::string classes = ReadFile(dir / "tessary.lua");
    for (const char* global : {"\ncjson = {}", "\nlpeg = {}", "\npb = {}"})
        EXPECT_EQ(classes.find(global), std::string::npos) << global;
}

// The stubs are what an author reads while writing a call: every parameter of every registered
// method carries its name, so a registration without its list of names fails here (the writer
// falls back to "argN" for a parameter the registration leaves unnamed).
TEST(ApiStubs, EveryRegisteredParameterIsNamed)
{
    engine::testing::TempFolder dir;
    const std::string command = std::string(TESSARY_EXE) + " api --out " + dir.path() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream lines(ReadFile(dir / "tessary.lua"));
    std::string line, unnamed, untyped;
    while (std::getline(lines, line))
    {
        if (std::regex_search(line, std::regex(R"(^function .*\(.*\barg[0-9]+)")))
            unnamed += "\n  " + line;
        // A callback says what it is called with (".FieldType", ".ParamType" in the registration).
        if (std::regex_search(line, std::regex(R"(^---@(param|field) \S+ function\b)")))
            untyped += "\n  " + line;
    }
    EXPECT_TRUE(unnamed.empty()) << "name the parameters in the registration (.Method(name, &C::F, {\"a\", "
                                    "\"b\"})):"
                                 << unnamed;
    EXPECT_TRUE(untyped.empty()) << "give the callbacks their signatures:" << untyped;
}
