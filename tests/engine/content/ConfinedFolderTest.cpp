/*
 * Checks ConfinedFolder against a real directory tree: whole writes, dropped writes, and paths or
 * links that would lead a write out of the root. Each test builds its own TempFolder, writes
 * through the folder object and then looks at the disk with plain streams and std::filesystem, so
 * the checks do not lean on the class under test. Files and folders named "outside" or "victim"
 * stand for data beyond the root and must stay as they were.
 */
#include "engine/content/ConfinedFolder.h"
#include "ContentTestSupport.h"
#include "engine/core/Error.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine::testing
{

namespace
{

namespace fs = std::filesystem;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the text of the Error that a three-byte write raises, or an empty string if the write
// succeeds. Searching the result for an expected text therefore also fails when nothing was
// refused.
std::string ErrorOf(const ConfinedFolder& folder, const std::string& name)
{
    try
    {
        folder.WriteWhole(name, "new", 3);
    }
    catch (const Error& e)
    {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ConfinedFolder, WritesWholeFilesAndMakesTheFoldersOnTheWay)
{
    TempFolder dir;
    ConfinedFolder folder(dir / "data");
    folder.WriteWhole("a/b/c.txt", "abc", 3);
    folder.WriteWhole("a/b/c.txt", "second", 6);
    EXPECT_EQ(Read(dir / "data/a/b/c.txt"), "second");
    EXPECT_FALSE(fs::exists(dir / "data/a/b/c.txt.tessary-part"));

    // Dropped before Commit: the target keeps its old bytes and no temporary is left.
    {
        ConfinedFolder::File file = folder.Create("a/b/c.txt");
        file.Write("partial", 7);
    }
    EXPECT_EQ(Read(dir / "data/a/b/c.txt"), "second");
    EXPECT_FALSE(fs::exists(dir / "data/a/b/c.txt.tessary-part"));
}

TEST(ConfinedFolder, NeverWritesThroughALinkBelowTheRoot)
{
    struct Case
    {
        const char* what;
        const char* link; // made below the data folder, pointing at the outside folder or file
        bool toFile;
        const char* name; // what is written
        const char* error;
    };
    const Case cases[] = {
        {"a folder on the way", "game", false, "game/1/config", "refusing to write through the link"},
        {"a deeper folder", "game/1", false, "game/1/config", "refusing to write through the link"},
        {"the file itself", "game/config", true, "game/config", "refusing to write through the link"},
        {"a file where a folder must be", nullptr, false, "plain.txt/inner", "not a folder"},
        {"climbing out", nullptr, false, "../escape", "not a plain path"},
        {"absolute", nullptr, false, "/tmp/escape", "not a plain path"},
    };
    for (const Case& c : cases)
    {
        TempFolder dir;
        fs::create_directories(dir / "outside");
        std::ofstream(dir / "outside/config") << "theirs";
        fs::create_directories(dir / "data/game");
        std::ofstream(dir / "data/plain.txt") << "plain";
        if (c.link)
        {
            // The setup has already made data/game as a real folder, and a symlink cannot be
            // created over an existing entry, so the place is cleared first. The parent is then
            // made again for the nested cases such as "game/1".
            fs::remove_all(dir / ("data/" + std::string(c.link)));
            fs::create_directories(fs::path(dir / ("data/" + std::string(c.link))).parent_path());
            fs::create_symlink(c.toFile ? dir / "outside/config" : dir / "outside",
                               dir / ("data/" + std::string(c.link)));
        }
        ConfinedFolder folder(dir / "data");
        std::string error = ErrorOf(folder, c.name);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Read(dir / "outside/config"), "theirs") << c.what;
        // One entry, the config file made above, means that neither a new file nor a leftover
        // temporary landed in the folder behind the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), fs::directory_iterator()), 1)
            << c.what;
    }
}

TEST(ConfinedFolder, ALinkPlantedAsTheTemporaryNameIsReplacedNotFollowed)
{
    TempFolder dir;
    std::ofstream(dir / "victim") << "theirs";
    fs::create_directories(dir / "data");
    fs::create_symlink(dir / "victim", dir / "data/a.txt.tessary-part");
    ConfinedFolder(dir / "data").WriteWhole("a.txt", "mine", 4);
    EXPECT_EQ(Read(dir / "data/a.txt"), "mine");
    EXPECT_EQ(Read(dir / "victim"), "theirs");
}

TEST(ConfinedFolder, AFolderSwappedForALinkWhileItIsBeingFilledCarriesNoWriteOutside)
{
    // The folder last written into stays open; a link put in its place between two files must not
    // receive the second one, and the next folder is walked from the root again.
    TempFolder dir;
    fs::create_directories(dir / "outside");
    ConfinedFolder folder(dir / "data");
    folder.WriteWhole("game/a/1.txt", "one", 3);
    fs::rename(dir / "data/game/a", dir / "data/game/moved");
    fs::create_symlink(dir / "outside", dir / "data/game/a");
    // Both outcomes are accepted here: the write may throw, or it may land in the folder that was
    // moved. What counts is that nothing appears in "outside".
    try
    {
        folder.WriteWhole("game/a/2.txt", "two", 3);
    }
    catch (const Error&)
    {
    }
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_NE(ErrorOf(folder, "game/b/../a/3.txt").find("not a plain path"), std::string::npos);
    // Writing into game/b makes that the folder last written into, so the next write to game/a has
    // to walk from the root and meets the link there.
    folder.WriteWhole("game/b/4.txt", "four", 4);
    EXPECT_NE(ErrorOf(folder, "game/a/5.txt").find("refusing to write through the link"), std::string::npos);
    EXPECT_EQ(Read(dir / "data/game/b/4.txt"), "four");
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

} // namespace engine::testing
