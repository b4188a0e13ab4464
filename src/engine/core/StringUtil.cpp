/*
 * Locale-free helpers for ASCII text plus a UTF-8 check. They share no state and take views; all
 * but Trim return values that own their data or plain flags.
 */
#include "engine/core/StringUtil.h"

#include <cstdint>

namespace engine
{

namespace
{

// The C locale's whitespace set, so form feeds and vertical tabs are trimmed too.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

std::string StringUtil::ToLower(std::string_view text)
{
    std::string result(text);
    // Only A to Z change; bytes of multi-byte UTF-8 characters pass through untouched.
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool StringUtil::StartsWith(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

bool StringUtil::EndsWith(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}

std::vector<std::string> StringUtil::Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        size_t found = text.find(separator, start);
        if (found == std::string_view::npos)
        {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        // May equal text.size() after a trailing separator; the next round then adds an empty
        // part, so "a," gives "a" and "".
        start = found + 1;
    }
}

// The result points into the caller's text and must not outlive it. Text of whitespace alone gives
// an empty view.
std::string_view StringUtil::Trim(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string StringUtil::ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty pattern matches everywhere without moving start on, so the loop below would never
    // end.
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    while (true)
    {
        size_t found = text.find(from, start);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(to);
        // Continues after the match, so matches never overlap: "aaa" with "aa" replaced by "b"
        // gives "ba".
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

bool StringUtil::IsValidUtf8(std::string_view text)
{
    size_t i = 0, n = text.size();
    while (i < n)
    {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t length;
        uint32_t lowest; // smallest code point this length may encode; below it the form is overlong
        uint32_t cp;
        if ((c & 0xE0) == 0xC0)
        {
            length = 2;
            lowest = 0x80;
            cp = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            length = 3;
            lowest = 0x800;
            cp = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            length = 4;
            lowest = 0x10000;
            cp = c & 0x07;
        }
        else
        {
            // A continuation byte in lead position, or a lead byte of 0xF8 and above.
            return false;
        }
        // The text ends inside a sequence; since i < n the subtraction cannot wrap, and the reads
        // below stay in range.
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which
            // is U+00E9.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace engine
