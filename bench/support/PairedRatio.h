// Times two operations in alternation, one run of each per pair, and reports the median of the
// per-pair ratios with the median time of each side: both sides see the same machine state, and a
// slow moment spoils one pair instead of one side.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tessary::bench
{

struct PairedResult
{
    double ratio = 0;   // median of a/b over the pairs
    double medianA = 0; // seconds
    double medianB = 0;
};

template <typename A, typename B> PairedResult MedianOfPairs(int pairs, A&& a, B&& b)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ta, tb, ratios;
    a(); // warm both once: first uses compile shaders and allocate
    b();
    for (int i = 0; i < pairs; ++i)
    {
        const auto t0 = Clock::now();
        a();
        const auto t1 = Clock::now();
        b();
        const auto t2 = Clock::now();
        const double da = std::chrono::duration<double>(t1 - t0).count();
        const double db = std::chrono::duration<double>(t2 - t1).count();
        ta.push_back(da);
        tb.push_back(db);
        ratios.push_back(db > 0 ? da / db : 0);
    }
    auto median = [](std::vector<double>& v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return {median(ratios), median(ta), median(tb)};
}

inline void PrintPaired(const char* what, const PairedResult& r, const char* target)
{
    std::printf("ratio %-70s %7.2fx  (%.3f ms / %.3f ms; %s)\n", what, r.ratio, r.medianA * 1e3,
                r.medianB * 1e3, target);
}

} // namespace tessary::bench
