// Runs the real `tessary` binary on the bundled sample and on broken command lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

// A status of -1 lies outside the exit codes 0 to 255, so a run ended by a signal cannot be taken
// for a success. It does count as a nonzero status, which is why the failure tests below also look
// at the error text.
struct Result
{
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps every byte, which the PNG check needs. A file that cannot be opened gives an
// empty string and no error, so a missing output shows up as a failed comparison in the test.
std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a folder of its own for the application data, the captured output and whatever
// the run writes. Run blocks until the command has ended and hands back copies of its output, so
// several runs can follow one another in one test.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        m_Dir = std::filesystem::temp_directory_path() /
                ("tessary-player-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an earlier, interrupted test may
        // already exist under this name.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // `limit` seconds at most (0: no limit): a run that fails to stop is ended, and fails.
    Result Run(const std::string& args, int limit = 0)
    {
        // Every run writes to the same two files and the shell empties them first, so a Result
        // holds the text of its own run and nothing from the one before.
        auto out = m_Dir / "out.txt", err = m_Dir / "err.txt";
        // The shell splits this line at blanks and nothing is quoted, so the arguments and the
        // paths in them must not contain any.
        std::string command = (limit > 0 ? "timeout " + std::to_string(limit) + " " : std::string()) +
                              std::string(TESSARY_EXE) + " " + args + " >" + out.string() + " 2>" +
                              err.string();
        int raw = std::system(command.c_str());
        Result r;
        // system returns a wait status, not the exit code, so it has to be unpacked. When the time
        // limit strikes, the code seen here is that of timeout itself, 124, and not one from the
        // player.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    std::string Sample() const { return std::string(TESSARY_SOURCE_DIR) + "/content/sample"; }
    std::filesystem::path m_Dir;
};

} // namespace

TEST_F(PlayerTest, RunsTheSampleForTheAskedFramesOrSeconds)
{
    // No rate is given here: 45 frames reported as 1.500 s mean 30 frames a second.
    Result frames = Run("run " + Sample() + " --platform desktop --frames 45 --snapshot-at 10 --out " +
                        (m_Dir / "shots").string() + " --data " + (m_Dir / "data").string());
    EXPECT_EQ(frames.status, 0) << frames.err;
    std::string png = ReadFile(m_Dir / "shots" / "frame_000010.png");
    // The length 8 is spelled out to compare exactly the PNG signature. If the snapshot is
    // missing, png is empty and substr(0, 8) still works, so the check fails without an exception.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "a snapshot of frame 10";
    EXPECT_NE(frames.out.find("Player stopped after 45 frames, 1.500 s"), std::string::npos) << frames.out;
    EXPECT_NE(frames.out.find("Sample: Satellite at"), std::string::npos);

    // The length in seconds is turned into frames by the given rate: 0.5 s at 60 frames a second
    // is 30 frames.
    Result seconds = Run("run " + Sample() + " --platform desktop --fps 60 --seconds 0.5 --data " +
                         (m_Dir / "data").string());
    EXPECT_EQ(seconds.status, 0) << seconds.err;
    EXPECT_NE(seconds.out.find("Player stopped after 30 frames"), std::string::npos) << seconds.out;
}

TEST_F(PlayerTest, CannotStartGivesOneLineAndAFailureStatus)
{
    std::filesystem::create_directories(m_Dir / "broken");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the player reads the file.
    std::ofstream(m_Dir / "broken" / "first.scene.json") << "{ not json";
    // Each case pairs the arguments with a text the error output must contain. The last two use
    // the same option: one path does not exist, the other exists but is a folder, and each has its
    // own message.
    const std::pair<std::string, std::string> cases[] = {
        {"run " + (m_Dir / "missing").string(), "no application at"},
        {"run " + (m_Dir / "broken").string() + " --platform desktop", "first.scene.json"},
        {"run " + Sample() + " --screen 12by7", "--screen takes WIDTHxHEIGHT"},
        {"run " + Sample() + " --platform desktop --set NoSuchSetting=1", "NoSuchSetting"},
        {"run " + Sample() + " --platform desktop --input " + (m_Dir / "none.feed").string(), "input feed"},
        {"run " + Sample() + " --platform desktop --input " + m_Dir.string(), "the input feed is a folder"},
    };
    for (const auto& [args, text] : cases)
    {
        Result r = Run(args + " --data " + (m_Dir / "data").string());
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.err.find(text), std::string::npos) << args << "\n" << r.err;
        // Exactly one line break: a second message, or a message without its line end, fails the
        // case.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\n" << r.err;
    }
}

// "--seconds nan" passed the positive check (NaN compares false) and the run never stopped.
TEST_F(PlayerTest, NumericOptionsMustBeFiniteAndNotNegative)
{
    // The second entry is the option's name, which the message has to mention. Zero seconds is
    // refused although it is not negative, 1e999 is too large for a double, and in "5,-1" one bad
    // entry is enough to refuse the list.
    const std::pair<const char*, const char*> cases[] = {
        {"--seconds nan", "--seconds"},
        {"--seconds inf", "--seconds"},
        {"--seconds -1", "--seconds"},
        {"--seconds 0", "--seconds"},
        {"--frames -3", "--frames"},
        {"--fps nan", "--fps"},
        {"--snapshot-every -1", "--snapshot-every"},
        {"--snapshot-at 5,-1", "--snapshot-at"},
        {"--seed -1", "--seed"},
        {"--seconds 1e999", "--seconds"},
    };
    for (const auto& [option, name] : cases)
    {
        // The 30 seconds bound a run that accepts a bad value and goes on playing. Being ended by
        // the limit also gives a nonzero status, so it is the missing option name that exposes
        // such a run.
        Result checked = Run(std::string("run ") + Sample() + " --platform desktop " + option + " --data " +
                                 (m_Dir / "data").string(),
                             30);
        EXPECT_NE(checked.status, 0) << option;
        EXPECT_NE(checked.err.find(name), std::string::npos) << option << "\n" << checked.err;
        // The closing line of a played run must be absent: the value has to be refused before
        // playing, not after.
        EXPECT_EQ(checked.out.find("Player stopped"), std::string::npos) << option;
    }
}

// Outputs were renamed over what stood at the path: a device became a file and a full one still
// gave status 0.
TEST_F(PlayerTest, OutputsGoIntoDevicesInPlaceAndAFailedWriteFailsTheRun)
{
    const std::string run =
        "run " + Sample() + " --platform desktop --frames 2 --data " + (m_Dir / "data").string();
    Result null = Run(run + " --profile /dev/null");
    EXPECT_EQ(null.status, 0) << null.err;
    // Checked after the run, because replacing the path by a finished file would leave a regular
    // file here.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // /dev/full can be opened, but each write to it fails with "No space left on device". That
    // makes a full disk reproducible, and the system's reason must reach the error output along
    // with the path.
    Result full = Run(run + " --profile /dev/full --sheet /dev/full --snapshot-at 1 --out " +
                      (m_Dir / "shots").string());
    EXPECT_NE(full.status, 0);
    EXPECT_NE(full.err.find("cannot write the profile /dev/full"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("No space left"), std::string::npos) << full.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    // A folder can be neither written to nor replaced by a file, so the run must fail and leave it
    // as it was.
    std::filesystem::create_directories(m_Dir / "folder");
    Result folder = Run(run + " --profile " + (m_Dir / "folder").string());
    EXPECT_NE(folder.status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir / "folder"));
}

TEST_F(PlayerTest, HelpListsTheCommands)
{
    Result r = Run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"run", "pack", "api"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
}

namespace
{

TEST_F(PlayerTest, TheCutsceneSamplePlaysThroughToItsEnd)
{
    const std::string source = std::string(TESSARY_SOURCE_DIR) + "/content/cutscene";
    // Plays the packed application rather than the source folder, so packing is tested along the
    // way; without a pack there is nothing to run, hence the ASSERT.
    Result pack = Run("pack " + source + " " + (m_Dir / "app").string() + " --platform desktop");
    ASSERT_EQ(pack.status, 0) << pack.err;
    // The ten seconds are an upper bound. The script's own quit has to end the run earlier, which
    // the frame count at the end confirms.
    Result run = Run("run " + (m_Dir / "app").string() + " --platform desktop --seconds 10 --data " +
                     (m_Dir / "data").string());
    EXPECT_EQ(run.status, 0) << run.err;
    // The script's sendMsg logs every message and quits with the cutscene's end.
    const char* messages[] = {
        "cutscene message CUTSCENE_START",         "cutscene message CUTSCENE_SOUND wind_loop",
        "cutscene message CUTSCENE_TALK intro_01", "cutscene message hero_arrives",
        "cutscene message CUTSCENE_END",           "App.Quit"};
    size_t at = 0;
    for (const char* message : messages)
    {
        // Each search starts where the previous message was found, so the messages must appear in
        // this order and not merely somewhere in the output.
        at = run.out.find(message, at);
        ASSERT_NE(at, std::string::npos) << message << "\n" << run.out;
    }
    // The start, then 4.5 s of cutscene clock of which half a second runs at half speed.
    EXPECT_NE(run.out.find("Player stopped after 154 frames"), std::string::npos) << run.out;
}

} // namespace
