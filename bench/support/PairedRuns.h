// Times two sides of a comparison in alternation (A, B, A, B, ...) on the same clock, so drift in
// the machine's load falls on both alike, and reports the median of the pairs' ratios.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace tessary::bench
{

template <typename F> double SecondsOf(F&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct PairedResult
{
    double ratio = 0.0;                    // median of a_i / b_i
    double minRatio = 0.0, maxRatio = 0.0; // the spread of the pairs' ratios
    double medianA = 0.0;                  // seconds
    double medianB = 0.0;
    int pairs = 0;
};

// One run of a side: its seconds, timed here, or as the side reports them when it returns a
// double (a side that must prepare something outside the measured span times itself).
template <typename F> double RunSide(F& run)
{
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, double>)
        return run();
    else
        return SecondsOf(run);
}

// Runs `pairs` pairs; `a` and `b` each do one whole run of their side. The order inside a pair
// swaps every time, so neither side always runs on a warm cache left by the other.
template <typename A, typename B> PairedResult RunPairs(int pairs, A&& a, B&& b)
{
    std::vector<double> ta, tb, ratios;
    for (int i = 0; i < pairs; ++i)
    {
        double sa, sb;
        if (i % 2 == 0)
        {
            sa = RunSide(a);
            sb = RunSide(b);
        }
        else
        {
            sb = RunSide(b);
            sa = RunSide(a);
        }
        ta.push_back(sa);
        tb.push_back(sb);
        ratios.push_back(sb > 0.0 ? sa / sb : 0.0);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(ratios), ratios.empty() ? 0.0 : *lo, ratios.empty() ? 0.0 : *hi, Median(ta), Median(tb),
            pairs};
}

// RunPairs after one warm-up run of each side (first runs compile shaders, fill caches, allocate).
template <typename A, typename B> PairedResult MedianOfPairs(int pairs, A&& a, B&& b)
{
    RunSide(a);
    RunSide(b);
    return RunPairs(pairs, a, b);
}

// "ratio <what> <median>x (<target>)  [spread min-max; median a, median b, pairs]"
inline void PrintPaired(const char* what, const PairedResult& r, const char* target)
{
    std::printf("ratio %-62s %8.2fx  (%s)  [spread %.2f-%.2f; %.3f ms / %.3f ms, median of %d pairs]\n", what,
                r.ratio, target, r.minRatio, r.maxRatio, r.medianA * 1e3, r.medianB * 1e3, r.pairs);
}

} // namespace tessary::bench
