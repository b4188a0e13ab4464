/*
 * Packs and unpacks archives through Tools, ZIP and ZIP2, and reads single entries with
 * ZipEntryReader. Most tests write a tree of files, pack it, unpack it elsewhere and compare the
 * two trees as maps from path to content. Archives from Info-ZIP and Python check that the formats
 * agree, and hand-built ones supply false sizes, damage and paths that leave the target. How a
 * failure shows depends on the call: unpacking answers false and logs, entry reads log or give an
 * empty optional, and packing a missing source raises in Tools but is logged by ZIP.
 */
#include "files/ZIP.h"
#include "FilesTestSupport.h"
#include "engine/content/ZipEntryReader.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "files/Tools.h"
#include "files/ZIP2.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace Tessary
{
namespace
{

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

const std::string CHINESE_FOLDER = "\xE4\xB8\xAD\xE6\x96\x87";   // "Chinese"
const std::string CHINESE_FILE = "\xE5\x90\x8D\xE5\xAD\x97.txt"; // "name".txt

Tree SampleTree()
{
    // The content is computed, not random, so repeated calls give equal trees and a test can call
    // this again for the expected side. Together the entries cover an empty file, bytes of every
    // sort with zeros among them, text that compresses well, nested folders and non-ASCII names.
    std::string binary(70000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) >> 3);
    return {{"top.txt", "top"},
            {"empty.bin", ""},
            {"data/bin/blob.bin", binary},
            {"data/notes.txt", std::string(5000, 'n')},
            {CHINESE_FOLDER + "/" + CHINESE_FILE, "\xE4\xBD\xA0\xE5\xA5\xBD"}};
}

void MakeTree(const std::string& root, const Tree& tree)
{
    // Names may contain folders that do not exist yet; test::WriteFile creates them.
    for (const auto& [name, content] : tree)
        test::WriteFile(root + "/" + name, content);
}

// Every file below `root` by relative path, with its content.
Tree ReadTree(const std::string& root)
{
    Tree tree;
    // A missing folder counts as an empty tree, so "nothing was written" holds whether or not the
    // target folder was created.
    if (!fs::exists(root))
        return tree;
    // Only files are recorded, so tests that care about empty folders check them separately. By
    // default the iterator does not descend into linked folders.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).string()] = test::ReadFile(entry.path().string());
    return tree;
}

// Runs a Python program with the archive path as its argument.
void Python(const std::string& program, const std::string& archive)
{
    // The script gets a temporary folder of its own, so it does not show up in the test's m_Dir,
    // whose content one test lists completely.
    test::TempFolder dir;
    test::WriteFile(dir / "make.py", program);
    ASSERT_EQ(test::Run("python3 " + dir / "make.py" + " '" + archive + "'"), 0) << program;
}

class ZipTest : public ::testing::Test
{
protected:
    // googletest constructs the fixture anew for each test, so archives and folders of the same
    // name do not meet.
    test::TempFolder m_Dir;
    std::string Path(const std::string& name) const { return m_Dir / name; }
};

TEST_F(ZipTest, CompressThenDecompressReproducesTheTree)
{
    MakeTree(Path("src"), SampleTree());
    // This branch holds no file, so it survives only if the archive has entries for folders;
    // ReadTree would not notice its loss.
    fs::create_directories(Path("src/nothing/inside"));
    Tools::Compress(Path("src"), Path("out.zip"));
    ASSERT_TRUE(Tools::Decompress(Path("out.zip"), Path("dst")));
    EXPECT_EQ(ReadTree(Path("dst")), SampleTree());
    EXPECT_TRUE(fs::is_directory(Path("dst/nothing/inside")));

    // Entry names are relative, "/"-separated and UTF-8, so other tools see the same paths.
    const auto entry =
        engine::ZipEntryReader::ReadLogged(Path("out.zip"), CHINESE_FOLDER + "/" + CHINESE_FILE);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(test::ToText(*entry), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // unzip is optional: without it the checks above still count and the test is not skipped.
    if (test::HasTool("unzip"))
    {
        ASSERT_EQ(test::Run("cd " + Path("") + " && unzip -q out.zip -d by-unzip"), 0);
        EXPECT_EQ(ReadTree(Path("by-unzip")), SampleTree());
    }
}

TEST_F(ZipTest, CompressIntoAnExistingArchiveKeepsItsEntries)
{
    MakeTree(Path("one"), {{"a.txt", "A"}, {"same.txt", "old"}});
    MakeTree(Path("two"), {{"b/b.txt", "B"}, {"same.txt", "new"}});
    Tools::Compress(Path("one"), Path("both.zip"));
    // The second call adds to the archive. a.txt from the first stays, and same.txt, present in
    // both, ends up with the later content.
    Tools::Compress(Path("two"), Path("both.zip"));
    ASSERT_TRUE(Tools::Decompress(Path("both.zip"), Path("dst")));
    EXPECT_EQ(ReadTree(Path("dst")), (Tree{{"a.txt", "A"}, {"b/b.txt", "B"}, {"same.txt", "new"}}));
}

TEST_F(ZipTest, CompressNamesEntriesFromTheRoot)
{
    MakeTree(Path("src"), {{"src/inner.txt", "x"}, {"file.txt", "f"}});
    // A single file is named from its own folder.
    ZIP2::compress(Path("src/file.txt"), Path("single.zip"), 6);
    EXPECT_TRUE(engine::ZipEntryReader::ReadLogged(Path("single.zip"), "file.txt").has_value());
    // The root's name repeated below the root stays in the entry name.
    ZIP2::compress(Path("src"), Path("tree.zip"), 6);
    EXPECT_TRUE(engine::ZipEntryReader::ReadLogged(Path("tree.zip"), "src/inner.txt").has_value());
    // An archive inside the folder it packs is not packed into itself.
    Tools::Compress(Path("src"), Path("src/self.zip"));
    // On this second run self.zip already lies in the folder being packed, so the packer has to
    // leave out its own target.
    Tools::Compress(Path("src"), Path("src/self.zip"));
    EXPECT_FALSE(engine::ZipEntryReader::ReadLogged(Path("src/self.zip"), "self.zip").has_value());
    EXPECT_THROW(Tools::Compress(Path("missing"), Path("m.zip")), engine::Error);
    // An empty folder still gives an archive that opens.
    fs::create_directories(Path("empty"));
    Tools::Compress(Path("empty"), Path("empty.zip"));
    EXPECT_TRUE(Tools::Decompress(Path("empty.zip"), Path("empty-out")));
}

TEST_F(ZipTest, ReadsArchivesMadeByInfoZip)
{
    if (!test::HasTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip is not installed";
    MakeTree(Path("src"), SampleTree());
    // The UTF-8 locale makes zip store the Chinese names as UTF-8, whatever locale the tests run
    // under.
    ASSERT_EQ(test::Run("cd " + Path("src") + " && LC_ALL=C.UTF-8 zip -r -q ../info.zip ."), 0);
    ASSERT_TRUE(ZIP2::decompress(Path("info.zip"), Path("by-zip2")));
    EXPECT_EQ(ReadTree(Path("by-zip2")), SampleTree());
    ASSERT_TRUE(ZIP::decompress(Path("info.zip"), Path("by-zip")));
    EXPECT_EQ(ReadTree(Path("by-zip")), SampleTree());
    const auto blob = engine::ZipEntryReader::ReadLogged(Path("info.zip"), "data/bin/blob.bin");
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(test::ToText(*blob), SampleTree()["data/bin/blob.bin"]);
}

TEST_F(ZipTest, ReadsArchivesMadeByPythonZipfile)
{
    if (!test::HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    Python(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('stored.txt', 'plain', compress_type=zipfile.ZIP_STORED)
    z.writestr('deep/deflated.txt', 'x' * 100000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('folder/', '')
    z.writestr('中文/名字.txt', '你好', compress_type=zipfile.ZIP_DEFLATED)
)",
           Path("py.zip"));
    // The entry "folder/" is absent here because ReadTree lists files only; it is checked as a
    // directory below. A stored and a deflated entry cover both methods.
    const Tree expected{{"stored.txt", "plain"},
                        {"deep/deflated.txt", std::string(100000, 'x')},
                        {CHINESE_FOLDER + "/" + CHINESE_FILE, "\xE4\xBD\xA0\xE5\xA5\xBD"}};
    ASSERT_TRUE(Tools::Decompress(Path("py.zip"), Path("dst")));
    EXPECT_EQ(ReadTree(Path("dst")), expected);
    EXPECT_TRUE(fs::is_directory(Path("dst/folder")));

    std::ifstream in(Path("py.zip"), std::ios::binary);
    ASSERT_TRUE(ZIP::decompress(in, Path("dst2"), false));
    EXPECT_EQ(ReadTree(Path("dst2")), expected);
    // Given bytes and no target, decompress returns the content of the first entry, here
    // stored.txt, as it was written first.
    const auto first = ZIP::decompress(test::ToBytes(test::ReadFile(Path("py.zip"))));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(test::ToText(*first), "plain");
}

TEST_F(ZipTest, NotAnArchiveAnswersFalseWithTheLoggedError)
{
    test::WriteFile(Path("fake.zip"), "this is not an archive at all");
    engine::ScopedLogCapture cap;
    EXPECT_FALSE(Tools::Decompress(Path("fake.zip"), Path("dst")));
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "decompress error:"));
    EXPECT_FALSE(Tools::Decompress(Path("missing.zip"), Path("dst")));

    // The capture is cleared so that the next checks cannot be met by messages from Tools; ZIP
    // logs with its own wording.
    cap->Clear();
    EXPECT_FALSE(ZIP::decompress(Path("fake.zip"), Path("dst")));
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "unZipFile: "));
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "StackTrace: "));
    EXPECT_FALSE(ZIP::decompress(Path("missing.zip"), Path("dst")));
    // Empty input is a failure as well: false for the form with a target, an empty optional for
    // the form that returns content.
    EXPECT_FALSE(ZIP::decompress(Bytes{}, Path("dst")));
    EXPECT_FALSE(ZIP::decompress(Bytes{}).has_value());
    cap->Clear();
    EXPECT_FALSE(ZIP::decompress(test::ToBytes("garbage")).has_value());
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "StackTrace: "));
}

// Entries that lead out of the target folder, by name or by link, are skipped; the rest is written.
TEST_F(ZipTest, HostileEntriesAreSkippedAndNothingIsWrittenOutside)
{
    if (!test::HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Nine entries, of which seven must be skipped: two climbing with "..", one absolute, one
    // using a backslash, one with a drive letter, the link itself, and out/through.txt, which
    // would pass through a link already on disk. The other two are written: link/through.txt,
    // because "link" was never created as a link and becomes a plain folder, and the last one,
    // whose path reduces to ok/good.txt.
    Python(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('../escape.txt', 'bad')
    z.writestr('a/../../escape2.txt', 'bad')
    z.writestr(zipfile.ZipInfo('/absolute.txt'), 'bad')
    z.writestr('..\\backslash.txt', 'bad')
    z.writestr('C:/drive.txt', 'bad')
    link = zipfile.ZipInfo('link')
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, '../outside')
    z.writestr('link/through.txt', 'inside')
    z.writestr('out/through.txt', 'bad')
    z.writestr('ok/./fine/../good.txt', 'good')
)",
           Path("hostile.zip"));
    fs::create_directories(Path("outside"));
    fs::create_directories(Path("target"));
    // This link exists before unpacking and leads out of the target, so an entry name that looks
    // harmless, out/through.txt, would land in "outside".
    fs::create_symlink(Path("outside"), Path("target/out"));

    using Unpack = std::function<bool()>;
    const std::pair<const char*, Unpack> unpackers[] = {
        {"ZIP2", [&] { return ZIP2::decompress(Path("hostile.zip"), Path("target")); }},
        {"ZIP", [&] { return ZIP::decompress(Path("hostile.zip"), Path("target")); }},
    };
    // Both unpackers run on the same target, so the second also has to cope with the files and the
    // "link" folder left by the first.
    for (const auto& [name, unpack] : unpackers)
    {
        SCOPED_TRACE(name);
        engine::ScopedLogCapture cap;
        // Skipped entries are warnings, not failures: the result stays true.
        EXPECT_TRUE(unpack());
        EXPECT_EQ(cap->Count(engine::LogLevel::Warning), 7u);
        EXPECT_TRUE(cap->Contains(engine::LogLevel::Warning, "../escape.txt"));
        EXPECT_TRUE(cap->Contains(engine::LogLevel::Warning, "symbolic link"));
        EXPECT_EQ(ReadTree(Path("outside")), Tree{});
        EXPECT_FALSE(fs::is_symlink(Path("target/link")));
        EXPECT_EQ(test::ReadFile(Path("target/link/through.txt")), "inside");
        EXPECT_EQ(test::ReadFile(Path("target/ok/good.txt")), "good");
        // Entries starting with "../" would land right here, beside the target, so the folder may
        // hold only the three names the test made.
        for (const auto& entry : fs::directory_iterator(m_Dir.path()))
            EXPECT_TRUE(entry.path().filename() == "hostile.zip" || entry.path().filename() == "outside" ||
                        entry.path().filename() == "target")
                << entry.path();
    }
}

// A small archive whose entry declares 2^50 bytes, far beyond any free disk space.
TEST_F(ZipTest, ArchiveDeclaringMoreThanTheFreeSpaceIsRefused)
{
    if (!test::HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The 32-bit size fields hold 0xFFFFFFFF, which in the ZIP format points to the 64-bit sizes
    // in the extra field. That field takes 2 + 2 + 8 + 8 = 20 bytes, the length given in both
    // headers. The stored data is just the 5 bytes of "hello".
    Python(R"(import sys, struct, zlib
data = b'hello'
name = b'huge.bin'
crc = zlib.crc32(data)
size = 1 << 50
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), 20)
local += name + struct.pack('<HHQQ', 1, 16, size, len(data)) + data
central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                      len(name), 20, 0, 0, 0, 0, 0)
central += name + struct.pack('<HHQQ', 1, 16, size, len(data))
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)
open(sys.argv[1], 'wb').write(local + central + end)
)",
           Path("huge.zip"));
    engine::ScopedLogCapture cap;
    EXPECT_FALSE(Tools::Decompress(Path("huge.zip"), Path("dst")));
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "decompress error:"));
    // The refusal has to come before anything is written: not even the 5 bytes that are there may
    // appear.
    EXPECT_EQ(ReadTree(Path("dst")), Tree{});
    EXPECT_FALSE(ZIP::decompress(Path("huge.zip"), Path("dst")));
    EXPECT_EQ(ReadTree(Path("dst")), Tree{});

    cap->Clear();
    const auto bytes = engine::ZipEntryReader::ReadLogged(Path("huge.zip"), "huge.bin");
    // The reader may answer with nothing or with no bytes; what is fixed is that exactly one error
    // is logged.
    EXPECT_TRUE(!bytes || bytes->empty());
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
}

// An entry that inflates far beyond its declared size stops at that size; earlier entries stay.
TEST_F(ZipTest, EntryLongerThanItsDeclaredSizeIsCut)
{
    if (!test::HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Packs 20 MiB of zeros, then overwrites the uncompressed size with 1000 in both places that
    // hold it, the local header at offset 22 and the central one at 24. The name, at offset 30 or
    // 46, is compared first so that first.txt keeps its true size.
    Python(R"(import sys, zipfile, struct
path = sys.argv[1]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('first.txt', 'kept')
    z.writestr('bomb.bin', b'\0' * (20 << 20))
data = bytearray(open(path, 'rb').read())
for sig, offset in ((b'PK\x03\x04', 22), (b'PK\x01\x02', 24)):
    at = 0
    while True:
        at = data.find(sig, at)
        if at < 0: break
        name_at = at + (30 if sig == b'PK\x03\x04' else 46)
        if data[name_at:name_at + 8] == b'bomb.bin':
            struct.pack_into('<I', data, at + offset, 1000)
        at += 4
open(path, 'wb').write(data)
)",
           Path("bomb.zip"));
    engine::ScopedLogCapture cap;
    EXPECT_FALSE(Tools::Decompress(Path("bomb.zip"), Path("dst")));
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "decompress error:"));
    // bomb.bin must not remain, not even in part, while the entry unpacked before it is kept.
    EXPECT_EQ(ReadTree(Path("dst")), (Tree{{"first.txt", "kept"}}));

    cap->Clear();
    const auto bytes = engine::ZipEntryReader::ReadLogged(Path("bomb.zip"), "bomb.bin");
    ASSERT_TRUE(bytes.has_value());
    // The entry reader differs from unpacking: it does return bytes, at most the declared 1000,
    // and reports the excess as one error.
    EXPECT_LE(bytes->size(), 1000u);
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
}

TEST_F(ZipTest, ReadZipBytesFindsEntriesByName)
{
    MakeTree(Path("src"), SampleTree());
    Tools::Compress(Path("src"), Path("a.zip"));
    engine::ScopedLogCapture cap;
    const auto notes = engine::ZipEntryReader::ReadLogged(Path("a.zip"), "data/notes.txt");
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ(test::ToText(*notes), std::string(5000, 'n'));
    const auto empty = engine::ZipEntryReader::ReadLogged(Path("a.zip"), "empty.bin");
    // An entry without content is still found: the optional has a value and the bytes are empty. A
    // name that is not in the archive gives no value.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(engine::ZipEntryReader::ReadLogged(Path("a.zip"), "not/there.txt").has_value());
    // Asking for an absent entry is not an error, so the log is still empty here. An archive that
    // cannot be opened, at the end of the test, does log one.
    EXPECT_TRUE(cap->Entries().empty());

    const auto fromMemory =
        engine::ZipEntryReader::ReadLogged(test::ToBytes(test::ReadFile(Path("a.zip"))), "top.txt");
    ASSERT_TRUE(fromMemory.has_value());
    EXPECT_EQ(test::ToText(*fromMemory), "top");

    EXPECT_FALSE(engine::ZipEntryReader::ReadLogged(Path("missing.zip"), "top.txt").has_value());
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
}

// Damage found while reading one entry is logged; damaged content is never handed back as good.
TEST_F(ZipTest, ReadZipBytesReportsDamage)
{
    MakeTree(Path("src"), {{"stored.txt", "hello world"}});
    // Level 0 stores the bytes uncompressed, so the text can be found and changed directly in the
    // archive.
    ZIP::compress(Path("src"), Path("stored.zip"), 0);
    const std::string good = test::ReadFile(Path("stored.zip"));
    const size_t data = good.find("hello world");
    ASSERT_NE(data, std::string::npos);

    std::string flipped = good;
    flipped[data] = 'J';
    test::WriteFile(Path("flipped.zip"), flipped);
    // The record that closes a ZIP file takes at least 22 bytes, so cutting 8 leaves it incomplete
    // and the entry list cannot be found.
    test::WriteFile(Path("cut.zip"), good.substr(0, good.size() - 8));

    engine::ScopedLogCapture cap;
    engine::ZipEntryReader::ReadLogged(Path("flipped.zip"), "stored.txt");
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "CRC")) << "the checksum catches the changed byte";
    cap->Clear();
    EXPECT_FALSE(engine::ZipEntryReader::ReadLogged(Path("cut.zip"), "stored.txt").has_value());
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 1u);
}

TEST_F(ZipTest, ReadZipBytesSeesTheArchiveChange)
{
    MakeTree(Path("v1"), {{"config.txt", "first"}});
    MakeTree(Path("v2"), {{"config.txt", "second version"}, {"added.txt", "new"}});
    Tools::Compress(Path("v1"), Path("live.zip"));
    ASSERT_EQ(test::ToText(engine::ZipEntryReader::ReadLogged(Path("live.zip"), "config.txt").value()),
              "first");
    // The old archive is removed first because Compress adds to an existing one. The path stays
    // the same, so the reader must not answer from what it learned of the earlier file: config.txt
    // has to change and added.txt has to be found.
    fs::remove(Path("live.zip"));
    Tools::Compress(Path("v2"), Path("live.zip"));
    EXPECT_EQ(test::ToText(engine::ZipEntryReader::ReadLogged(Path("live.zip"), "config.txt").value()),
              "second version");
    EXPECT_EQ(test::ToText(engine::ZipEntryReader::ReadLogged(Path("live.zip"), "added.txt").value()), "new");
}

TEST_F(ZipTest, OlderZipPacksFilesAndUnpacksEveryForm)
{
    MakeTree(Path("src"), SampleTree());
    ZIP::compress(Path("src"), Path("old.zip"), 9);
    ASSERT_TRUE(ZIP::decompress(Path("old.zip"), Path("from-file")));
    EXPECT_EQ(ReadTree(Path("from-file")), SampleTree());

    const Bytes data = test::ToBytes(test::ReadFile(Path("old.zip")));
    ASSERT_TRUE(ZIP::decompress(data, Path("from-bytes")));
    EXPECT_EQ(ReadTree(Path("from-bytes")), SampleTree());

    // Unpacking a stream with clearing removes what the folder held before.
    test::WriteFile(Path("from-stream/stale.txt"), "stale");
    // The string is built from both iterators, so zero bytes in the archive do not end it early.
    std::istringstream stream(std::string(data.begin(), data.end()));
    ASSERT_TRUE(ZIP::decompress(stream, Path("from-stream"), true));
    // Comparing the whole tree also proves that stale.txt is gone, since any extra file would make
    // the maps differ.
    EXPECT_EQ(ReadTree(Path("from-stream")), SampleTree());

    ZIP::compress(Path("src/top.txt"), Path("one.zip"), 0);
    const auto first = ZIP::decompress(test::ToBytes(test::ReadFile(Path("one.zip"))));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(test::ToText(*first), "top");

    engine::ScopedLogCapture cap;
    // A missing source does not raise in ZIP. The error is logged and an archive without entries
    // is still written, so unpacking it succeeds while asking for its first entry gives an empty
    // optional.
    ZIP::compress(Path("nothing"), Path("none.zip"), 6);
    EXPECT_TRUE(cap->Contains(engine::LogLevel::Error, "Can't file srcPath " + Path("nothing")));
    EXPECT_TRUE(ZIP::decompress(Path("none.zip"), Path("from-none")));
    EXPECT_FALSE(ZIP::decompress(test::ToBytes(test::ReadFile(Path("none.zip")))).has_value());
}

} // namespace
} // namespace Tessary
