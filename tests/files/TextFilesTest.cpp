/*
 * Reads files whole, by path and by URL, and checks the results against files written to a
 * temporary folder. A path that cannot be read as a file raises. A URL read keeps two outcomes
 * apart: an absent file or archive entry gives an empty optional, while a URL or archive that
 * cannot be used raises.
 */
#include "files/TextFiles.h"
#include "FilesTestSupport.h"
#include "engine/core/Error.h"
#include "files/FilePlatform.h"
#include "files/Tools.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{

TEST(TextFiles, GetFileTextReadsWholeFilesAndRaisesForMissingOnes)
{
    test::TempFolder dir;
    const std::string text = "line one\nline two \xE4\xB8\xAD\n" + std::string(100000, 'z');
    test::WriteFile(dir / "t.txt", text);
    EXPECT_EQ(TextFiles::GetFileText(dir / "t.txt"), text);
    test::WriteFile(dir / "empty.txt", "");
    EXPECT_EQ(TextFiles::GetFileText(dir / "empty.txt"), "");
    EXPECT_THROW(TextFiles::GetFileText(dir / "missing.txt"), engine::Error);
    EXPECT_THROW(TextFiles::GetFileText(dir.path()), engine::Error);
}

TEST(FilePlatformReadUrl, MissingIsNothingOtherFailuresRaise)
{
    test::TempFolder dir;
    test::WriteFile(dir / "content/a.txt", "plain");
    Tools::Compress(dir / "content", dir / "pkg.zip");
    test::WriteFile(dir / "fake.zip", "not an archive");

    EXPECT_EQ(test::ToText(FilePlatform::ReadUrl("file://" + dir / "content/a.txt").value()), "plain");
    EXPECT_EQ(test::ToText(FilePlatform::ReadUrl("jar:file://" + dir / "pkg.zip" + "!/a.txt").value()),
              "plain");
    EXPECT_FALSE(FilePlatform::ReadUrl("file://" + dir / "content/none.txt").has_value());
    EXPECT_FALSE(FilePlatform::ReadUrl("jar:file://" + dir / "pkg.zip" + "!/none.txt").has_value());
    // Three different failures: a scheme that is not served, a jar URL without "!/" and an entry
    // name, and an entry asked of a file that is no archive.
    for (const std::string& bad :
         {std::string("ftp://example.invalid/a.txt"), "jar:file://" + dir / "pkg.zip",
          "jar:file://" + dir / "fake.zip" + "!/a.txt"})
        EXPECT_THROW(FilePlatform::ReadUrl(bad), engine::Error) << bad;
}

} // namespace
} // namespace Tessary
