// Small string helpers shared across folders. ASCII case and whitespace rules: names, extensions
// and keys in this system are ASCII, and locale-dependent rules would make results vary by machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class StringUtil
{
public:
    static std::string ToLower(std::string_view text);
    static bool StartsWith(std::string_view text, std::string_view prefix);
    static bool EndsWith(std::string_view text, std::string_view suffix);
    // Every separator splits, so empty parts are kept: "a,,b" gives "a", "", "b"; "" gives one "".
    static std::vector<std::string> Split(std::string_view text, char separator);
    // Without leading and trailing spaces, tabs, carriage returns and newlines.
    static std::string_view Trim(std::string_view text);
    // Replaces every occurrence, left to right, without rescanning replaced text; an empty `from`
    // changes nothing.
    static std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
    // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool IsValidUtf8(std::string_view text);
};

} // namespace engine
