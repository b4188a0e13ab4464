// Scripts that try to bring the player down: recursion through the host, coroutines nested without
// end, an interpreter and a host out of memory. Each run must end normally, with the failure in the
// log as a script error.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/core/StringUtil.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using tessary::integration::Player;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Runs the player with its address space limited to `limitBytes` (0: no limit); its exit status,
// and its output in `output`.
int RunPlayerLimited(const std::vector<std::string>& args, size_t limitBytes, const std::string& logFile,
                     std::string& output)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        if (limitBytes)
        {
            rlimit limit{limitBytes, limitBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        FILE* log = std::freopen(logFile.c_str(), "w", stdout);
        (void)log;
        dup2(1, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(logFile);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(HostileScript, TheHostSurvivesRecursionAndRunningOutOfMemory)
{
    struct Case
    {
        const char* what;
        const char* main;    // the body of Main.main, or empty
        const char* globals; // more of Main.lua
        size_t limit;        // address space of the run
        std::vector<const char*> log;
    };
    const Case cases[] = {
        {"recursion through Util.CallMethod",
         "Deep.go(1) Util.Log('reached ' .. reached)",
         "Deep = {} function Deep.go(n) reached = n Util.CallMethod('Deep', 'go', n + 1) end",
         0,
         {"stack overflow: script and host calls nested more than 200 deep", "reached 200"}},
        {"coroutine.wrap nested without end",
         "local ok, err = pcall(nest, 1) Util.Log('wrap: ' .. tostring(ok) .. ' ' .. tostring(err))",
         "function nest(n) return coroutine.wrap(function() return nest(n + 1) end)() end",
         0,
         {"wrap: false", "stack overflow: coroutines and host calls nested more than 200 deep"}},
        {"coroutine.resume nested without end",
         "local ok, err = pcall(nest, 1) Util.Log('resume: ' .. tostring(err))",
         "function nest(n) local co = coroutine.create(function() return nest(n + 1) end) "
         "local ok, err = coroutine.resume(co) if not ok then error(err, 0) end end",
         0,
         {"resume: ", "stack overflow: coroutines and host calls nested more than 200 deep"}},
        {"the interpreter out of memory in the global Update",
         "",
         "local hoard = {} function Update() for i = 1, 1e7 do hoard[#hoard + 1] = {i, i, i, i} end end",
         size_t(1500) << 20,
         {"lua out of memory: not enough memory"}},
        {"the host out of memory making scene objects",
         // A reserve of the interpreter's own memory, freed before the log line: once the host's
         // objects fill the address space, whether the interpreter finds room for the line otherwise
         // depends on how the process happens to be laid out.
         "local reserve = {} for i = 1, 20000 do reserve[i] = {i} end "
         "local n = 0 local ok, err = pcall(function() while true do SceneObject.New('x' .. n) n = n + 1 end "
         "end) "
         // What the loop made is garbage now; without a collection the log line itself may find
         // the interpreter's heap full.
         "reserve = nil collectgarbage() Util.Log('made: ' .. tostring(err))",
         "",
         size_t(1500) << 20,
         {"made: ", "SceneObject.New: std::bad_alloc|not enough memory"}},
    };
    for (const Case& c : cases)
    {
        if (c.limit && SANITIZED)
            continue; // the sanitizers' shadow memory needs far more address space than the limit
        engine::testing::TempFolder dir;
        {
            fs::create_directories(dir / "src/lua");
            std::ofstream(dir / "src/lua/Main.lua")
                << c.globals << "\nMain = {}\nfunction Main.main() " << c.main << " end\n";
        }
        std::string out;
        ASSERT_EQ(RunPlayerLimited({Player(), "pack", dir / "src", dir / "app", "--platform", "desktop"}, 0,
                                   dir / "pack.log", out),
                  0)
            << out;
        const int status =
            RunPlayerLimited({Player(), "run", dir / "app", "--data", dir / "data", "--frames", "20"},
                             c.limit, dir / "run.log", out);
        EXPECT_EQ(status, 0) << c.what << "\n" << out.substr(0, 4000);
        for (const char* text : c.log)
        {
            // "a|b": either text.
            bool found = false;
            for (const std::string& alternative : engine::StringUtil::Split(text, '|'))
                found = found || out.find(alternative) != std::string::npos;
            EXPECT_TRUE(found) << c.what << ": no \"" << text << "\"\n" << out.substr(0, 4000);
        }
        EXPECT_NE(out.find("Player stopped after"), std::string::npos) << c.what;
    }
}
