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
    // Seconds per iteration, whatever unit each benchmark prints in.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
};

// "ratio <what> <a/(b*scaleB)>x (<target>)"; nothing when either run is missing (filtered out).
// `scaleB` compares per-item costs of runs of different sizes (5,000 against 1,000 items: 5).
inline void PrintRatio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b,
                       double scaleB, const char* target)
{
    auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0)
        return;
    std::printf("ratio %-62s %8.2fx  (%s)\n", what, ia->second / (ib->second * scaleB), target);
}

inline void PrintRatio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b,
                       const char* target)
{
    PrintRatio(r, what, a, b, 1.0, target);
}

} // namespace tessary::bench
