/*
 * Parses the two texts without JSON exceptions, reads a pair of ids from each through one helper,
 * and compares the pairs to name the base folder to drop. A bad description ends in an exception,
 * while a bad record is noted and the comparison goes on with the packaged ids.
 */
#include "startup/PatchDecision.h"

#include "engine/core/Error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace Tessary
{

namespace
{

// The result must fit an int. The parser keeps 3 as unsigned and -3 as signed, so each kind is
// read in its own type before the range check.
std::optional<int> WholeNumber(const nlohmann::json& v)
{
    if (v.is_number_integer())
    {
        if (v.is_number_unsigned())
        {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int>::max()))
                return std::nullopt;
            return int(u);
        }
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(i);
    }
    if (v.is_number_float())
    {
        // 3.0 gives 3; 3.5, infinities and values beyond the int range give nothing.
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(d);
    }
    if (v.is_string())
    {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty())
            return std::nullopt;
        size_t start = (s[0] == '-' || s[0] == '+') ? 1 : 0;
        if (start == s.size())
            return std::nullopt;
        for (size_t i = start; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
        int out = 0;
        // from_chars takes a leading minus but no plus, so the plus is stepped over: "+7" gives 7
        // and "-7" gives -7. A digit string too long for an int comes back as an error.
        const char* first = s.data() + (s[0] == '+' ? 1 : 0);
        auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), out);
        if (ec != std::errc() || ptr != s.data() + s.size())
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// The two ids of a description or record; false with a reason.
bool ReadIds(const std::string& text, const char* baseKey, const char* patchKey, int& base, int& patch,
             std::string& why)
{
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
    {
        why = "not a JSON object";
        return false;
    }
    for (auto [key, out] : {std::pair<const char*, int*>{baseKey, &base}, {patchKey, &patch}})
    {
        auto it = doc.find(key);
        if (it == doc.end())
        {
            why = std::string("no \"") + key + "\"";
            return false;
        }
        auto n = WholeNumber(*it);
        if (!n || *n < 0)
        {
            why = std::string("\"") + key + "\" is not a whole number of zero or more";
            return false;
        }
        *out = *n;
    }
    return true;
}

} // namespace

std::optional<int> PatchDecision::WholeNumberOf(const std::string& jsonValueText)
{
    nlohmann::json v = nlohmann::json::parse(jsonValueText, nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return WholeNumber(v);
}

PatchDecision PatchDecision::Decide(const std::string& description, const std::string& record)
{
    PatchDecision d;
    // Without a description there is nothing to compare with, so the record is not even read.
    if (description.empty())
        return d;
    std::string why;
    if (!ReadIds(description, "B_ID", "P_ID", d.baseId, d.patchId, why))
        throw engine::Error("patch description \"patch_info.json\" is damaged: " + why);
    d.hasDescription = true;

    int b = d.baseId, p = d.patchId;
    if (!record.empty())
    {
        // ReadIds may fill the first id and then fail on the second, so the record is read into
        // temporaries and taken over as a pair.
        int rb = 0, rp = 0;
        if (ReadIds(record, "bid", "pid", rb, rp, why))
        {
            b = rb;
            p = rp;
        }
        else
        {
            d.recordProblem = why;
        }
    }
    // With packaged ids 5 and 3, a record of 4 and 9 deletes folder 4, a record of 5 and 2 deletes
    // folder 5, and records of 5 and 3 or 6 and 0 delete nothing.
    if (b < d.baseId)
        d.deleteBase = b;
    // A record ahead of the package (a newer base) leaves everything in place.
    else if (b == d.baseId && p < d.patchId)
        d.deleteBase = d.baseId;
    return d;
}

} // namespace Tessary
