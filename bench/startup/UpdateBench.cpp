// The update against a real server: 1,000 listed files of mixed sizes, 100 of them changed locally,
// brought up to date by the game manager's update from nginx on loopback, against one curl process
// fetching the same 100 files one after another from the same server, over stale copies of its own.
// Prints the ratio ours / curl (target at most 1.20) with and without the digest cache, and what
// the cache saves when nothing has changed. Needs /usr/sbin/nginx and curl.
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "files/MD5Encrypt.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"
#include "startup/DigestCache.h"
#include "startup/FilesList.h"
#include "startup/GameManager.h"
#include "startup/LocalDigests.h"
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
using Tessary::testing::Accepting;
using Tessary::testing::FreePort;

void Put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The game manager's update alone (the archive is empty), in seconds; false when it did not finish.
bool RunUpdate(const std::string& work, const std::string& url, double& seconds)
{
    std::string error;
    engine::Platform::Configure({work + "/app", work + "/data", "desktop"}, error);
    Tessary::AppConst::ClearSettings();
    Tessary::AppConst::ApplySetting("UpdateMode=true", error);
    Tessary::AppConst::ApplySetting("WebUrl=" + url, error);
    Tessary::AppConst::Reset();
    Tessary::AppFacade::Reset();
    engine::World world;
    engine::SceneObject* host = world.CreateObject("GameManager", nullptr);
    auto start = Clock::now();
    auto* gm = Tessary::AppFacade::Instance().AddManager<Tessary::GameManager>("GameManager");
    while (Clock::now() - start < std::chrono::seconds(120))
    {
        world.Step();
        if (!gm->FailureText().empty())
            return false;
        if (gm->downloadFiles.size() == 100)
            break;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bool ok = gm->downloadFiles.size() == 100;
    world.DestroyNow(host);
    Tessary::AppFacade::Reset();
    return ok;
}

} // namespace

int main()
{
    engine::Log::SetConsoleEnabled(false);
    if (!fs::exists("/usr/sbin/nginx") || std::system("command -v curl >/dev/null") != 0)
    {
        std::fprintf(stderr, "nginx and curl are needed\n");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "bench-startup-update-XXXXXX").string();
    std::string work = mkdtemp(pattern.data());
    std::mt19937 rng(7);
    std::string list;
    std::vector<std::string> changed;
    for (int i = 0; i < 1000; ++i)
    {
        std::string name = "files/" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin";
        fs::create_directories(work + "/curl/files/" + std::to_string(i % 20));
        std::string bytes(size_t(1024 + rng() % (64 * 1024)), '\0');
        for (char& c : bytes)
            c = char(rng());
        Put(work + "/www/" + name, bytes);
        list += name + "|" + Tessary::MD5Encrypt::md5(bytes) + "\n";
        Put(work + "/data/game/" + name, i % 10 == 0 ? std::string("stale") : bytes);
        if (i % 10 == 0)
            changed.push_back(name);
    }
    Put(work + "/www/files.txt", list);
    Put(work + "/app/StreamingAssets/data.korvane", std::string(4, '\0'));
    Put(work + "/app/StreamingAssets/fileInfoMD5.korvaneinfo", "s");

    int port = FreePort();
    fs::create_directories(work + "/tmp");
    std::string t = work + "/tmp";
    Put(work + "/nginx.conf", "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + work +
                                  "/nginx.pid;\nerror_log " + work +
                                  "/error.log;\nevents { worker_connections 64; }\n"
                                  "http {\n access_log off;\n client_body_temp_path " +
                                  t + ";\n proxy_temp_path " + t + ";\n fastcgi_temp_path " + t +
                                  ";\n uwsgi_temp_path " + t + ";\n scgi_temp_path " + t +
                                  ";\n server {\n  listen 127.0.0.1:" + std::to_string(port) + ";\n  root " +
                                  work + "/www;\n }\n}\n");
    std::string prefix = work + "/", conf = work + "/nginx.conf";
    const char* argv[] = {"/usr/sbin/nginx", "-p", prefix.c_str(), "-c", conf.c_str(), nullptr};
    pid_t nginx = 0;
    posix_spawn(&nginx, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ);
    for (int i = 0; i < 200 && !Accepting(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

    // curl replaces the same stale copies in a twin folder, so both sides free the old files' blocks
    // (on ext4 that costs about as much as receiving a small file). Before each timed run the stale
    // copies are written again and flushed to disk, the state an update meets in the field.
    auto stale = [&]
    {
        for (const std::string& name : changed)
        {
            Put(work + "/data/game/" + name, "stale");
            Put(work + "/curl/" + name, "stale");
        }
        sync();
    };
    std::string curlCommand = "curl -s";
    for (const std::string& name : changed)
        curlCommand += " " + url + name + " -o " + work + "/curl/" + name;

    // The first update hashes all 1,000 local files; later ones find the 900 unchanged files in the
    // digest cache that the one before left. Run 0 warms the server and the page cache and is not
    // counted; after it, odd runs start without a cache and even ones with it.
    constexpr int RUNS = 11;
    double cold = 1e9, warm = 1e9, bestCurl = 1e9;
    for (int run = 0; run < RUNS; ++run)
    {
        if (run % 2 == 1)
            fs::remove(work + "/data/game/files.digests");
        stale();
        double s = 0;
        if (!RunUpdate(work, url, s))
        {
            std::fprintf(stderr, "the update did not finish\n");
            kill(nginx, SIGTERM);
            return 1;
        }
        if (run > 0)
            (run % 2 == 1 ? cold : warm) = std::min(run % 2 == 1 ? cold : warm, s);

        stale();
        auto start = Clock::now();
        if (std::system(curlCommand.c_str()) != 0)
            std::fprintf(stderr, "curl failed\n");
        bestCurl = std::min(bestCurl, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The work curl does not do: looking at the 1,000 local files (now all up to date), one after
    // another, then as the update does, on its threads without and with the cache.
    Tessary::FilesList files = Tessary::FilesList::Parse(list);
    const std::string dataPath = work + "/data/game/";
    auto hashStart = Clock::now();
    for (const Tessary::FilesList::Item& item : files.items)
        Tessary::MD5Encrypt::md5file(dataPath + item.path);
    const double sequential = std::chrono::duration<double>(Clock::now() - hashStart).count();
    auto lookAll = [&](Tessary::DigestCache cache)
    {
        auto start = Clock::now();
        Tessary::LocalDigests digests(files, dataPath, std::move(cache));
        for (size_t i = 0; i < files.items.size(); ++i)
            while (!digests.WaitReady(i, std::chrono::milliseconds(100)))
            {
            }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double threaded = 1e9, fromCache = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        threaded = std::min(threaded, lookAll(Tessary::DigestCache()));
        fromCache = std::min(fromCache, lookAll(Tessary::DigestCache::Load(dataPath)));
    }
    kill(nginx, SIGTERM);
    waitpid(nginx, nullptr, 0);
    std::error_code ec;
    fs::remove_all(work, ec);
    std::printf(
        "update of 1000 listed files, 100 changed: ours %.3f s, curl %.3f s, ratio %.2f (target <= 1.20)\n",
        warm, bestCurl, warm / bestCurl);
    std::printf("  the first update, with no digest cache: %.3f s, ratio %.2f\n", cold, cold / bestCurl);
    std::printf(
        "  the 1000 local digests: one after another %.4f s, on the update's threads %.4f s, from the "
        "cache %.4f s (%.2f of one after another)\n",
        sequential, threaded, fromCache, fromCache / sequential);
    return 0;
}
