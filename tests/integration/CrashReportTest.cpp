// A crash in a child player (the test switch TESSARY_CRASH_TEST) leaves a report on standard error
// and in the data folder: the signal, the native stack with the program's function names and
// lines, the script traceback when a script was running, the frame, seed and feed, the last log
// lines and the version; and the process still ends by its signal.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

const char* MAIN = R"(Main = {}
function Main.main() Util.Log("game: started") end
local function Explode()
    TessaryCrashTest()
end
function Update()
    if Time.frame == 5 and TessaryCrashTest then Explode() end
end
)";

} // namespace

TEST(CrashReport, EachFatalEndLeavesAReportAndKeepsItsSignal)
{
    const bool symbolizer = std::system("command -v addr2line >/dev/null") == 0;
    struct Case
    {
        const char* kind;
        int signal;
        const char* says;
        const char* nativeFrame; // a function the program's frames must name
    };
    const Case cases[] = {
        {"script", SIGSEGV, "tessary crashed: SIGSEGV (a bad memory access) at address 0x8", "CrashNow"},
        {"segv", SIGSEGV, "tessary crashed: SIGSEGV", "CrashForTest"},
        // Raised, not divided (the sanitizer build checks division): the switch's frame may be a tail call.
        {"fpe", SIGFPE, "tessary crashed: SIGFPE (an arithmetic fault)", "RunApplication"},
        {"abort", SIGABRT, "tessary crashed: SIGABRT (the program aborted)", "CrashForTest"},
        {"exception", SIGABRT, "exception: uncaught St13runtime_error: the crash test's exception",
         "CrashForTest"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        TempFolder dir;
        Put(dir / "src/lua/Main.lua", MAIN);
        Put(dir / "moves.feed", "frame 2\nmove 10 10\n");
        // The shell reports a child killed by a signal as 128 + the signal.
        const int status = std::system(("cd '" + dir.path() +
                                        "' && TESSARY_CRASH_TEST=" + std::string(c.kind) + " '" + Player() +
                                        "' run src --data data2 --frames 30 --seed 4242 --input moves.feed "
                                        ">out2.txt 2>err2.txt; exit $?")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);

        const std::string err = Slurp(dir / "err2.txt");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("version: tessary "), std::string::npos) << err;
        EXPECT_NE(err.find("frame: 5, seed: 4242, input feed: moves.feed"), std::string::npos) << err;
        EXPECT_NE(err.find("native stack:\n"), std::string::npos) << err;
        if (symbolizer)
        {
            EXPECT_NE(err.find(c.nativeFrame), std::string::npos) << err;
        }
        if (std::string(c.kind) == "script")
        {
            EXPECT_NE(err.find("script traceback (a script was running):"), std::string::npos) << err;
            EXPECT_NE(err.find("lua/Main.lua:4: in function <lua/Main.lua:3>"), std::string::npos) << err;
            EXPECT_NE(err.find("lua/Main.lua:7: in function <lua/Main.lua:6>"), std::string::npos) << err;
        }
        else
            EXPECT_NE(err.find("script traceback: no script was running"), std::string::npos) << err;
        EXPECT_NE(err.find("last log lines:\n"), std::string::npos) << err;
        EXPECT_NE(err.find("  [info] game: started"), std::string::npos) << err;

        // The same report in the data folder.
        std::string file;
        for (const auto& entry : fs::directory_iterator(dir / "data2"))
            if (entry.path().filename().string().starts_with("crash-"))
                file = Slurp(entry.path());
        ASSERT_FALSE(file.empty()) << "no crash-<time>.txt in the data folder";
        EXPECT_NE(err.find(file), std::string::npos) << "the file is not the report on standard error";
        EXPECT_NE(err.find("tessary: the crash report is in "), std::string::npos);
    }
}
