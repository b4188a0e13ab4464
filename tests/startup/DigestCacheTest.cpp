/*
 * Checks how digests of local files are remembered between runs and computed ahead of use.
 * DigestCache ties an MD5 to a path and to the file's identity: size, modification time, change
 * time and inode. Save writes the entries to a file in the data folder, and Find returns a digest
 * only if the identity matches and its times lie before that save. LocalDigests works through a
 * files list on background threads, and callers wait for each index before they read its result.
 */
#include "startup/DigestCache.h"
#include "StartupTestSupport.h"
#include "files/MD5Encrypt.h"
#include "startup/LocalDigests.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Tessary::testing
{

namespace
{

// Sets a file's modification time; its change time moves to now, as it does for any edit.
void SetModified(const std::string& path, int64_t ns)
{
    // The first slot is the access time, left as it is. The second splits the nanoseconds:
    // 1'000'000'000'000'000'000 becomes 1'000'000'000 seconds and 0 nanoseconds.
    timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST(DigestCache, ADigestStandsOnlyWhileItsFileIsUnchanged)
{
    TempFolder folder;
    // Names are appended directly to this text, so it must end in a slash.
    const std::string data = folder.path() + "/";
    WriteBytes(data + "a.bin", engine::testing::Bytes("alpha"));
    WriteBytes(data + "b.bin", engine::testing::Bytes("beta"));
    SetModified(data + "a.bin", 1'000'000'000'000'000'000);
    SetModified(data + "b.bin", 1'000'000'000'000'000'000);
    auto a = DigestCache::Identify(data + "a.bin");
    auto b = DigestCache::Identify(data + "b.bin");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(DigestCache::Identify(data + "missing.bin"));
    EXPECT_FALSE(DigestCache::Identify(folder.path())) << "a folder is not a file";

    DigestCache cache;
    cache.Record("a.bin", *a, MD5Encrypt::md5("alpha"));
    cache.Record("b.bin", *b, MD5Encrypt::md5("beta"));
    cache.Save(data);
    // Saved well after every file's last change, whatever the clock's tick.
    SetModified(data + DigestCache::FILE_NAME, 2'000'000'000'000'000'000);
    DigestCache loaded = DigestCache::Load(data);
    ASSERT_NE(loaded.Find("a.bin", *a), nullptr);
    EXPECT_EQ(*loaded.Find("a.bin", *a), MD5Encrypt::md5("alpha"));
    EXPECT_EQ(loaded.Find("c.bin", *a), nullptr) << "another path";

    // Rewritten with the same size and its old modification time put back: the change time and the
    // inode still tell.
    WriteBytes(data + "b.new", engine::testing::Bytes("BETA"));
    // The new file is written beside the old one while both exist, so it has another inode, and
    // the rename then puts it in the old one's place. "BETA" has four bytes like "beta", so the
    // size gives nothing away.
    std::filesystem::rename(data + "b.new", data + "b.bin");
    SetModified(data + "b.bin", b->modified);
    auto b2 = DigestCache::Identify(data + "b.bin");
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->size, b->size);
    EXPECT_EQ(b2->modified, b->modified);
    EXPECT_EQ(loaded.Find("b.bin", *b2), nullptr);
}

TEST(DigestCache, AFileChangedAtOrAfterTheSaveIsNotTrusted)
{
    TempFolder folder;
    const std::string data = folder.path() + "/";
    WriteBytes(data + "a.bin", engine::testing::Bytes("alpha"));
    DigestCache cache;
    // As if the file were edited within the clock tick of the save: its times do not predate it.
    auto late = DigestCache::Identify(data + "a.bin");
    ASSERT_TRUE(late);
    // 4'000'000'000 seconds is far later than the save, and as 4 * 10^18 nanoseconds it still fits
    // a signed 64-bit integer.
    late->modified = late->changed = int64_t(4'000'000'000) * 1'000'000'000;
    cache.Record("a.bin", *late, MD5Encrypt::md5("alpha"));
    cache.Save(data);
    // The lookup uses the very identity that was recorded, so only its times, compared with the
    // save, can turn it down.
    EXPECT_EQ(DigestCache::Load(data).Find("a.bin", *late), nullptr);
}

TEST(DigestCache, DamagedOrForeignFilesGiveWhatIsSound)
{
    TempFolder folder;
    const std::string data = folder.path() + "/";
    const std::string md5 = MD5Encrypt::md5("x");
    struct Case
    {
        const char* what;
        std::string text;
        size_t entries;
    };
    // After the header, a line holds the four identity numbers, the MD5 and the path, which runs
    // to the end of the line and may contain spaces. In the damaged text a size is negative, a
    // time is not a number, a digest has 32 characters that are not all hex, and a path is
    // missing. The last line has no newline and counts as cut off, so only "ok" remains.
    const Case cases[] = {
        {"good", "tessary digests 1\n5 1 1 7 " + md5 + " dir/with space.bin\n", 1},
        {"foreign header", "other 1\n5 1 1 7 " + md5 + " a\n", 0},
        {"empty", "", 0},
        {"damaged lines skipped",
         "tessary digests 1\n5 x 1 7 " + md5 + " a\n5 1 1 7 NOTHEX" + std::string(26, '0') + " b\n-5 1 1 7 " +
             md5 + " c\n5 1 1 7 " + md5 + "\n5 1 1 7 " + md5 + " ok\n5 1 1 7 " + md5 + " cut",
         1},
    };
    for (const Case& c : cases)
    {
        WriteBytes(data + DigestCache::FILE_NAME, engine::testing::Bytes(c.text));
        EXPECT_EQ(DigestCache::Load(data).size(), c.entries) << c.what;
    }
    WriteBytes(data + DigestCache::FILE_NAME, engine::testing::Bytes(cases[0].text));
    SetModified(data + DigestCache::FILE_NAME, 2'000'000'000'000'000'000);
    DigestCache::Identity id{5, 1, 1, 7};
    ASSERT_NE(DigestCache::Load(data).Find("dir/with space.bin", id), nullptr);
    // A missing cache file gives an empty cache, as on a first run.
    EXPECT_EQ(DigestCache::Load(folder.path() + "/nothing/").size(), 0u);
}

TEST(LocalDigests, EveryLineGetsItsLocalStateAheadOfTheWalk)
{
    TempFolder folder;
    const std::string data = folder.path() + "/";
    std::string text;
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "f" + std::to_string(i) + ".bin";
        if (i % 3 != 2)
            WriteBytes(data + name, engine::testing::Bytes("content " + std::to_string(i)));
        // The listed digest matches none of the files, so a result can only be right if the file
        // itself was read.
        text += name + (i % 5 == 4 ? "\n" : "|" + MD5Encrypt::md5("listed") + "\n");
    }
    FilesList list = FilesList::Parse(text);
    LocalDigests digests(list, data, DigestCache());
    for (size_t i = 0; i < list.items.size(); ++i)
    {
        // Get is called only once the entry is ready. The limit turns a stuck thread into a
        // failure instead of a hang.
        ASSERT_TRUE(digests.WaitReady(i, std::chrono::seconds(10))) << i;
        const LocalDigests::Result& r = digests.Get(i);
        if (i % 5 == 4)
            EXPECT_TRUE(r.digest.empty() && !r.identity) << "no digest listed, nothing looked at: " << i;
        else if (i % 3 == 2)
            EXPECT_TRUE(r.digest.empty() && !r.identity) << "missing: " << i;
        else
            EXPECT_EQ(r.digest, MD5Encrypt::md5("content " + std::to_string(i))) << i;
    }
    // Dropped at once while its threads are busy: they stop after the files they are on.
    LocalDigests abandoned(list, data, DigestCache());
}

} // namespace Tessary::testing
