/*
 * Answers questions about the machine by reading /proc texts and picking values out of their "key
 * : value" lines. Each public getter reads its file at the first call, passes the text to a parser
 * and keeps the answer in a function-local static, so later calls touch no file. The parsers work
 * on plain strings and hold no state. A file that cannot be read counts as empty text, which leads
 * to the getter's fallback value.
 */
#include "engine/platform/DeviceInfo.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace engine
{

namespace
{
std::string ReadAll(const char* path)
{
    std::ifstream in(path);
    // Copies until the end of the stream rather than asking for the size first, because /proc
    // files report a size of zero.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Calls f(key, value) for every "key : value" line.
template <typename F> void ForEachEntry(const std::string& text, F&& f)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // The first colon splits the line, so a value may hold further colons. Lines without one
        // are skipped.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Both views point into `line`, which the next round overwrites, so f must copy what it
        // keeps. Returning false from f ends the walk.
        if (!f(Trim(std::string_view(line).substr(0, colon)), Trim(std::string_view(line).substr(colon + 1))))
            return;
    }
}
} // namespace

int DeviceInfo::MemoryFromMeminfo(const std::string& meminfo)
{
    long long kb = 0;
    ForEachEntry(meminfo,
                 [&](std::string_view key, std::string_view value)
                 {
                     if (key != "MemTotal")
                         return true;
                     // The copy gives atoll the terminating zero a view lacks; parsing stops at
                     // the unit, so "8388608 kB" reads as 8388608 and yields 8192 below.
                     kb = std::atoll(std::string(value).c_str());
                     return false;
                 });
    return kb > 0 ? static_cast<int>(kb / 1024) : 0;
}

int DeviceInfo::CountFromCpuinfo(const std::string& cpuinfo)
{
    int n = 0;
    ForEachEntry(cpuinfo,
                 [&](std::string_view key, std::string_view)
                 {
                     // The match is exact and case-sensitive: a "Processor" line, which holds a
                     // name, is not counted.
                     n += key == "processor" ? 1 : 0;
                     return true;
                 });
    return n;
}

std::string DeviceInfo::TypeFromCpuinfo(const std::string& cpuinfo)
{
    std::string type;
    // x86 names the model per processor; ARM kernels name the board once as "Hardware".
    ForEachEntry(cpuinfo,
                 [&](std::string_view key, std::string_view value)
                 {
                     if ((key == "model name" || key == "Hardware" || key == "Processor") && !value.empty())
                     {
                         type = std::string(value);
                         // A model name ends the search at the first processor. The other keys let
                         // it go on, so a later "Hardware" line replaces an earlier "Processor"
                         // one.
                         return key != "model name";
                     }
                     return true;
                 });
    return type;
}

int DeviceInfo::SystemMemorySize()
{
    // A result of 0 is kept as well; the file is not tried again.
    static const int mb = MemoryFromMeminfo(ReadAll("/proc/meminfo"));
    return mb;
}

int DeviceInfo::ProcessorCount()
{
    static const int n = []
    {
        const int counted = CountFromCpuinfo(ReadAll("/proc/cpuinfo"));
        if (counted > 0)
            return counted;
        // The standard library may also answer 0 when it does not know, hence the final 1.
        const unsigned hw = std::thread::hardware_concurrency();
        return hw > 0 ? static_cast<int>(hw) : 1;
    }();
    return n;
}

// The reference points to a function-local static, so callers may hold on to it while the program
// runs.
const std::string& DeviceInfo::ProcessorType()
{
    static const std::string type = []
    {
        std::string t = TypeFromCpuinfo(ReadAll("/proc/cpuinfo"));
        return t.empty() ? std::string("unknown") : t;
    }();
    return type;
}

} // namespace engine
