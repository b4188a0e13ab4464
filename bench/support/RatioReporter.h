// Prints the benchmark table as usual and keeps each run's time, so a program can print the ratios
// of its measurements against their references after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tessary::bench
{

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};

// "ratio <what> <a/b>x (<target>)"; nothing when either run is missing (filtered out).
inline void PrintRatio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b,
                       const char* target)
{
    auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0)
        return;
    std::printf("ratio %-58s %6.2fx  (%s)\n", what, ia->second / ib->second, target);
}

} // namespace tessary::bench
