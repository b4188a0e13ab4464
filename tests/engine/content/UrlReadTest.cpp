/*
 * Runs UrlRead over local files, entries of ZIP packages and HTTP, checking the bytes on success
 * and the error text on failure. Local and package reads are expected to be done when Start
 * returns, while HTTP reads finish later, awaited by a coroutine over stepped frames or waited out
 * with ReadNow. The HTTP tests start a LocalHttpServer and check its port before using it. The
 * default limits are shared static state, so the test that lowers them restores them at its end.
 */
#include "engine/content/UrlRead.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/scene/ScriptComponent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>

#include <sys/resource.h>
#include <sys/stat.h>

namespace engine
{
namespace
{
using namespace engine::testing;

TEST(UrlRead, LocalFilesAndPackageEntries)
{
    TempFolder dir;
    WriteBytes(dir / "a b/file.txt", Bytes("hello"));
    WriteBytes(dir / "game.apk", WriteZipArchive({{"assets/x/y.txt", Bytes("inside")}}));
    // A byte of the entry's data changed: the checksum or the stream itself gives it away.
    std::vector<uint8_t> damaged = WriteZipArchive({{"a.txt", Bytes(std::string(200, 'a'))}});
    // The local header takes 30 bytes and the name "a.txt" 5 more, so with no extra field the data
    // starts at offset 35 and this flips bits in its third byte.
    damaged[30 + 5 + 2] ^= 0x5a;
    WriteBytes(dir / "damaged.apk", damaged);
    // A pipe in the package's place must not hold the frame.
    ASSERT_EQ(::mkfifo((dir / "pipe.apk").c_str(), 0600), 0);

    // An empty errorPart marks a read that must succeed with `text`. Otherwise errorPart is a
    // fragment of the expected error, and the read must give no bytes.
    struct Case
    {
        std::string url;
        std::string text;
        std::string errorPart;
    };
    const Case cases[] = {
        {"file://" + dir.path() + "/a b/file.txt", "hello", ""},
        {"file:///" + dir.path() + "/a b/file.txt", "hello", ""}, // "file:///" + an absolute path
        {"file://" + dir.path() + "/missing.txt", "", "file not found"},
        {"jar:file://" + dir.path() + "/game.apk!/assets/x/y.txt", "inside", ""},
        {"jar:file://" + dir.path() + "/game.apk!/assets/x/none.txt", "", "not found in package"},
        {"jar:file://" + dir.path() + "/nothing.apk!/assets/x/y.txt", "", "cannot open package"},
        {"jar:file://" + dir.path() + "/game.apk", "", "'!'"},
        {"jar:file://" + dir.path() + "/damaged.apk!/a.txt", "", "cannot read a.txt in package"},
        {"jar:file://" + dir.path() + "/pipe.apk!/a.txt", "", "cannot open package"},
        {"ftp://example/x", "", "unsupported URL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        auto read = UrlRead::Start(c.url);
        // No frame is stepped in this test, so a read that is not complete here would never become
        // so.
        ASSERT_TRUE(read->IsDone());
        EXPECT_EQ(read->text(), c.text);
        if (c.errorPart.empty())
            EXPECT_EQ(read->error(), "");
        else
        {
            EXPECT_TRUE(read->bytes().empty());
            EXPECT_NE(read->error().find(c.errorPart), std::string::npos) << read->error();
        }
        // Checked for failed reads too: an error also counts as full progress, so a caller waiting
        // on the progress does not hang.
        EXPECT_FLOAT_EQ(read->Progress(), 1.0f);
    }
}

// Sets the uncompressed size a ZIP's local and central headers declare for every entry.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> zip, uint32_t size)
{
    // Writes the size as four little-endian bytes, as ZIP stores it: 200 << 20 is 0x0C800000 and
    // becomes 00 00 80 0C.
    auto put = [&](size_t at)
    {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = uint8_t(size >> (8 * i));
    };
    // Tries every offset for a header signature instead of parsing the archive, which is enough
    // for a tiny archive whose data holds no such bytes. 46 is the fixed length of a central
    // header. A local header is shorter, but the central directory follows it, so the bound does
    // not skip it.
    for (size_t i = 0; i + 46 <= zip.size(); ++i)
    {
        // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // shifted by 24 does not fit a signed int.
        const uint32_t signature = zip[i] | zip[i + 1] << 8 | zip[i + 2] << 16 | uint32_t(zip[i + 3]) << 24;
        if (signature == 0x04034b50)
            put(i + 22);
        else if (signature == 0x02014b50)
            put(i + 24);
    }
    return zip;
}

// ru_maxrss is a high-water mark, in kilobytes on Linux, and does not fall when memory is freed. A
// difference of two calls therefore shows only growth beyond the earlier peak.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A hostile package declares sizes it does not hold; the read fails with a text and allocates only
// for the bytes that really arrive.
TEST(UrlRead, PackageEntryDeclaringMoreThanItHoldsIsRefused)
{
    TempFolder dir;
    const auto zip = WriteZipArchive({{"assets/big.bin", Bytes("only a few bytes")}});
    struct Case
    {
        uint32_t declared;
        std::string errorPart;
    };
    // The entry really holds the 16 bytes of "only a few bytes", which is the number the second
    // error must name.
    const Case cases[] = {
        {0xF0000000u, "more than the limit"}, // about 4 GB, beyond the limit
        {200u << 20, "ends after 16 of its"}, // under the limit, but the data stops early
    };
    const long before = PeakResidentKilobytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.declared);
        WriteBytes(dir / "game.apk", WithDeclaredSize(zip, c.declared));
        auto read = UrlRead::Start("jar:file://" + dir.path() + "/game.apk!/assets/big.bin");
        ASSERT_TRUE(read->IsDone());
        EXPECT_TRUE(read->Failed());
        EXPECT_TRUE(read->bytes().empty());
        EXPECT_NE(read->error().find(c.errorPart), std::string::npos) << read->error();
    }
    // The bound is 64 MB, well under the 200 MB the second case declares, so filling a buffer of
    // the declared size up front would break it.
    EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024);
}

// Awaits one read inside a script task and records how many frames passed. `result` is set last,
// so once it is non-null the read is over and framesWaited is valid.
class Fetcher : public ScriptComponent
{
public:
    std::string url;
    std::shared_ptr<UrlRead> result;
    int framesWaited = 0;
    Task Fetch()
    {
        auto read = UrlRead::Start(url);
        uint64_t start = Time::frame;
        co_await read;
        framesWaited = int(Time::frame - start);
        result = read;
    }
};

TEST(UrlRead, HttpReadsFinishInLaterFramesWithoutBlocking)
{
    TempFolder dir;
    std::string big(300000, 'x');
    WriteBytes(dir / "big.bin", Bytes(big));
    LocalHttpServer server(dir.path());
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";

    TestWorld w;
    auto* fetcher = w.Create("F")->AddComponent<Fetcher>();
    fetcher->url = server.Url("big.bin");
    fetcher->StartTask(fetcher->Fetch());
    EXPECT_EQ(fetcher->result, nullptr); // the frame goes on while the transfer runs
    // The steps alone would run through in almost no time. The sleep gives the server process real
    // time to answer, about 3 seconds at least before the loop gives up.
    for (int i = 0; i < 600 && !fetcher->result; ++i)
    {
        w.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(fetcher->result, nullptr);
    EXPECT_EQ(fetcher->result->error(), "");
    EXPECT_EQ(fetcher->result->text(), big);
    EXPECT_GE(fetcher->framesWaited, 1);
    // The finished read is still held by the fetcher, so the count has to drop when a transfer
    // ends and not when its object is destroyed.
    EXPECT_EQ(UrlRead::TransfersInFlight(), 0u);
}

TEST(UrlRead, HttpStatusAndRefusedConnectionAreErrors)
{
    TempFolder dir;
    LocalHttpServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    auto missing = UrlRead::ReadNow(server.Url("none.txt"), 10);
    EXPECT_TRUE(missing->Failed());
    // Python's server sends an HTML error page along with the 404. That body must not be handed
    // out as if it were the file.
    EXPECT_TRUE(missing->bytes().empty());
    EXPECT_NE(missing->error().find("HTTP 404"), std::string::npos) << missing->error();

    // A port nobody listens on: port 1 of the loopback address.
    auto refused = UrlRead::ReadNow("http://127.0.0.1:1/x", 10);
    EXPECT_TRUE(refused->Failed());
    EXPECT_NE(refused->error().find("127.0.0.1:1"), std::string::npos);
}

TEST(UrlRead, DroppingAReadUnderWayStopsItsTransfer)
{
    TempFolder dir;
    WriteBytes(dir / "f.txt", Bytes("abc"));
    LocalHttpServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    {
        auto read = UrlRead::Start(server.Url("f.txt"));
        // No frame runs between Start and this check, so the transfer is still counted even if the
        // server answers quickly.
        EXPECT_EQ(UrlRead::TransfersInFlight(), 1u);
        read->Dispose();
        EXPECT_TRUE(read->Failed());
    }
    EXPECT_EQ(UrlRead::TransfersInFlight(), 0u);
}

// A page without end was appended to without limit (558 MB in 10 s); a trickle never ended.
TEST(UrlRead, EveryReadHasASizeLimitAndAWholeReadDeadline)
{
    TempFolder dir;
    WriteBytes(dir / "big.bin", std::vector<uint8_t>(300000, 7));
    LocalHttpServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    const UrlRead::Limits saved = UrlRead::defaultLimits;
    // 100000 bytes and 1 second, the numbers the expected errors name. The trickle sends 16 bytes
    // every 0.05 s, about 320 bytes in that second, so the size limit cannot be what ends it and
    // the deadline has to.
    UrlRead::defaultLimits = {100000, 1.0};
    struct Case
    {
        std::string url;
        const char* error;
    };
    for (const Case& c : {Case{server.Url("endless"), "larger than the limit of 100000 bytes"},
                          Case{server.Url("big.bin"), "larger than the limit of 100000 bytes"},
                          Case{"file://" + dir / "big.bin", "larger than the limit of 100000 bytes"},
                          Case{server.Url("trickle"), "not read whole within 1"}})
    {
        const auto start = std::chrono::steady_clock::now();
        auto read = UrlRead::ReadNow(c.url, 20);
        EXPECT_TRUE(read->Failed()) << c.url;
        EXPECT_NE(read->error().find(c.error), std::string::npos) << c.url << ": " << read->error();
        EXPECT_TRUE(read->bytes().empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.url;
    }
    // Within the limits all is read.
    UrlRead::defaultLimits = {300000, 10.0};
    // The file is exactly 300000 bytes long, so this also shows that the size limit is inclusive.
    EXPECT_EQ(UrlRead::ReadNow(server.Url("big.bin"), 20)->bytes().size(), 300000u);
    UrlRead::defaultLimits = saved;
}

} // namespace
} // namespace engine
