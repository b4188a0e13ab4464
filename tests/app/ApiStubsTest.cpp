// The committed script API stubs are what `tessary api` writes from the registry of the real
// player, so an editor never shows scripts an API the host no longer has.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    const std::string written = ReadFile(dir / "tessary.lua");
    ASSERT_FALSE(written.empty());
    const std::string committed = ReadFile(std::string(TESSARY_SOURCE_DIR) + "/docs/api/tessary.lua");
    EXPECT_TRUE(written == committed)
        << "docs/api/tessary.lua is stale: regenerate it with `make api` (that is, "
           "`build/release/src/app/tessary api --out docs/api`) and commit the result";
}
