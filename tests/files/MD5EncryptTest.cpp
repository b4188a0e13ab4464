/*
 * Compares the MD5 helpers with published digests and with each other, over text, bytes, files and
 * optional text. The standard messages go through each form, and further tests cover non-ASCII
 * text, an absent value, a large file and paths that cannot be read. Files are written into a
 * temporary folder that belongs to the test.
 */
#include "files/MD5Encrypt.h"
#include "FilesTestSupport.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{

// The digest is 32 lower-case hex digits, compared as text, so the letter case matters.
struct Vector
{
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector RFC1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Encrypt, EveryFormGivesTheRfc1321Digests)
{
    test::TempFolder dir;
    for (const Vector& v : RFC1321)
    {
        SCOPED_TRACE(v.message);
        // The same path is rewritten for each message, so each write must replace the whole file,
        // down to no bytes for the empty message.
        const std::string file = dir / "message";
        test::WriteFile(file, v.message);
        EXPECT_EQ(MD5Encrypt::md5(v.message), v.digest);
        EXPECT_EQ(MD5Encrypt::md5Byte(test::ToBytes(v.message)), v.digest);
        EXPECT_EQ(MD5Encrypt::md5file(file), v.digest);
        EXPECT_EQ(MD5Encrypt::encrypt(test::ToBytes(v.message)), v.digest);
        EXPECT_EQ(MD5Encrypt::encrypt(std::optional<std::string>(v.message)), v.digest);
        // The short form is the middle 16 digits: "abc" gives 3cd24fb0d6963f7d.
        EXPECT_EQ(MD5Encrypt::encrypt16(std::optional<std::string>(v.message)),
                  std::string(v.digest).substr(8, 16));
    }
}

TEST(MD5Encrypt, TextIsHashedAsItsUtf8Bytes)
{
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87"; // two Chinese characters
    EXPECT_EQ(MD5Encrypt::md5(chinese), MD5Encrypt::md5Byte(test::ToBytes(chinese)));
    EXPECT_EQ(MD5Encrypt::md5(chinese), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(MD5Encrypt, NoValueGivesTheEmptyText)
{
    // An absent value differs from an empty text, whose digest is the d41d... row of the table.
    EXPECT_EQ(MD5Encrypt::encrypt(std::nullopt), "");
    EXPECT_EQ(MD5Encrypt::encrypt16(std::nullopt), "");
}

TEST(MD5Encrypt, FileLargerThanOneReadBlockIsHashedWhole)
{
    test::TempFolder dir;
    // Three times 256 KiB and 17 bytes more, so reading in blocks of that size ends on a short
    // one.
    std::string content(3 * 256 * 1024 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + (i >> 9));
    test::WriteFile(dir / "big", content);
    EXPECT_EQ(MD5Encrypt::md5file(dir / "big"), MD5Encrypt::md5(content));
}

TEST(MD5Encrypt, UnreadableFileRaisesTheMd5fileText)
{
    test::TempFolder dir;
    // A directory is tried as well as a missing file, since on some systems it can be opened and
    // fails only when read.
    for (const std::string& path : {dir / "missing", dir.path()})
    {
        SCOPED_TRACE(path);
        try
        {
            MD5Encrypt::md5file(path);
            ADD_FAILURE() << "no error";
        }
        catch (const engine::Error& e)
        {
            // Finding the prefix at position 0 checks how the message starts and leaves the rest
            // free.
            EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace Tessary
