/*
 * Checks the reading of files.txt and the signature stored beside it. Parse turns each line into a
 * path and an optional digest and sets aside lines whose path would leave the folder. Signing
 * writes a separate .sig file, and Verify compares the exact bytes of the list with that signature
 * and a public key.
 */
#include "startup/FilesList.h"

#include "StartupTestSupport.h"
#include "engine/core/Error.h"
#include "startup/FilesListSignature.h"

#include <gtest/gtest.h>

namespace Tessary::testing
{

TEST(FilesList, ParsesLinesWithCrLfMissingDigestsAndExtraFields)
{
    // Of the eight lines one is blank and two have paths that are refused, which leaves five
    // items. Spaces around fields are trimmed, fields after the digest are ignored, and the last
    // line counts without a newline.
    FilesList list = FilesList::Parse("a.txt|0123456789abcdef0123456789abcdef\r\n"
                                      "\r\n"
                                      "  lua/x.bytes | fedcba9876543210fedcba9876543210 |123|extra\n"
                                      "nodigest.bin\n"
                                      "empty.bin|\n"
                                      "../up.txt|aaaa\n"
                                      "/abs.txt|bbbb\n"
                                      "last.txt|cccc");
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[0].path, "a.txt");
    EXPECT_EQ(list.items[0].digest, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(list.items[1].path, "lua/x.bytes");
    EXPECT_EQ(list.items[1].digest, "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(list.items[2].path, "nodigest.bin");
    EXPECT_EQ(list.items[2].digest, "");
    EXPECT_EQ(list.items[3].digest, "");
    EXPECT_EQ(list.items[4].path, "last.txt");
    // Refused lines are kept whole, digest included, and in their order.
    EXPECT_EQ(list.rejected, (std::vector<std::string>{"../up.txt|aaaa", "/abs.txt|bbbb"}));
    EXPECT_TRUE(FilesList::Parse("").items.empty());
    EXPECT_TRUE(FilesList::Parse("\n\r\n \n").items.empty());
}

TEST(FilesListSignature, SignedListsVerifyAndAnyChangeFails)
{
    TempFolder dir;
    std::string pk, sk;
    FilesListSignature::MakeKeyPair(pk, sk);
    EXPECT_EQ(FilesListSignature::PublicKeyOf(sk), pk);
    const std::string list = "a.txt|0123\n";
    WriteBytes(dir / "files.txt", Bytes(list));
    FilesListSignature::SignFilesList(dir / "files.txt", sk);
    std::string sig = ReadText(dir / "files.txt.sig");
    // The signature file holds 64 raw bytes, while the keys are passed as hex text.
    EXPECT_EQ(sig.size(), 64u);
    EXPECT_TRUE(FilesListSignature::Verify(list, sig, pk));
    EXPECT_FALSE(FilesListSignature::Verify(list + " ", sig, pk));
    std::string other, otherSk;
    FilesListSignature::MakeKeyPair(other, otherSk);
    EXPECT_FALSE(FilesListSignature::Verify(list, sig, other));
    // A signature of the wrong length or an unreadable key makes Verify return false; signing with
    // a malformed key throws instead.
    EXPECT_FALSE(FilesListSignature::Verify(list, sig.substr(1), pk));
    EXPECT_FALSE(FilesListSignature::Verify(list, sig, "zz"));
    // A 32-byte seed signs like the full key.
    FilesListSignature::SignFilesList(dir / "files.txt", sk.substr(0, 64));
    EXPECT_TRUE(FilesListSignature::Verify(list, ReadText(dir / "files.txt.sig"), pk));
    EXPECT_THROW(FilesListSignature::SignFilesList(dir / "files.txt", "abc"), engine::Error);
}

} // namespace Tessary::testing
