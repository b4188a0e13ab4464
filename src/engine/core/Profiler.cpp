/*
 * Splits the profiled thread's time among named parts, frame by frame, and turns the stored frames
 * into a table of mean, median, maximum and share. The state is static: one part is current at a
 * time, and a change of part, a frame's start and its end charge the time since s_Last to it.
 * Enable(true) must come first, on the thread to be measured, because it clears the records and
 * stores that thread's id. BeginFrame and EndFrame then bracket each frame, and Summarize and
 * FormatTable read what was kept.
 */
#include "engine/core/Profiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace engine
{
namespace
{
// The profiled thread; a scope on any other records nothing.
std::atomic<std::thread::id> s_Thread;

bool OnProfiledThread()
{
    // Until Enable(true) stores an id, s_Thread holds the default one, which equals no running
    // thread's.
    return std::this_thread::get_id() == s_Thread.load(std::memory_order_relaxed);
}

double Ms(int64_t ns)
{
    return static_cast<double>(ns) / 1e6;
}
} // namespace

int64_t Profiler::Frame::Total() const
{
    int64_t total = 0;
    for (int64_t part : ns)
        total += part;
    return total;
}

int64_t Profiler::Now()
{
    // The steady clock never runs backwards, so the differences Charge adds up are not negative.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* Profiler::PartName(ProfilePart part)
{
    switch (part)
    {
    case ProfilePart::Rest:
        return "rest";
    case ProfilePart::Scripts:
        return "scripts";
    case ProfilePart::SceneSteps:
        return "scene steps";
    case ProfilePart::Physics:
        return "physics";
    case ProfilePart::PathFinding:
        return "path finding";
    case ProfilePart::Ui:
        return "UI";
    case ProfilePart::Drawing:
        return "drawing";
    case ProfilePart::Snapshots:
        return "snapshot files";
    case ProfilePart::Count:
        break;
    }
    return "?";
}

// Turning off keeps the records, so they can still be summarised; a frame open at that moment is
// not stored, since EndFrame then returns early.
void Profiler::Enable(bool on)
{
    if (on)
    {
        s_Thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        s_Frames.clear();
        s_Open.fill(0);
        s_Before.fill(0);
        s_InFrame = false;
        s_Entries = 0;
        s_Current.store(ProfilePart::Rest, std::memory_order_relaxed);
        s_WorkerSearches = 0;
        s_WorkerSearchNs = 0;
        s_Last = Now();
    }
    else if (Enabled())
    {
        // Without this the time since the last charge would be lost, such as the tail of a run
        // that stored no frame.
        Charge(Now());
    }
    s_Enabled.store(on, std::memory_order_relaxed);
}

void Profiler::Charge(int64_t now)
{
    // Between frames (the player's loop, a real-time clock's wait) belongs to no frame; only the
    // time before the first one is kept, as the start.
    if (s_InFrame)
        s_Open[static_cast<size_t>(s_Current.load(std::memory_order_relaxed))] += now - s_Last;
    else if (s_Frames.empty())
        s_Before[static_cast<size_t>(s_Current.load(std::memory_order_relaxed))] += now - s_Last;
    // Moves on even when the time was dropped, or the gap between two frames would be charged to
    // the next one.
    s_Last = now;
}

// Returns the part to restore, or Count when nothing was done. Count as an argument is ignored, so
// a caller can pass the result straight back.
ProfilePart Profiler::Switch(ProfilePart part)
{
    if (!Enabled() || !OnProfiledThread() || part == ProfilePart::Count)
        return ProfilePart::Count;
    const ProfilePart previous = s_Current.load(std::memory_order_relaxed);
    if (previous != part)
    {
        Charge(Now());
        s_Current.store(part, std::memory_order_relaxed);
    }
    return previous;
}

ProfilePart Profiler::Enter(ProfilePart part)
{
    if (!OnProfiledThread())
        return ProfilePart::Count;
    // Counts entries that change nothing too, so it is the number of scopes, not of switches.
    ++s_Entries;
    // Already this part's time (a script callback in a run the step charges as a whole): nothing
    // to switch, and no clock to read.
    if (s_Current.load(std::memory_order_relaxed) == part)
        return ProfilePart::Count;
    Charge(Now());
    const ProfilePart previous = s_Current.load(std::memory_order_relaxed);
    s_Current.store(part, std::memory_order_relaxed);
    return previous;
}

// `previous` must be a real part from Enter. Count means there is nothing to restore; passed here
// it would become the current part and a wrong array index in Charge.
void Profiler::Leave(ProfilePart previous)
{
    if (Enabled())
        Charge(Now());
    s_Current.store(previous, std::memory_order_relaxed);
}

void Profiler::BeginFrame()
{
    if (!Enabled() || !OnProfiledThread())
        return;
    // A frame stepped inside another (a test stepping from a callback) stays part of the outer one.
    if (s_InFrame)
        return;
    // Charged while s_InFrame is still false, so the time up to here stays out of the new frame.
    Charge(Now());
    s_InFrame = true;
    s_Open.fill(0);
}

void Profiler::EndFrame(uint64_t number)
{
    if (!Enabled() || !s_InFrame || !OnProfiledThread())
        return;
    // Must run before s_InFrame is cleared, or the frame's last stretch would be missing from
    // s_Open.
    Charge(Now());
    s_InFrame = false;
    Frame frame;
    frame.number = number;
    frame.ns = s_Open;
    s_Frames.push_back(frame);
}

Profiler::Summary Profiler::Summarize()
{
    Summary summary = Summarize(s_Frames);
    summary.before = s_Before;
    summary.workerSearches = s_WorkerSearches.load();
    summary.workerSearchMs = Ms(s_WorkerSearchNs.load());
    return summary;
}

Profiler::Summary Profiler::Summarize(const std::vector<Frame>& frames)
{
    Summary summary;
    summary.frames = frames.size();
    int64_t all = 0;
    for (const Frame& f : frames)
    {
        const int64_t total = f.Total();
        all += total;
        if (Ms(total) > summary.slowestMs || summary.slowestFrame == 0)
        {
            summary.slowestMs = Ms(total);
            summary.slowestFrame = f.number;
        }
    }
    std::vector<int64_t> values(frames.size());
    auto row = [&](std::string name, auto&& of)
    {
        Row r;
        r.name = std::move(name);
        int64_t sum = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            // Refilled for every row, so sorting below cannot mix up frames between rows.
            values[i] = of(frames[i]);
            sum += values[i];
        }
        if (!values.empty())
        {
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            r.meanMs = Ms(sum) / static_cast<double>(n);
            // An even count averages the middle two: 2, 4, 6 and 10 ms give 5 ms, while the mean
            // is 5.5.
            r.medianMs = n % 2 ? Ms(values[n / 2]) : 0.5 * (Ms(values[n / 2 - 1]) + Ms(values[n / 2]));
            r.maxMs = Ms(values.back());
        }
        r.share = all > 0 ? static_cast<double>(sum) / static_cast<double>(all) : 0.0;
        summary.rows.push_back(std::move(r));
    };
    // The named parts first, the rest last, then the whole frame.
    for (int p = 1; p <= PROFILE_PARTS; ++p)
    {
        // The remainder turns the last p, PROFILE_PARTS, into part 0.
        const int part = p % PROFILE_PARTS;
        row(PartName(static_cast<ProfilePart>(part)),
            [part](const Frame& f) { return f.ns[static_cast<size_t>(part)]; });
    }
    row("frame", [](const Frame& f) { return f.Total(); });
    return summary;
}

std::string Profiler::FormatTable(const Summary& summary, const std::string& title)
{
    std::string out = title + "\n\n";
    out += fmt::format("{:<14} {:>9} {:>9} {:>9} {:>7}\n", "part", "mean ms", "median ms", "max ms", "share");
    for (const Row& r : summary.rows)
    {
        // The total row is recognised by the name Summarize gives it, so both texts must match.
        // The rule's 52 dashes are the column widths 14 + 3 * 9 + 7 plus four spaces.
        if (r.name == "frame")
            out += std::string(52, '-') + "\n";
        out += fmt::format("{:<14} {:>9.3f} {:>9.3f} {:>9.3f} {:>6.1f}%\n", r.name, r.meanMs, r.medianMs,
                           r.maxMs, r.share * 100.0);
    }
    out += "\n";
    out += fmt::format("frames: {}", summary.frames);
    if (summary.frames > 0)
        out += fmt::format("; slowest: frame {} ({:.3f} ms)", summary.slowestFrame, summary.slowestMs);
    out += "\n";
    int64_t start = 0;
    for (int64_t ns : summary.before)
        start += ns;
    if (start > 0)
    {
        out += fmt::format("before the first frame: {:.3f} ms (", Ms(start));
        bool first = true;
        for (int p = 1; p <= PROFILE_PARTS; ++p)
        {
            const int part = p % PROFILE_PARTS;
            const int64_t ns = summary.before[static_cast<size_t>(part)];
            if (ns <= 0)
                continue;
            out += fmt::format("{}{} {:.3f}", first ? "" : ", ", PartName(static_cast<ProfilePart>(part)),
                               Ms(ns));
            first = false;
        }
        out += ")\n";
    }
    if (summary.workerSearches > 0)
        out += fmt::format("path searches on worker threads (not in the frame): {}, {:.3f} ms in all\n",
                           summary.workerSearches, summary.workerSearchMs);
    return out;
}

} // namespace engine
