/*
 * Turns sampled call stacks, each a ';'-joined string with the innermost frame last, into two
 * texts. Folded writes every stack with its count, while Table splits the stacks with Frames, adds
 * up counts by frame name and prints the highest rows.
 */
#include "devtools/ScriptProfileReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace Tessary
{
namespace
{

std::vector<std::string> Frames(const std::string& stack)
{
    std::vector<std::string> frames;
    size_t start = 0;
    // With <= the text "a;" still yields its empty last frame, as start is then 2, the size. An
    // empty stack gives one empty frame, so the result is never empty and Table can call back() on
    // it.
    while (start <= stack.size())
    {
        const size_t end = stack.find(';', start);
        frames.push_back(stack.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return frames;
}

} // namespace

std::string ScriptProfileReport::Folded(const std::map<std::string, uint64_t>& stacks)
{
    std::string out;
    for (const auto& [stack, count] : stacks)
        out += fmt::format("{} {}\n", stack, count);
    return out;
}

std::string ScriptProfileReport::Table(const std::map<std::string, uint64_t>& stacks, uint64_t samples,
                                       int intervalMs, size_t rows)
{
    struct Row
    {
        uint64_t own = 0, total = 0;
    };
    std::unordered_map<std::string, Row> byFrame;
    for (const auto& [stack, count] : stacks)
    {
        const std::vector<std::string> frames = Frames(stack);
        // A frame recursing counts once in the stack's total.
        std::set<std::string> seen;
        for (const std::string& f : frames)
            if (seen.insert(f).second)
                byFrame[f].total += count;
        // With "main;update;draw" at 3 and "main;update" at 2, draw owns 3 and update 2, while
        // main and update each total 5.
        byFrame[frames.back()].own += count;
    }
    std::vector<std::pair<std::string, Row>> sorted(byFrame.begin(), byFrame.end());
    // The hash map has no fixed order, so ties fall to the total and then the name, and equal
    // input prints an equal table.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b)
              {
                  if (a.second.own != b.second.own)
                      return a.second.own > b.second.own;
                  if (a.second.total != b.second.total)
                      return a.second.total > b.second.total;
                  return a.first < b.first;
              });
    // Percentages are of `samples` as passed in: 2 of 5 prints 40.0%. With 0 samples the divisor
    // is 1, which avoids dividing by zero.
    const double all = samples > 0 ? double(samples) : 1.0;
    std::string out = fmt::format("script profile: {} samples, one every {} ms; top {} by own time\n",
                                  samples, intervalMs, std::min(rows, sorted.size()));
    out += fmt::format("{:>8} {:>7} {:>8} {:>7}  {}\n", "own", "own %", "total", "total %", "function");
    for (size_t i = 0; i < sorted.size() && i < rows; ++i)
    {
        const auto& [name, row] = sorted[i];
        out += fmt::format("{:>8} {:>6.1f}% {:>8} {:>6.1f}%  {}\n", row.own, 100.0 * double(row.own) / all,
                           row.total, 100.0 * double(row.total) / all, name);
    }
    return out;
}

} // namespace Tessary
