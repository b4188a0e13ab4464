// What the digest cache saves: 1,000 listed files of mixed sizes, brought up to date once by the game
// manager's update from nginx on loopback, then their local digests worked out one after another,
// on the update's threads without the cache, and from the cache the update left, in alternated
// pairs. The update against curl, both whole processes, is bench/startup/compare_update.sh.
// Needs /usr/sbin/nginx.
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
#include "support/PairedRuns.h"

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
    for (int i = 0; i < 1000; ++i)
    {
        std::string name = "files/" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin";
        std::string bytes(size_t(1024 + rng() % (64 * 1024)), '\0');
        for (char& c : bytes)
            c = char(rng());
        Put(work + "/www/" + name, bytes);
        list += name + "|" + Tessary::MD5Encrypt::md5(bytes) + "\n";
        Put(work + "/data/game/" + name, i % 10 == 0 ? std::string("stale") : bytes);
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

    double seconds = 0;
    if (!RunUpdate(work, url, seconds))
    {
        std::fprintf(stderr, "the update did not finish\n");
        kill(nginx, SIGTERM);
        return 1;
    }
    // Looking at the 1,000 local files (now all up to date), one after another, then as the update
    // does, on its threads without and with the cache it left.
    Tessary::FilesList files = Tessary::FilesList::Parse(list);
    const std::string dataPath = work + "/data/game/";
    auto sequential = [&]
    {
        for (const Tessary::FilesList::Item& item : files.items)
            Tessary::MD5Encrypt::md5file(dataPath + item.path);
    };
    auto lookAll = [&](bool withCache)
    {
        // Loading the cache is part of what the update does with it, so it is inside the span.
        Tessary::LocalDigests digests(
            files, dataPath, withCache ? Tessary::DigestCache::Load(dataPath) : Tessary::DigestCache());
        for (size_t i = 0; i < files.items.size(); ++i)
            while (!digests.WaitReady(i, std::chrono::milliseconds(100)))
            {
            }
    };
    auto threaded = [&] { lookAll(false); };
    auto fromCache = [&] { lookAll(true); };
    const int pairs = std::getenv("SMOKE") ? 1 : 9;
    const tessary::bench::PairedResult cacheSaves = tessary::bench::MedianOfPairs(pairs, fromCache, threaded);
    const tessary::bench::PairedResult threadsSave =
        tessary::bench::MedianOfPairs(pairs, threaded, sequential);
    kill(nginx, SIGTERM);
    waitpid(nginx, nullptr, 0);
    std::error_code ec;
    fs::remove_all(work, ec);
    std::printf("the update of 1000 listed files took %.3f s\n", seconds);
    tessary::bench::PrintPaired("1000 local digests: from the cache / on the update's threads", cacheSaves,
                                "reported");
    tessary::bench::PrintPaired("1000 local digests: on the update's threads / one after another",
                                threadsSave, "reported");
    return 0;
}
