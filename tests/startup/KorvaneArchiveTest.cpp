/*
 * Checks the streaming reader for the archive format: an entry count, then for each entry a name
 * length, the name, a data length and the data. Callers read the count first, then take each entry
 * with ReadEntry and its data with ReadData until an empty piece comes back. Data left unread is
 * passed over by the next ReadEntry. Malformed input must end in an engine::Error, and names that
 * could leave the target folder are refused.
 */
#include "startup/KorvaneArchive.h"

#include "StartupTestSupport.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

namespace Tessary::testing
{

namespace
{

// The current entry's data, all its pieces.
std::string Data(KorvaneArchive& a)
{
    // Each piece is copied before the next one is asked for. An entry without data gives an empty
    // piece at once, so the loop does not run.
    std::string data;
    for (auto piece = a.ReadData(); !piece.empty(); piece = a.ReadData())
        data.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return data;
}

// Reads every entry; the error text, or empty when the archive is whole.
std::string ReadAll(const std::vector<uint8_t>& bytes, std::vector<std::string>* names = nullptr)
{
    KorvaneArchive a(bytes.data(), bytes.size());
    try
    {
        int n = a.ReadCount();
        for (int i = 0; i < n; ++i)
        {
            auto e = a.ReadEntry();
            // The data is read only when names are wanted. Otherwise the entries are just stepped
            // through, so a data length that runs past the end has to be noticed without any
            // ReadData call.
            if (names)
                names->push_back(e.name + "=" + Data(a));
        }
    }
    catch (const engine::Error& e)
    {
        return e.what();
    }
    return {};
}

} // namespace

TEST(KorvaneArchive, StreamsEntriesInOrderFromAFileInBoundedPieces)
{
    TempFolder dir;
    // One entry larger than the buffer, so its data comes in several pieces.
    std::string big(KorvaneArchive::BUFFER_BYTES * 2 + 123, '\0');
    // i * 7 alone repeats every 256 bytes, so a lost or doubled block could go unnoticed. Adding i
    // / 4096 shifts the pattern from one 4096-byte block to the next.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 4096);
    WriteBytes(dir / "data.korvane", Korvane({{"a.txt", "alpha"},
                                              {"x/y/z.bin", std::string("\0\1\2", 3)},
                                              {"e", ""},
                                              {"big", big},
                                              {"after", "tail"}}));
    auto archive = KorvaneArchive::OpenFile(dir / "data.korvane");
    ASSERT_EQ(archive->ReadCount(), 5);
    auto a = archive->ReadEntry();
    EXPECT_EQ(a.name, "a.txt");
    EXPECT_EQ(Data(*archive), "alpha");
    auto b = archive->ReadEntry();
    EXPECT_EQ(b.name, "x/y/z.bin");
    EXPECT_EQ(b.size, 3u); // its data is passed over by the next ReadEntry
    auto c = archive->ReadEntry();
    EXPECT_EQ(c.size, 0u);
    EXPECT_TRUE(archive->ReadData().empty());
    EXPECT_EQ(archive->ReadEntry().size, big.size());
    size_t pieces = 0;
    std::string got;
    for (auto piece = archive->ReadData(); !piece.empty(); piece = archive->ReadData(), ++pieces)
    {
        EXPECT_LE(piece.size(), KorvaneArchive::BUFFER_BYTES);
        got.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    }
    EXPECT_EQ(got, big);
    // Two full buffers and 123 bytes cannot fit in fewer than three pieces.
    EXPECT_GE(pieces, 3u);
    EXPECT_EQ(archive->ReadEntry().name, "after");
    EXPECT_EQ(Data(*archive), "tail");
    // After the last entry's data nothing is left over.
    EXPECT_EQ(archive->Offset(), archive->Size());
    EXPECT_THROW(KorvaneArchive::OpenFile(dir / "missing"), engine::Error);
}

TEST(KorvaneArchive, MalformedArchivesAreErrorsNotReadsPastTheEnd)
{
    auto whole = Korvane({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // In the whole archive the count takes bytes 0 to 3, the name length 4 and 5, "a.txt" 6 to 10,
    // the data length 11 to 14 and "alpha" 15 to 19. Cutting at 8 therefore stops inside the name,
    // and at 17 after two of the five data bytes.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)); };
    auto withCount = [&](int32_t c)
    {
        // The count is stored with its lowest byte first. Set to 1000000, it lets both real
        // entries be read, and the third then finds no name length.
        auto b = whole;
        for (int i = 0; i < 4; ++i)
            b[size_t(i)] = uint8_t(uint32_t(c) >> (8 * i));
        return b;
    };
    auto negativeLength = whole;
    // First entry's data length sits after the count, the name length and "a.txt".
    for (int i = 0; i < 4; ++i)
        negativeLength[4 + 2 + 5 + size_t(i)] = 0xff;
    const Case cases[] = {
        {"empty", {}, "no entry count"},
        {"count cut", cut(3), "no entry count"},
        {"negative count", withCount(-1), "negative entry count"},
        {"count past the end", withCount(1000000), "no name length"},
        {"name length cut", cut(5), "no name length"},
        {"name cut", cut(8), "name runs past the end"},
        {"length cut", cut(13), "no data length"},
        {"data cut", cut(17), "bytes announced"},
        {"negative length", negativeLength, "negative length"},
        {"second entry cut", cut(whole.size() - 1), "bytes announced"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ReadAll(c.bytes).find(c.error), std::string::npos) << c.what << ": " << ReadAll(c.bytes);
    EXPECT_EQ(ReadAll(whole), "");
    // An archive with a count of zero is whole, not an error.
    EXPECT_EQ(ReadAll(Korvane({})), "");
}

TEST(KorvaneArchive, NamesThatLeaveTheFolderAreRefused)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside "nul\0x"; as a plain C string the name would end at
    // "nul" and look harmless.
    for (const std::string& name : {""s, "/etc/passwd"s, "../up.txt"s, "a/../../up.txt"s, "a/.."s, "./a"s,
                                    "a//b"s, "a/"s, "C:evil"s, "a\\..\\b"s, "nul\0x"s})
    {
        EXPECT_FALSE(KorvaneArchive::IsSafeName(name)) << name;
        // Reading the archive refuses the name as well, so a caller does not have to check it
        // first.
        EXPECT_NE(ReadAll(Korvane({{name, "x"}})), "") << name;
    }
    // Dots are refused only where they make up a whole path part, so "a..b" and ".hidden" pass.
    for (const char* good : {"a", "lua.quenta3d", "x/y/z.bin", "a..b/c", ".hidden", "日本/語.txt"})
        EXPECT_TRUE(KorvaneArchive::IsSafeName(good)) << good;
}

} // namespace Tessary::testing
