/*
 * Turns a JSON value into text by walking it and appending to one string. Append chooses by type
 * and calls itself for array elements, while AppendNumber and AppendString write the leaves. When
 * an element is refused, the text added before it stays in the caller's string; Write builds in a
 * string of its own, so its caller gets the whole text or an exception.
 */
#include "cutscene/CloseupFileText.h"

#include "engine/core/Error.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace game
{

using nlohmann::json;

namespace
{
constexpr char HEX[] = "0123456789abcdef";

void AppendUnit(uint32_t unit, std::string& out)
{
    const char text[6] = {
        '\\', 'u', HEX[(unit >> 12) & 15], HEX[(unit >> 8) & 15], HEX[(unit >> 4) & 15], HEX[unit & 15]};
    out.append(text, 6);
}

// The code point of the UTF-8 sequence at `p`, advancing `p`; U+FFFD for a byte that starts no
// valid sequence (overlong forms and surrogates included), which is then skipped alone.
uint32_t NextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char lead = *p;
    int length = 0;
    uint32_t cp = 0;
    uint32_t min = 0;
    // The lead byte gives the length and its own payload bits. C0, C1 and F5 upwards are left out
    // because they start no valid sequence, and min is the smallest code point that needs this
    // length.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, cp = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, cp = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, cp = lead & 0x07, min = 0x10000;
    if (length == 0 || end - p < length)
    {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i)
    {
        // Only the lead byte is skipped, so the byte that broke the sequence is looked at again as
        // a possible start.
        if ((p[i] & 0xC0) != 0x80)
        {
            ++p;
            return 0xFFFD;
        }
        // Each continuation byte adds 6 bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++p;
        return 0xFFFD;
    }
    p += length;
    return cp;
}
} // namespace

void CloseupFileText::AppendNumber(double value, std::string& out)
{
    if (!std::isfinite(value))
        throw engine::Error("close-up number {} cannot be written", value);
    // Rounded to 4 places: scaled, rounded half to even (the default rounding mode), scaled back.
    const double scaled = std::fabs(value) < 1e16 ? std::nearbyint(value * 1e4) : value * 1e4;
    // This branch covers sizes below about 1e11. The smallest nonzero result is 0.0001, which the
    // general format still writes without an exponent, so both branches agree in style.
    if (std::fabs(scaled) < 1e15)
    {
        // At most 15 digits: the general format gives exactly these digits, so they are written
        // straight from the whole number, with the point 4 places from the right and no trailing
        // zeros. A negative zero is written as 0.
        int64_t n = int64_t(scaled);
        if (n == 0)
        {
            out.push_back('0');
            return;
        }
        if (n < 0)
        {
            out.push_back('-');
            n = -n;
        }
        char digits[24];
        int count = 0;
        while (n > 0)
        {
            // 1.25 is scaled to 12500 and stored as 0, 0, 5, 2, 1. Two trailing zeros are skipped
            // below, leaving "1", "." and "25".
            digits[count++] = char('0' + n % 10);
            n /= 10;
        }
        // digits[] holds the number backwards; the last 4 (digits[0..3]) are the fraction.
        int firstFraction = 0;
        while (firstFraction < 4 && firstFraction < count && digits[firstFraction] == '0')
            ++firstFraction;
        // With four digits or fewer the whole part is zero, and the loop below writes nothing for
        // it.
        if (count <= 4)
            out.push_back('0');
        for (int i = count - 1; i >= 4; --i)
            out.push_back(digits[i]);
        if (firstFraction < 4)
        {
            out.push_back('.');
            // Places above the stored digits are filled with zeros: 0.05 is 500, three digits, so
            // the first decimal has to be supplied.
            for (int i = 3; i >= firstFraction; --i)
                out.push_back(i < count ? digits[i] : '0');
        }
        return;
    }
    // From 1e16 on, a double has no fraction left to round, so the value is used as it is.
    const double rounded = std::fabs(value) < 1e16 ? scaled / 1e4 : value;
    out += fmt::format("{:.15G}", rounded);
}

void CloseupFileText::AppendString(std::string_view text, std::string& out)
{
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned char c = *p;
        if (c < 0x80)
        {
            ++p;
            switch (c)
            {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Other control characters and 127 are escaped, which keeps the output printable
                // ASCII.
                if (c >= 32 && c <= 126)
                    out.push_back(char(c));
                else
                    AppendUnit(c, out);
            }
            continue;
        }
        const uint32_t cp = NextCodePoint(p, end);
        if (cp >= 0x10000)
        {
            AppendUnit(0xD800 + ((cp - 0x10000) >> 10), out);
            AppendUnit(0xDC00 + ((cp - 0x10000) & 0x3FF), out);
        }
        else
            AppendUnit(cp, out);
    }
    out.push_back('"');
}

void CloseupFileText::Append(const json& value, std::string& out)
{
    switch (value.type())
    {
    case json::value_t::array:
    {
        out.push_back('[');
        bool first = true;
        for (const json& element : value)
        {
            if (!first)
                out.push_back(',');
            first = false;
            Append(element, out);
        }
        out.push_back(']');
        return;
    }
    case json::value_t::string:
        AppendString(value.get_ref<const std::string&>(), out);
        return;
    case json::value_t::number_float:
        AppendNumber(value.get<double>(), out);
        return;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        // Whole numbers take the same path as fractions, so the 0 that ends an encoded key is
        // written as "0".
        AppendNumber(value.get<double>(), out);
        return;
    default:
        throw engine::Error("a close-up file holds no {}", value.type_name());
    }
}

std::string CloseupFileText::Write(const json& value)
{
    std::string out;
    Append(value, out);
    return out;
}

} // namespace game
