// The exact text of the close-up file: arrays without white space, numbers rounded to 4 places
// (halves to even) in the general format with "." as separator, and strings escaped to plain ASCII
// by UTF-16 code unit. The same table always gives the same bytes.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace game
{

class CloseupFileText
{
public:
    // Arrays, strings and numbers only; anything else, or a number that is not finite, is an
    // engine::Error (the file could not be read back otherwise).
    static std::string Write(const nlohmann::json& value);
    static void Append(const nlohmann::json& value, std::string& out);
    static void AppendNumber(double value, std::string& out);
    // `text` is UTF-8; a byte that starts no valid sequence is written as the replacement character.
    static void AppendString(std::string_view text, std::string& out);
};

} // namespace game
