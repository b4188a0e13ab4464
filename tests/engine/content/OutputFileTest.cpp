#include "engine/content/OutputFile.h"
#include "engine/core/Error.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace engine
{
namespace
{

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    OutputFile::Write(path, text.data(), text.size());
}

// Outputs were renamed over whatever stood at the target: a FIFO or /dev/null became a regular
// file (as root, the system's own /dev/null), and a full device still said it wrote.
TEST(OutputFile, FilesAreReplacedFifosAndDevicesWrittenInPlaceAndTheRestRefused)
{
    testing::TempFolder dir;
    // A regular file and a missing one: written whole.
    std::ofstream(dir / "old.txt") << "old";
    WriteText(dir / "old.txt", "new");
    WriteText(dir / "fresh.txt", "fresh");
    EXPECT_EQ(Read(dir / "old.txt"), "new");
    EXPECT_EQ(Read(dir / "fresh.txt"), "fresh");

    // A FIFO with a reader gets the bytes and stays a FIFO.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = Read(fifo); });
    for (int i = 0; i < 500; ++i)
    {
        try
        {
            WriteText(fifo, "through the pipe");
            break;
        }
        catch (const Error&)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the reader not there yet
        }
    }
    reader.join();
    EXPECT_EQ(piped, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Nobody reading: an error at once, not a wait.
    EXPECT_THROW(WriteText(fifo, "x"), Error);

    // Character devices: written in place, and a full one is a failure.
    WriteText("/dev/null", "gone");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    try
    {
        WriteText("/dev/full", "no room");
        ADD_FAILURE() << "wrote to /dev/full";
    }
    catch (const Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
    }

    // Anything else is refused and left as it was.
    fs::create_directories(dir / "folder");
    fs::create_symlink(dir / "old.txt", dir / "link");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const char* name : {"folder", "link", "sock"})
    {
        EXPECT_THROW(WriteText(dir / name, "x"), Error) << name;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir / name))) << name;
    }
    ::close(sock);
    EXPECT_EQ(Read(dir / "old.txt"), "new");
}

TEST(OutputFile, AFinishedTemporaryIsPutInPlaceByTheSameRules)
{
    testing::TempFolder dir;
    std::ofstream(dir / ".out.part") << "whole";
    OutputFile::Commit(dir / ".out.part", dir / "out.wav");
    EXPECT_EQ(Read(dir / "out.wav"), "whole");
    EXPECT_FALSE(fs::exists(dir / ".out.part"));

    std::ofstream(dir / ".full.part") << "whole";
    EXPECT_THROW(OutputFile::Commit(dir / ".full.part", "/dev/full"), Error);
    EXPECT_FALSE(fs::exists(dir / ".full.part"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    fs::create_directories(dir / "folder");
    std::ofstream(dir / ".dir.part") << "whole";
    EXPECT_THROW(OutputFile::Commit(dir / ".dir.part", dir / "folder"), Error);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

} // namespace
} // namespace engine
