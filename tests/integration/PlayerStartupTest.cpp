// The real player on packed example content: first run, second run, repack, patches, the update
// from nginx, and a player killed in the middle of an extraction.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "files/MD5Encrypt.h"
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the real player as a child process and judges it by its exit status, its log text and the
// files it leaves behind. A test makes a temporary copy of the example's source tree, packs it,
// and starts the player on the package one or more times. The data folder lives as long as the
// test's App object, so each start sees what earlier starts, and the test's own edits, left there;
// the order of packs, edits and starts is therefore part of what is tested. Two tests bypass the
// blocking helper and spawn the player directly, to kill it halfway.
extern char** environ;

namespace
{

namespace fs = std::filesystem;
using engine::testing::AnyTempLeft;
using engine::testing::TempFolder;
using tessary::integration::Put;
using tessary::integration::Slurp;

// The fallback is used only when the variable is unset; one set to an empty string is returned as
// empty.
std::string Env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

std::string PlayerBinary()
{
    return Env("TESSARY_BINARY_DIR", TESSARY_BINARY_DIR) + "/src/app/tessary";
}
std::string Hello()
{
    return Env("TESSARY_SOURCE_DIR", TESSARY_SOURCE_DIR) + "/examples/hello";
}

// Returns as soon as the child is started, which lets the kill tests act while it runs. The caller
// has to collect the child with waitpid; a pid of 0 means that it could not be started.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The array must end in a null pointer. The others point into the strings of `args`, which
    // outlive the spawn call.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: descriptor 1 is the log by now, so 2 becomes
    // the log as well. The other way round, errors would go to the test's own output.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and takes argv[0] as a path
    // without searching PATH. Handing over environ gives the child whatever the test has put into
    // its environment.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Runs the player to its end; its output, and its exit status in `exitStatus` when given.
std::string RunPlayer(const std::vector<std::string>& args, int* exitStatus = nullptr)
{
    // The test's process id keeps test processes running side by side from sharing a log. Within
    // one process the name is reused, which works because each run is waited for and its log
    // removed before the next.
    std::string log = fs::temp_directory_path() / ("tessary-run-" + std::to_string(getpid()) + ".log");
    pid_t pid = Spawn(args, log);
    int status = 0;
    waitpid(pid, &status, 0);
    // A player killed by a signal gets the shell's kind of status: SIGKILL, 9, gives 137, so a
    // crash cannot pass for a status of 0 or 1.
    if (exitStatus)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string out = Slurp(log);
    fs::remove(log);
    return out;
}

// The folder comes first because the paths after it are built from it, and members are initialised
// in the order they are declared. Packing again rewrites `app` but leaves `data` alone, which is
// how tests play an update of an installed game.
struct App
{
    TempFolder dir;
    std::string src = dir / "src";
    std::string app = dir / "app";
    std::string data = dir / "data";
    App() { fs::copy(Hello(), src, fs::copy_options::recursive); }
    std::string Pack() { return RunPlayer({PlayerBinary(), "pack", src, app, "--platform", "desktop"}); }
    std::string Start(std::vector<std::string> extra = {}, int frames = 40, int* exitStatus = nullptr)
    {
        std::vector<std::string> args{PlayerBinary(), "run", app,        "--platform",          "desktop",
                                      "--data",       data,  "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunPlayer(args, exitStatus);
    }
    // Without a name the result ends in a slash, and Game("2/") keeps its own; the patch test
    // compares such paths with the log, slash included.
    std::string Game(const std::string& name = {}) const { return data + "/game/" + name; }
};

bool Has(const std::string& log, const std::string& text)
{
    return log.find(text) != std::string::npos;
}

class PlayerStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(PlayerBinary()))
            GTEST_SKIP() << "the player binary is not built: " << PlayerBinary();
    }
};

} // namespace

TEST_F(PlayerStartup, FirstRunExtractsSecondSkipsRepackExtractsAgain)
{
    App a;
    a.Pack();
    std::string first = a.Start();
    EXPECT_TRUE(Has(first, "------> extract start <------")) << first;
    EXPECT_TRUE(Has(first, "hello: main started")) << first;
    EXPECT_TRUE(Has(first, "hello: config md5 " + Tessary::MD5Encrypt::md5("greeting=hello\n"))) << first;
    // The stamp in the data folder is a copy of the package's. The next start is expected to find
    // the two equal and skip the extraction.
    EXPECT_EQ(Slurp(a.Game("fileInfoMD5.korvaneinfo")),
              Slurp(a.app + "/StreamingAssets/fileInfoMD5.korvaneinfo"));
    EXPECT_EQ(Slurp(a.Game("config/hello.txt")), "greeting=hello\n");

    // Unchanged package: nothing is written again.
    Put(a.Game("config/hello.txt"), "local edit\n");
    // The edited file shows that its content was not extracted again, the time that the stamp was
    // not even rewritten with the same bytes.
    auto stampTime = fs::last_write_time(a.Game("fileInfoMD5.korvaneinfo"));
    std::string second = a.Start();
    EXPECT_TRUE(Has(second, "hello: main started")) << second;
    EXPECT_EQ(Slurp(a.Game("config/hello.txt")), "local edit\n");
    EXPECT_EQ(fs::last_write_time(a.Game("fileInfoMD5.korvaneinfo")), stampTime);

    // A changed package replaces what it holds.
    Put(a.src + "/data/config/hello.txt", "greeting=again\n");
    a.Pack();
    std::string third = a.Start();
    EXPECT_TRUE(Has(third, "hello: config md5 " + Tessary::MD5Encrypt::md5("greeting=again\n"))) << third;
    EXPECT_EQ(Slurp(a.Game("config/hello.txt")), "greeting=again\n");
    EXPECT_FALSE(AnyTempLeft(a.data));
}

// A headless run loads no window, drawing or HTTP library: those are opened when first needed.
TEST_F(PlayerStartup, AHeadlessRunLoadsNoWindowDrawingOrHttpLibrary)
{
    App a;
    a.Pack();
    // This start does the extraction beforehand, so that the traced run below gets to Main.main
    // within its 5 frames.
    a.Start();
    // With this set, the glibc loader reports each library it opens on standard error, which Spawn
    // sends to the log. The child inherits the variable, so it is unset again before later tests
    // start players.
    setenv("LD_DEBUG", "files", 1);
    const std::string help = RunPlayer({PlayerBinary(), "--help"});
    const std::string run = a.Start({}, 5);
    unsetenv("LD_DEBUG");
    ASSERT_TRUE(Has(run, "hello: main started")) << run;
    // This library is expected in the trace. Without it the checks below would pass on a log that
    // holds no trace at all.
    ASSERT_TRUE(Has(run, "libluajit")) << "the loader wrote nothing:\n" << run.substr(0, 2000);
    for (const char* library : {"libSDL2", "libcurl", "libEGL", "libGLESv2", "libjvm"})
    {
        EXPECT_FALSE(Has(help, library)) << "tessary --help loaded " << library;
        EXPECT_FALSE(Has(run, library)) << "a headless run loaded " << library;
    }
}

TEST_F(PlayerStartup, PatchDescriptionAndRecordChooseAndClearFolders)
{
    App a;
    // B_ID names the subfolder of the data that the game is unpacked into, here 2/, and the record
    // written further down is compared with both numbers.
    Put(a.src + "/patch_info.json", R"({"B_ID": 2, "P_ID": 5})");
    a.Pack();
    std::string first = a.Start();
    EXPECT_TRUE(Has(first, "patchRoot:" + a.Game("2/"))) << first;
    EXPECT_TRUE(Has(first, "hello: patch data folder " + a.Game("2/"))) << first;
    EXPECT_TRUE(fs::exists(a.Game("2/config/hello.txt")));

    // An older base is removed; an older patch of this base makes the next start unpack again.
    Put(a.Game("1/old.txt"), "old");
    // Base 1 in the record is older than the package's 2, so the start has to delete folder 1.
    Put(a.Game("patch_info.r"), R"({"bid": 1, "pid": 9})");
    a.Start();
    EXPECT_FALSE(fs::exists(a.Game("1")));
    Put(a.Game("2/config/hello.txt"), "stale");
    // The base is the same but patch 4 is older than the package's 5, so the files are unpacked
    // again over the stale one.
    Put(a.Game("patch_info.r"), R"({"bid": 2, "pid": 4})");
    std::string third = a.Start();
    EXPECT_TRUE(Has(third, "------> extract start <------"));
    EXPECT_EQ(Slurp(a.Game("2/config/hello.txt")), "greeting=hello\n");

    // A damaged record counts as absent; a damaged description stops the start.
    Put(a.Game("patch_info.r"), "{not json");
    std::string fourth = a.Start();
    EXPECT_TRUE(Has(fourth, "hello: main started")) << fourth;
    // Valid JSON this time, but with text where the number belongs. It must be packed again to
    // reach the player, as a start reads the package and not src.
    Put(a.src + "/patch_info.json", R"({"B_ID": "two"})");
    a.Pack();
    std::string fifth = a.Start();
    EXPECT_TRUE(Has(fifth, "patch description")) << fifth;
    EXPECT_FALSE(Has(fifth, "hello: main started")) << fifth;
}

// Three starts are killed in turn on the same data folder, so each later one also begins from a
// half-written state. Size and letter vary with the index, which exposes mixed-up or cut files:
// f27.bin lies in folder 7 and holds 2027 times 'b'.
TEST_F(PlayerStartup, AKilledExtractionIsMendedByTheNextStart)
{
    App a;
    // Enough entries that the extraction spans many frames.
    for (int i = 0; i < 3000; ++i)
        Put(a.src + "/data/bulk/" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bin",
            std::string(size_t(2000 + i), char('a' + i % 26)));
    a.Pack();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string log = a.dir / "killed.log";
        pid_t pid = Spawn(
            {PlayerBinary(), "run", a.app, "--platform", "desktop", "--data", a.data, "--frames", "2000"},
            log);
        // Kill once the unpacking is under way but before it has finished.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The first bulk folder appearing shows that unpacking has begun. The short sleep keeps
        // the kill close to that moment, and the time limit keeps a player that never gets there
        // from hanging the test.
        while (std::chrono::steady_clock::now() < until && !fs::exists(a.Game("bulk/0")))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // SIGKILL cannot be caught, so the player gets no chance to tidy up.
        kill(pid, SIGKILL);
        // Collecting the child makes sure that it is gone before the checks and before another
        // player writes to the same folder.
        waitpid(pid, nullptr, 0);
        // The stamp marks a complete extraction, so a killed one must not have left it behind, or
        // the next start would skip the missing files.
        EXPECT_FALSE(fs::exists(a.Game("fileInfoMD5.korvaneinfo")))
            << "killed after the extraction had finished";
    }
    std::string rerun = a.Start({}, 400);
    EXPECT_TRUE(Has(rerun, "hello: main started")) << rerun;
    EXPECT_FALSE(AnyTempLeft(a.data));
    for (int i = 0; i < 3000; i += 1)
    {
        std::string rel = "bulk/" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bin";
        // Compared inside ASSERT_TRUE so that a failure prints the file's name and not kilobytes
        // of its content.
        ASSERT_TRUE(Slurp(a.Game(rel)) == Slurp(a.src + "/data/" + rel)) << rel;
    }
}

TEST_F(PlayerStartup, UpdateFromNginxServingThePackedServerFolder)
{
    if (!fs::exists(Tessary::testing::NGINX))
        GTEST_SKIP() << "nginx is not installed (apt-get install nginx); the update test needs a real server";
    App a;
    a.Pack();
    TempFolder srv;
    // Serves the folder that the pack step made for the update. Declared after `srv`, the server
    // is destroyed before its working folder.
    Tessary::testing::Nginx nginx(srv.path(), a.app + "/server");
    ASSERT_TRUE(nginx.Running());
    // A plain start first fills the data folder, so that afterwards the stale file is the only one
    // that differs from the server's list and needs fetching.
    a.Start();
    Put(a.Game("config/hello.txt"), "stale");
    // Downloads take wall-clock time: pace the frames (the game manager sets 30 a second).
    std::vector<std::string> update{"--set", "UpdateMode=true", "--set", "WebUrl=" + nginx.Url(),
                                    "--realtime"};
    std::string log = a.Start(update, 60);
    EXPECT_TRUE(Has(log, "LoadUpdate---->>>" + nginx.Url() + "files.txt?v=")) << log;
    EXPECT_TRUE(Has(log, nginx.Url() + "config/hello.txt?v=")) << log;
    EXPECT_FALSE(Has(log, nginx.Url() + "lua.quenta3d?v=")) << "an equal file was fetched:\n" << log;
    EXPECT_TRUE(Has(log, "hello: main started")) << log;
    EXPECT_EQ(Slurp(a.Game("config/hello.txt")), "greeting=hello\n");
    EXPECT_EQ(Slurp(a.Game("files.txt")), Slurp(a.app + "/server/files.txt"));
    // The start-up line names every phase of this start, in order, the update among them.
    const size_t line = log.find("start-up: before main ");
    ASSERT_NE(line, std::string::npos) << log;
    // Each search begins where the last phase was found, which enforces the order. A missing phase
    // gives npos and one found on a later line lies past the line's end, so both fail the
    // comparison.
    size_t at = line;
    for (const char* phase : {" ms (processor), settings ", " ms, first scene ", " ms, update ",
                              " ms, content ", " ms, Lua start ", " ms, Main.main ", " ms, total "})
    {
        at = log.find(phase, at);
        ASSERT_LT(at, log.find('\n', line)) << "no \"" << phase << "\" in its place:\n"
                                            << log.substr(line, 300);
    }

    // A server that is down stops the start before the scripts.
    std::vector<std::string> down{"--set", "UpdateMode=true", "--set",
                                  "WebUrl=http://127.0.0.1:" + std::to_string(Tessary::testing::FreePort()) +
                                      "/"};
    down.push_back("--realtime");
    // Nothing is expected to listen on that port, so the list cannot be fetched. The data folder
    // is complete from the starts before, yet the scripts must not run on it.
    std::string failed = a.Start(down, 30);
    EXPECT_TRUE(Has(failed, "files list not reachable")) << failed;
    EXPECT_FALSE(Has(failed, "hello: main started")) << failed;
}

TEST_F(PlayerStartup, AKilledUpdateIsMendedByTheNextStart)
{
    if (!fs::exists(Tessary::testing::NGINX))
        GTEST_SKIP() << "nginx is not installed (apt-get install nginx); the update test needs a real server";
    App a;
    // 40 files of 4 MiB make 160 MiB to download, long enough to be interrupted partway.
    for (int i = 0; i < 40; ++i)
        Put(a.src + "/data/big/f" + std::to_string(i) + ".bin",
            std::string(size_t(4 << 20), char('a' + i % 26)));
    a.Pack();
    a.Start({}, 400);
    // Every file now differs from the server's list and is 5 bytes long, the size that the count
    // below tells replaced files by.
    for (int i = 0; i < 40; ++i)
        Put(a.Game("big/f" + std::to_string(i) + ".bin"), "stale");
    TempFolder srv;
    Tessary::testing::Nginx nginx(srv.path(), a.app + "/server");
    ASSERT_TRUE(nginx.Running());
    std::vector<std::string> args{PlayerBinary(),
                                  "run",
                                  a.app,
                                  "--platform",
                                  "desktop",
                                  "--data",
                                  a.data,
                                  "--frames",
                                  "20000",
                                  "--set",
                                  "UpdateMode=true",
                                  "--set",
                                  "WebUrl=" + nginx.Url(),
                                  "--realtime"};
    std::string log = a.dir / "killed.log";
    pid_t pid = Spawn(args, log);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Kill once a few files have been replaced.
    auto replaced = [&]
    {
        int n = 0;
        // Anything longer than the 5 bytes of "stale" has been replaced. file_size throws when the
        // file is absent, so the count relies on each name staying in place while the update swaps
        // its content.
        for (int i = 0; i < 40; ++i)
            n += fs::file_size(a.Game("big/f" + std::to_string(i) + ".bin")) > 5;
        return n;
    };
    while (std::chrono::steady_clock::now() < until && replaced() < 3)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // If all 40 were done, the kill interrupted nothing and the rerun would prove nothing.
    EXPECT_LT(replaced(), 40) << "the update had finished before the kill";
    // Index 8 is the value after "--frames"; it moves if arguments are added before it. The rerun
    // ends by itself, so it gets a smaller limit than the run meant to be killed.
    args[8] = "300";
    std::string rerun = RunPlayer(args);
    EXPECT_TRUE(Has(rerun, "hello: main started")) << rerun;
    for (int i = 0; i < 40; ++i)
    {
        std::string rel = "big/f" + std::to_string(i) + ".bin";
        ASSERT_TRUE(Slurp(a.Game(rel)) == Slurp(a.src + "/data/" + rel)) << rel;
    }
    EXPECT_FALSE(AnyTempLeft(a.data));
}

TEST_F(PlayerStartup, RebootGameRestartsTheScriptsWithoutExtractingAgain)
{
    App a;
    // The script counts its boots in a file, since Lua variables would not survive the restart.
    // The first boot finds no number, writes 1 and asks for the reboot; the second reads 1, writes
    // 2 and asks for nothing, which ends the chain.
    Put(a.src + "/lua/Main.lua", R"(
Main = {}
function Main.main()
    local path = AppConst.PatchDataPath .. "boots.txt"
    local boots = (tonumber(Tools.ReadAllText(path)) or 0) + 1
    Tools.WriteAllText(path, tostring(boots))
    Util.Log("boot " .. boots)
    if boots == 1 then
        Tools.SendMessageCommand(NotiConst.REBOOT_GAME, "")
    end
end
)");
    a.Pack();
    std::string log = a.Start({}, 60);
    EXPECT_TRUE(Has(log, "boot 1")) << log;
    EXPECT_TRUE(Has(log, "------> OnReboot <------")) << log;
    EXPECT_TRUE(Has(log, "boot 2")) << log;
    EXPECT_FALSE(Has(log, "boot 3")) << log;
    size_t first = log.find("------> extract start <------");
    EXPECT_NE(first, std::string::npos);
    // Searching from one past the first match finds a second extraction, if there was one.
    EXPECT_EQ(log.find("------> extract start <------", first + 1), std::string::npos) << log;
    int patchReads = 0;
    for (size_t at = log.find("patchRoot:"); at != std::string::npos; at = log.find("patchRoot:", at + 1))
        ++patchReads;
    EXPECT_EQ(patchReads, 2) << "the patch files are read at the start and again on the restart:\n" << log;
}

// A start that cannot go on shows why on the loading label; headless, nobody reads it, so the run
// ends with status 1 instead of waiting until its frame limit.
TEST(PlayerStartupFailure, AFailedStartEndsAHeadlessRunWithStatusOne)
{
    struct Case
    {
        const char* what;
        std::function<void(App&)> damage;
        std::vector<std::string> settings;
    };
    const std::string down = "http://127.0.0.1:" + std::to_string(Tessary::testing::FreePort()) + "/";
    const Case cases[] = {
        {"damaged archive",
         [](App& a) { Put(a.app + "/StreamingAssets/data.korvane", "\x05\x00\x00\x00cut"); },
         {}},
        {"damaged patch description",
         [](App& a) { Put(a.app + "/StreamingAssets/patch_info.json", "{not json"); },
         {}},
        {"failed update", [](App&) {}, {"--set", "UpdateMode=true", "--set", "WebUrl=" + down}},
    };
    for (const Case& c : cases)
    {
        App a;
        a.Pack();
        // The damage has to come after the pack, which would write the files anew, and before the
        // first start, while nothing has been extracted yet.
        c.damage(a);
        int status = -1;
        // 20,000 frames is the limit that would end a run which does not notice the failure.
        const std::string log = a.Start(c.settings, 20000, &status);
        EXPECT_EQ(status, 1) << c.what << "\n" << log;
        EXPECT_TRUE(Has(log, "the start failed")) << c.what << "\n" << log;
        // Seeing the limit in the log would mean that the run waited it out instead of ending at
        // the failure.
        EXPECT_FALSE(Has(log, "after 20000 frames")) << c.what;
    }
}

// A server that takes the connection and never answers: the update waits, and the frames run out
// before Main.main. That run played nothing, and used to end with status 0 and no word of it.
TEST(PlayerStartupFailure, AStartStillUpdatingWhenTheFramesRunOutIsAFailure)
{
    // This socket listens but never calls accept. The kernel still completes the connection, so
    // the player connects and then waits for an answer, unlike with a closed port, where it fails
    // at once.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    socklen_t length = sizeof address;
    // The port was left at 0, so bind picked a free one; this reads back which, for the URL.
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    // The failure must not depend on --strict: a run without it has to report one as well.
    for (bool strict : {false, true})
    {
        App a;
        a.Pack();
        int status = -1;
        std::vector<std::string> extra{"--set", "UpdateMode=true", "--set", "WebUrl=" + url};
        if (strict)
            extra.push_back("--strict");
        const std::string log = a.Start(extra, 30, &status);
        EXPECT_NE(status, 0) << log;
        EXPECT_TRUE(Has(log, "the start had not finished when the run ended after 30 frames")) << log;
    }
    // Closed only after both runs, since a closed socket would refuse the connection and test
    // another failure.
    close(silent);
}

// The data folder's own "game" folder being a link: extraction wrote through it and succeeded.
TEST(PlayerStartupFailure, ADataFolderThatIsALinkIsRefused)
{
    App a;
    a.Pack();
    const std::string elsewhere = a.dir / "elsewhere";
    fs::create_directories(elsewhere);
    // No start has made the data folder yet, and the link needs it as its parent.
    fs::create_directories(a.data);
    fs::create_directory_symlink(elsewhere, a.data + "/game");
    int status = -1;
    const std::string log = a.Start({}, 40, &status);
    EXPECT_EQ(status, 1) << log;
    EXPECT_TRUE(Has(log, "refusing to write through the link")) << log;
    // The status and the message alone would not show whether something was written before the
    // refusal.
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "written through the link";
    // is_symlink looks at the link itself, so this also fails if the player replaced it with a
    // real folder.
    EXPECT_TRUE(fs::is_symlink(a.data + "/game"));
}
