// What `--lua-profile FILE` leaves: the sampled stacks as folded lines ("frame;frame;frame count",
// what flame-graph tools draw) and a table of the 30 functions with the most samples, by their own
// time (the innermost frame) and their total (anywhere on the stack).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Tessary
{

class ScriptProfileReport
{
public:
    // One line a stack, sorted; the whole text of the file.
    static std::string Folded(const std::map<std::string, uint64_t>& stacks);
    // The table, with `samples` in all and `intervalMs` between samples.
    static std::string Table(const std::map<std::string, uint64_t>& stacks, uint64_t samples, int intervalMs,
                             size_t rows = 30);
};

} // namespace Tessary
