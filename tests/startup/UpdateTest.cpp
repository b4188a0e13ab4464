/*
 * Runs the update of GameManager against a local web server and checks the messages, files and log
 * lines it leaves behind. Nginx serves a temporary folder for the ordinary cases, and FaultyServer
 * breaks transfers on purpose. UpdateRun applies the settings, starts the manager and steps the
 * world until a closing message has been recorded. The server's files have to be in place before
 * Run, above all files.txt, whose lines hold a name, a bar and an MD5 digest. Tests that use nginx
 * are skipped where it is not installed.
 */
#include "StartupTestSupport.h"
#include "files/MD5Encrypt.h"
#include "startup/DigestCache.h"
#include "startup/FilesListSignature.h"
#include "startup/GameManager.h"
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Tessary::testing
{

namespace
{

// A raw loopback server for the faults nginx does not make on its own: "files.txt" is served
// whole; any other request gets one of the faults below.
class FaultyServer
{
public:
    enum class Fault
    {
        Truncated, // a 200 that promises 100 bytes, sends 10 and closes the connection
        Stalled,   // the same, but the connection stays open with nothing more sent
        Endless,   // a body without a length that never ends
        Trickle,   // one byte now and then, never quite stalled
    };
    FaultyServer(std::string list, Fault fault) : m_List(std::move(list)), m_Fault(fault)
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still zero, so the kernel picks a free one and tests running
        // side by side do not collide. getsockname then reads the chosen port back for Url.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
        // Listening starts before the thread does, so a client that connects right after
        // construction waits in the queue instead of being refused.
        listen(m_Socket, 8);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~FaultyServer()
    {
        // The flag ends a running Endless or Trickle loop, and the shutdown wakes a blocked accept
        // on Linux, which ends Serve. Without these the join below could wait forever.
        m_Stop = true;
        shutdown(m_Socket, SHUT_RDWR);
        close(m_Socket);
        // The held connections are closed only after the join, because the server thread adds to
        // m_Held without a lock.
        m_Thread.join();
        for (int c : m_Held)
            close(c);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }
    // Body bytes sent for the faulty file.
    uint64_t Sent() const { return m_Sent; }

private:
    void Serve()
    {
        // Connections are answered one after another on this single thread, so a long faulty body
        // holds up every later request.
        while (!m_Stop)
        {
            int c = accept(m_Socket, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            // One read is enough, as only the start of the request line is looked at. A failed or
            // empty read gives an empty request, which then gets the fault.
            ssize_t n = recv(c, buf, sizeof buf, 0);
            std::string request(buf, n > 0 ? size_t(n) : 0);
            // A prefix test, because the client adds a query such as ?v= and its token after the
            // name.
            if (request.rfind("GET /files.txt", 0) == 0)
            {
                std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_List.size()) +
                                    "\r\nConnection: close\r\n\r\n" + m_List;
                // With MSG_NOSIGNAL a client that has already gone gives an error here. Otherwise
                // SIGPIPE would end the whole test program.
                send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                close(c);
                continue;
            }
            switch (m_Fault)
            {
            case Fault::Truncated:
            case Fault::Stalled:
            {
                std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789";
                send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                // Closing the socket here would turn the stall into a truncation, so it is kept
                // open until the destructor.
                if (m_Fault == Fault::Stalled)
                    m_Held.push_back(c);
                else
                    close(c);
                break;
            }
            case Fault::Endless:
            case Fault::Trickle:
            {
                // Without a length the body ends only when the connection closes, so the client
                // cannot foresee the size. Trickle promises 1000000 bytes, so each single byte
                // looks like progress towards a known end.
                std::string head =
                    m_Fault == Fault::Endless
                        ? "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
                        : "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n";
                send(c, head.data(), head.size(), MSG_NOSIGNAL);
                // Endless sends 65536 bytes a time, so its 20000 rounds stop at about 1.3 GB.
                // Trickle sends one byte a round.
                std::vector<char> zeros(m_Fault == Fault::Endless ? 65536 : 1, 0);
                // Bounded, so a client that never gives up cannot keep the test running.
                for (int i = 0; i < 20000 && !m_Stop; ++i)
                {
                    // Fails once the client has hung up, which is the expected way out when a
                    // limit on its side takes effect.
                    if (send(c, zeros.data(), zeros.size(), MSG_NOSIGNAL) <= 0)
                        break;
                    m_Sent += zeros.size();
                    // A pause of 300 ms gives about three bytes a second: never a full silent
                    // second, yet far below the 100 bytes a second that the Trickle case demands.
                    if (m_Fault == Fault::Trickle)
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                close(c);
                break;
            }
            }
        }
    }
    std::string m_List;
    Fault m_Fault;
    int m_Socket = -1;
    int m_Port = 0;
    // Both atomics are shared between the server thread and the test thread without a lock.
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_Sent{0};
    std::vector<int> m_Held;
    std::thread m_Thread;
};

struct UpdateRun
{
    // Built before the constructor body applies any setting, which matters because the StartupApp
    // constructor clears all settings.
    StartupApp app;
    // Null until Run has added the manager, and not owned here.
    GameManager* gm = nullptr;

    explicit UpdateRun(const std::string& webUrl, std::vector<std::string> settings = {})
    {
        std::string error;
        settings.push_back("UpdateMode=true");
        settings.push_back("WebUrl=" + webUrl);
        for (const std::string& s : settings)
            EXPECT_TRUE(AppConst::ApplySetting(s, error)) << error;
        // Makes AppConst take up the settings just applied. ClearSettings must not be called here,
        // as it would drop them again.
        AppConst::Reset();
        // The archive is empty, so extraction places no files and what a test finds in the data
        // folder comes from the update or from the test itself.
        app.Package({}, "s");
    }
    // Runs the pipeline until the update has finished or failed (real time: the worker is a thread).
    void Run(double seconds = 10)
    {
        // Puts the recorder in place before the manager exists, or the first messages would be
        // missing from Texts.
        app.Host();
        gm = AppFacade::Instance().AddManager<GameManager>("GameManager");
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Running out of time is not reported here. A test notices it because the closing message
        // is missing from Texts.
        while (std::chrono::steady_clock::now() < until && !Finished())
        {
            app.world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool Finished() const
    {
        // The success text is compared whole, but a failure only by its prefix, since the name of
        // the failed file may follow it.
        for (const Recorded& r : app.Named("UpdateMessage"))
            if (r.text == "更新完成!!" || r.text.rfind(GameManager::UPDATE_FAILED, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Recorded& r : app.Named("UpdateMessage"))
            out.push_back(r.text);
        return out;
    }
};

// Has to be a macro: GTEST_SKIP and ASSERT_TRUE return from the function they stand in, so in a
// helper function they would leave the test itself running.
#define REQUIRE_NGINX(server)                                                                                \
    if (!std::filesystem::exists(NGINX))                                                                     \
        GTEST_SKIP()                                                                                         \
            << "nginx is not installed (apt-get install nginx); the update tests need a real server";        \
    ASSERT_TRUE(server.Running()) << "nginx did not start"

} // namespace

TEST(Update, CleanAndPartialUpdatesFetchOnlyWhatDiffers)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    WriteBytes(srv / "www/a.txt", engine::testing::Bytes("alpha"));
    WriteBytes(srv / "www/sub/b.txt", engine::testing::Bytes("beta"));
    WriteBytes(srv / "www/c.txt", engine::testing::Bytes("gamma"));
    // Gathers the odd lines a list can hold: CRLF endings, a blank line, a name without a digest,
    // and a path that climbs out of the data folder.
    WriteBytes(srv / "www/files.txt",
               engine::testing::Bytes("a.txt|" + MD5Encrypt::md5("alpha") + "\r\nsub/b.txt|" +
                                      MD5Encrypt::md5("beta") + "\r\n\r\nc.txt\r\n../x.txt|00\r\n"));
    {
        UpdateRun run(nginx.Url());
        run.Run();
        auto texts = run.Texts();
        // Three downloads and the closing message. The blank line and ../x.txt add nothing, so
        // neither is announced as a download.
        ASSERT_EQ(texts.size(), 4u) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts[0].rfind("downloading>>" + nginx.Url() + "a.txt?v=", 0), 0u);
        // One token for the list and every file.
        std::string token = texts[0].substr(texts[0].find("?v="));
        EXPECT_EQ(texts[1], "downloading>>" + nginx.Url() + "sub/b.txt" + token);
        EXPECT_EQ(texts[2], "downloading>>" + nginx.Url() + "c.txt" + token);
        EXPECT_EQ(texts[3], "更新完成!!");
        EXPECT_TRUE(run.app.world.log().Contains(engine::LogLevel::Warning,
                                                 "LoadUpdate---->>>" + nginx.Url() + "files.txt" + token));
        EXPECT_EQ(ReadText(run.app.Data("a.txt")), "alpha");
        EXPECT_EQ(ReadText(run.app.Data("sub/b.txt")), "beta");
        EXPECT_EQ(ReadText(run.app.Data("c.txt")), "gamma");
        // The list itself is stored too, byte for byte, with its odd lines still in it.
        EXPECT_EQ(ReadText(run.app.Data("files.txt")), ReadText(srv / "www/files.txt"));
        EXPECT_EQ(run.gm->downloadFiles.size(), 3u);
        EXPECT_FALSE(AnyTempLeft(run.app.Data()));
    }
    {
        // This run has a temporary folder of its own and inherits nothing from the first, so the
        // local files are laid out by hand before Run.
        UpdateRun run(nginx.Url());
        WriteBytes(run.app.Data("a.txt"), engine::testing::Bytes("alpha"));   // equal: untouched, no message
        WriteBytes(run.app.Data("sub/b.txt"), engine::testing::Bytes("old")); // differs: fetched
        run.Run();
        auto texts = run.Texts();
        // Two downloads and the closing message; a.txt matches its digest and is passed over.
        ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find("sub/b.txt"), std::string::npos);
        EXPECT_NE(texts[1].find("c.txt"), std::string::npos); // no digest: always fetched
        EXPECT_EQ(ReadText(run.app.Data("sub/b.txt")), "beta");
    }
}

// A file replaced by another of the same size and modification time must still be noticed,
// although a cache that compared only those two would report the old digest.
TEST(Update, TheDigestCacheNeverHidesAChangedFile)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    WriteBytes(srv / "www/a.txt", engine::testing::Bytes("alpha"));
    WriteBytes(srv / "www/b.txt", engine::testing::Bytes("beta"));
    WriteBytes(srv / "www/files.txt", engine::testing::Bytes("a.txt|" + MD5Encrypt::md5("alpha") +
                                                             "\nb.txt|" + MD5Encrypt::md5("beta") + "\n"));
    // The data folder is carried from one run to the next by a rename, which keeps every file's
    // identity as a restart would.
    const std::string kept = srv / "kept";
    {
        UpdateRun run(nginx.Url());
        run.Run();
        ASSERT_EQ(run.Texts().size(), 3u) << ::testing::PrintToString(run.Texts());
        const std::string cache = run.app.Data(DigestCache::FILE_NAME);
        ASSERT_TRUE(std::filesystem::exists(cache));
        // As if the cache had been saved long after the downloads.
        timespec times[2] = {{0, UTIME_OMIT}, {time_t(2'000'000'000), 0}};
        // The first time is the access time, left as it is, and the second moves the cache file's
        // modification time to 2033. This way the test cannot pass merely because the files look
        // as recent as the cache.
        ASSERT_EQ(utimensat(AT_FDCWD, cache.c_str(), times, 0), 0);
        // Moved out while the run is still alive, because the data folder lies inside that run's
        // own temporary folder.
        std::filesystem::rename(run.app.dir / "data", kept);
    }
    UpdateRun run(nginx.Url());
    // A directory cannot be renamed onto one that has content, so any data folder of the new run
    // goes first. remove_all accepts a missing one.
    std::filesystem::remove_all(run.app.dir / "data");
    std::filesystem::rename(kept, run.app.dir / "data");
    // Same size, and the old modification time put back.
    const std::string b = run.app.Data("b.txt");
    auto before = DigestCache::Identify(b);
    ASSERT_TRUE(before);
    // "BETA" has four bytes, like "beta". Writing it beside the original and renaming it over
    // b.txt puts a different file behind the same name, where writing in place would keep the old
    // one.
    WriteBytes(b + ".new", engine::testing::Bytes("BETA"));
    std::filesystem::rename(b + ".new", b);
    // The modification time is held in nanoseconds and has to be split for timespec: 1500000000
    // becomes 1 second and 500000000 nanoseconds.
    timespec times[2] = {{0, UTIME_OMIT},
                         {time_t(before->modified / 1'000'000'000), long(before->modified % 1'000'000'000)}};
    ASSERT_EQ(utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    run.Run();
    auto texts = run.Texts();
    // One download and the closing message, so a.txt was still recognised as unchanged in the
    // moved folder.
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("b.txt"), std::string::npos);
    EXPECT_EQ(ReadText(b), "beta");
}

TEST(Update, ServerFaultsEndTheUpdateWithTheFileName)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    WriteBytes(srv / "www/good.txt", engine::testing::Bytes("good"));
    WriteBytes(srv / "www/wrong.txt", engine::testing::Bytes("served"));
    struct Case
    {
        const char* what;
        std::string list;
        std::string failure;
    };
    // In the first row a good file comes before the missing one, so an earlier success must not
    // hide a later failure. In the last row the server delivers "served" while the list holds the
    // digest of "expected".
    const Case cases[] = {
        {"404", "good.txt|" + MD5Encrypt::md5("good") + "\nmissing.txt|" + MD5Encrypt::md5("x") + "\n",
         "missing.txt"},
        {"500", "err500/f.txt|" + MD5Encrypt::md5("x") + "\n", "err500/f.txt"},
        {"digest mismatch", "wrong.txt|" + MD5Encrypt::md5("expected") + "\n", "wrong.txt"},
    };
    for (const Case& c : cases)
    {
        WriteBytes(srv / "www/files.txt", engine::testing::Bytes(c.list));
        UpdateRun run(nginx.Url());
        // Differs from the listed digest, so the mismatch row really fetches the file. The other
        // rows do not list it, and there it has to stay untouched as well.
        WriteBytes(run.app.Data("wrong.txt"), engine::testing::Bytes("local"));
        run.Run();
        ASSERT_FALSE(run.Texts().empty()) << c.what;
        EXPECT_EQ(run.Texts().back(), std::string(GameManager::UPDATE_FAILED) + c.failure) << c.what;
        EXPECT_EQ(ReadText(run.app.Data("wrong.txt")), "local") << c.what; // never replaced by a bad copy
        // The name wrong.txt is left out because its local copy is meant to exist.
        if (c.failure != "wrong.txt")
        {
            EXPECT_FALSE(std::filesystem::exists(run.app.Data(c.failure))) << c.what;
        }
        EXPECT_FALSE(AnyTempLeft(run.app.Data())) << c.what;
        // A failed update must not go on to start the scripts with a half-updated data folder.
        EXPECT_FALSE(run.gm->ScriptsStarted()) << c.what;
    }
}

// Nothing listens on the chosen port, so already the list cannot be fetched. No file is known at
// that point, and the failure text stands alone as the only message.
TEST(Update, AServerThatIsDownFailsWithoutAName)
{
    UpdateRun run("http://127.0.0.1:" + std::to_string(FreePort()) + "/");
    run.Run();
    EXPECT_EQ(run.Texts(), (std::vector<std::string>{GameManager::UPDATE_FAILED}));
    EXPECT_FALSE(run.gm->ScriptsStarted());
}

TEST(Update, TruncatedStalledEndlessAndTricklingBodiesFail)
{
    using Fault = FaultyServer::Fault;
    struct Case
    {
        Fault fault;
        std::vector<std::string> settings;
        // Text that has to appear in an error line of the log. For Endless it names the size
        // limit, so a failure for another reason does not pass.
        const char* log;
    };
    // The limits are set low to keep the test short. Trickle also needs the minimum rate, because
    // its steady single bytes never leave a whole second without data.
    const Case cases[] = {
        {Fault::Truncated, {"UpdateStallSeconds=1"}, "t.txt"},
        {Fault::Stalled, {"UpdateStallSeconds=1"}, "t.txt"},
        {Fault::Endless, {"UpdateMaxFileBytes=1000000"}, "larger than 1000000 bytes"},
        {Fault::Trickle, {"UpdateStallSeconds=1", "UpdateMinBytesPerSecond=100"}, "t.txt"},
    };
    for (const Case& c : cases)
    {
        const int which = int(c.fault);
        FaultyServer server("t.txt|" + MD5Encrypt::md5("whatever") + "\n", c.fault);
        UpdateRun run(server.Url(), c.settings);
        auto begin = std::chrono::steady_clock::now();
        // May run for 15 seconds, longer than the 8 allowed below, so a limit that does not work
        // shows up as a slow run.
        run.Run(15);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ASSERT_FALSE(run.Texts().empty()) << which;
        EXPECT_EQ(run.Texts().back(), std::string(GameManager::UPDATE_FAILED) + "t.txt") << which;
        EXPECT_TRUE(run.app.world.log().Contains(engine::LogLevel::Error, c.log)) << which;
        EXPECT_FALSE(std::filesystem::exists(run.app.Data("t.txt"))) << which;
        EXPECT_FALSE(AnyTempLeft(run.app.Data())) << which;
        EXPECT_LT(took, 8.0) << which << ": the limit was not applied";
        if (c.fault == Fault::Endless)
        {
            // The bound is 67108864 bytes, far above the limit of 1000000, because data waiting in
            // socket buffers counts as sent before the client has read it.
            EXPECT_LT(server.Sent(), 64u << 20) << "the transfer went on past the bound";
        }
    }
}

// The folder game in the data folder is a symbolic link to another folder, so a plain write to
// game/config would create outside/config. The update has to fail and name the file instead of
// following the link.
TEST(Update, ALinkPlantedInTheDataFolderIsNeverWrittenThrough)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    WriteBytes(srv / "www/game/config", engine::testing::Bytes("served"));
    WriteBytes(srv / "www/files.txt",
               engine::testing::Bytes("game/config|" + MD5Encrypt::md5("served") + "\n"));
    UpdateRun run(nginx.Url());
    const std::filesystem::path outside = run.app.dir / "outside";
    std::filesystem::create_directories(outside);
    // The data folder must exist before a link can be created in it, and the link must be there
    // before Run.
    std::filesystem::create_directories(run.app.Data());
    std::filesystem::create_symlink(outside, run.app.Data("game"));
    run.Run();
    ASSERT_FALSE(run.Texts().empty());
    EXPECT_EQ(run.Texts().back(), std::string(GameManager::UPDATE_FAILED) + "game/config");
    EXPECT_TRUE(run.app.world.log().Contains(engine::LogLevel::Error, "refusing to write through the link"));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(Update, NamesWithURLCharactersAreFetchedAsThemselves)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    // Unencoded, # would start a fragment, ? a query and % an escape, so the server would be asked
    // for another file. The last name adds a folder, a space and a letter outside ASCII.
    const std::vector<std::string> names = {"a b.txt",  "hash#1.txt",          "q?x=1.txt",
                                            "100%.txt", "semi;colon+plus.txt", "sub dir/é.txt"};
    std::string list;
    for (const std::string& name : names)
    {
        // Each body contains its own name, so two files that were mixed up would be caught.
        WriteBytes(srv / ("www/" + name), engine::testing::Bytes("body of " + name));
        list += name + "|" + MD5Encrypt::md5("body of " + name) + "\n";
    }
    WriteBytes(srv / "www/files.txt", engine::testing::Bytes(list));
    UpdateRun run(nginx.Url());
    run.Run();
    ASSERT_FALSE(run.Texts().empty());
    EXPECT_EQ(run.Texts().back(), "更新完成!!") << ::testing::PrintToString(run.Texts());
    for (const std::string& name : names)
        EXPECT_EQ(ReadText(run.app.Data(name)), "body of " + name) << name;
    // The slash stays as the separator between folders. The percent sign becomes %25, so the
    // server decodes it back to a plain percent sign and does not read %d as an escape.
    EXPECT_EQ(GameManager::PercentEncodePath("sub dir/a#b?c%d.txt"), "sub%20dir/a%23b%3Fc%25d.txt");
}

// Runs the same update three times with a key set: without a signature file, with a matching one,
// and with a list that changed after signing.
TEST(Update, APublicKeyRequiresAValidSignature)
{
    TempFolder srv;
    Nginx nginx(srv.path());
    REQUIRE_NGINX(nginx);
    std::string pk, sk;
    FilesListSignature::MakeKeyPair(pk, sk);
    WriteBytes(srv / "www/a.txt", engine::testing::Bytes("alpha"));
    WriteBytes(srv / "www/files.txt", engine::testing::Bytes("a.txt|" + MD5Encrypt::md5("alpha") + "\n"));
    {
        UpdateRun run(nginx.Url(), {"UpdatePublicKey=" + pk});
        run.Run();
        // The failure is the only message, so no file was announced for download before the
        // signature had been checked.
        EXPECT_EQ(run.Texts(),
                  (std::vector<std::string>{std::string(GameManager::UPDATE_FAILED) + "files.txt.sig"}));
    }
    // Signs the list as it is now on disk, so it has to come after the list is written and before
    // the next run.
    FilesListSignature::SignFilesList(srv / "www/files.txt", sk);
    {
        UpdateRun run(nginx.Url(), {"UpdatePublicKey=" + pk});
        run.Run();
        ASSERT_FALSE(run.Texts().empty());
        EXPECT_EQ(run.Texts().back(), "更新完成!!");
        EXPECT_EQ(ReadText(run.app.Data("a.txt")), "alpha");
    }
    // The list changed after signing.
    WriteBytes(srv / "www/files.txt", engine::testing::Bytes("a.txt|" + MD5Encrypt::md5("alpha") + "\n\n"));
    {
        // The added newline leaves the entries as they were, so this failure shows that the
        // signature covers the bytes of the list and not just its names and digests.
        UpdateRun run(nginx.Url(), {"UpdatePublicKey=" + pk});
        run.Run();
        EXPECT_EQ(run.Texts(),
                  (std::vector<std::string>{std::string(GameManager::UPDATE_FAILED) + "files.txt.sig"}));
    }
}

// Uses StartupApp directly, because UpdateRun would switch the update on. The missing
// ThreadManager shows that not even the worker was set up, which the absence of messages alone
// would not prove.
TEST(Update, WithTheUpdateOffNothingIsFetched)
{
    StartupApp app;
    app.Package({}, "s");
    app.Host();
    AppFacade::Instance().AddManager<GameManager>("GameManager");
    app.world.Step(5);
    EXPECT_TRUE(app.Named("UpdateMessage").empty());
    EXPECT_EQ(AppFacade::Instance().GetManager<Manager>("ThreadManager"), nullptr);
    EXPECT_FALSE(app.world.log().Contains(engine::LogLevel::Warning, "LoadUpdate"));
}

} // namespace Tessary::testing
