// The file helpers' script names are checked with every other promised name (tests/startup);
// what is particular to this folder's bindings is checked here.
#include "engine/reflect/Registry.h"

#include <gtest/gtest.h>

TEST(FilesRegistration, ZipDecompressHasBothForms)
{
    const auto* zip = engine::reflect::FindClass("ZIP");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->FindOverloads("decompress").size(), 2u);
}
