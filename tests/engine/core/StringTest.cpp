// String ids and the small string helpers.
#include "engine/core/StringId.h"
#include "engine/core/StringUtil.h"

#include <gtest/gtest.h>

using namespace engine;

// Checks string hashing against fixed numbers, then runs the text helpers over small inputs with
// known results. The tests call the functions directly and share no state, so they can run in any
// order. Pinned hash values make a changed algorithm fail here even when it still agrees with
// itself, and the hash must also work in constant expressions.
TEST(StringId, StableAcrossRunsAndMachines)
{
    // FNV-1a 32-bit reference values, read as signed.
    EXPECT_EQ(StringId::Hash(""), -2128831035);
    EXPECT_EQ(StringId::Hash("a"), -468965076);
    EXPECT_EQ(StringId::Hash("foobar"), -1080231576);
    // One side is a literal and the other a string joined at run time, so equal ids must come from
    // the characters and not from an address.
    EXPECT_EQ(StringId::Hash("_MainTex"), StringId::Hash(std::string("_Main") + "Tex"));
    EXPECT_NE(StringId::Hash("_MainTex"), StringId::Hash("_maintex"));
    // Bytes above 0x7F hash as unsigned bytes, whatever the signedness of char.
    EXPECT_EQ(StringId::Hash("\xC3\xA9"),
              static_cast<int32_t>(((((2166136261u ^ 0xC3u) * 16777619u) ^ 0xA9u) * 16777619u)));
    constexpr int32_t id = StringId::Hash("Speed");
    static_assert(id == StringId::Hash("Speed"));
}

TEST(StringUtil, CaseAndAffixes)
{
    EXPECT_EQ(StringUtil::ToLower("MiXeD 123.Quenta3D"), "mixed 123.quenta3d");
    EXPECT_EQ(StringUtil::ToLower("\xC3\x89"), "\xC3\x89"); // bytes of UTF-8 are left alone
    EXPECT_TRUE(StringUtil::StartsWith("jar:file://x", "jar:file://"));
    // The text is shorter than the prefix, so the answer must be false without reading past its
    // end.
    EXPECT_FALSE(StringUtil::StartsWith("ja", "jar"));
    EXPECT_TRUE(StringUtil::StartsWith("abc", ""));
    EXPECT_TRUE(StringUtil::EndsWith("lua.quenta3d", ".quenta3d"));
    EXPECT_FALSE(StringUtil::EndsWith("d", ".quenta3d"));
}

struct SplitCase
{
    const char* text;
    std::vector<std::string> parts;
};

TEST(StringUtil, SplitKeepsEmptyParts)
{
    // The number of parts is the number of separators plus one: ",a," has two commas and gives
    // three parts, and empty text gives one empty part rather than an empty list.
    const SplitCase cases[] = {
        {"a,b,c", {"a", "b", "c"}}, {"a,,b", {"a", "", "b"}}, {",a,", {"", "a", ""}}, {"", {""}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::Split(c.text, ','), c.parts) << c.text;
}

TEST(StringUtil, TrimAndReplace)
{
    EXPECT_EQ(StringUtil::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(StringUtil::Trim(" \n "), "");
    EXPECT_EQ(StringUtil::Trim(""), "");
    EXPECT_EQ(StringUtil::ReplaceAll("a\\b\\c", "\\", "/"), "a/b/c");
    // Replaced text is not searched again; otherwise each "a" would keep producing more matches
    // and the call would never end.
    EXPECT_EQ(StringUtil::ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(StringUtil::ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(StringUtil::ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(StringUtil::ReplaceAll("abc", "bc", ""), "a");
}

TEST(StringUtil, Utf8Validity)
{
    const char* valid[] = {
        "", "plain", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF"};
    for (const char* s : valid)
        EXPECT_TRUE(StringUtil::IsValidUtf8(s)) << s;
    const char* invalid[] = {
        "\x80",             // stray continuation
        "\xC3",             // cut short
        "\xC3\x28",         // bad continuation
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong '/'
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "ok\xFF",
    };
    for (const char* s : invalid)
        EXPECT_FALSE(StringUtil::IsValidUtf8(s)) << s;
    // The explicit length keeps the zero byte inside the view; built from the pointer alone, it
    // would stop after "a".
    EXPECT_TRUE(StringUtil::IsValidUtf8(std::string_view("a\0b", 3)));
}
