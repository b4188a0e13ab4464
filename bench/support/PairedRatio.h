// Compares two ways of doing the same work: each pair times both sides around the same span, the
// order alternating from pair to pair, and the ratio printed is the median of the per-pair ratios.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tessary::bench
{

struct PairedResult
{
    double medianRatio = 0;
    double medianA = 0; // seconds per run of each side
    double medianB = 0;
};

template <typename A, typename B> PairedResult MedianRatio(int pairs, A&& a, B&& b)
{
    using Clock = std::chrono::steady_clock;
    auto time = [](auto& run)
    {
        const auto start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < pairs; ++i)
    {
        double ta = 0, tb = 0;
        if (i % 2 == 0)
            ta = time(a), tb = time(b);
        else
            tb = time(b), ta = time(a);
        ratios.push_back(ta / tb);
        as.push_back(ta);
        bs.push_back(tb);
    }
    auto median = [](std::vector<double>& v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };
    return {median(ratios), median(as), median(bs)};
}

// "ratio <what> <median>x (<target>)" with both sides' median times.
inline void PrintPaired(const char* what, const PairedResult& r, const char* target)
{
    std::printf("ratio %-58s %6.2fx  (%s)   [%.3f ms against %.3f ms, median of pairs]\n", what,
                r.medianRatio, target, r.medianA * 1e3, r.medianB * 1e3);
}

} // namespace tessary::bench
