// Where a frame's time goes: every main-thread moment of a frame belongs to exactly one part
// (scripts, scene steps, physics, path finding, UI, drawing, snapshot files, or the rest), chosen
// by the innermost open ProfileScope. Off unless a run asks for it; an unprofiled scope costs one test of a
// flag.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

enum class ProfilePart : uint8_t
{
    Rest = 0, // what no scope claims: the frame loop itself, input, dispatching, destruction
    Scripts,  // Lua: behaviours' and globals' updates, callbacks, the entry script
    SceneSteps,
    Physics,
    PathFinding,
    Ui,
    Drawing,
    Snapshots, // the player's own work: encoding and writing snapshot files
    Count,
};

constexpr int PROFILE_PARTS = static_cast<int>(ProfilePart::Count);

class Profiler
{
public:
    // One recorded frame: nanoseconds of each part, whose sum is the frame's.
    struct Frame
    {
        uint64_t number = 0;
        std::array<int64_t, PROFILE_PARTS> ns{};
        int64_t Total() const;
    };

    // Summary of the recorded frames, per part and for the whole frame (the last row).
    struct Row
    {
        std::string name;
        double meanMs = 0, medianMs = 0, maxMs = 0;
        double share = 0; // of all recorded frame time, 0..1
    };
    struct Summary
    {
        size_t frames = 0;
        std::vector<Row> rows; // the parts in their order, then "frame"
        uint64_t slowestFrame = 0;
        double slowestMs = 0;
        std::array<int64_t, PROFILE_PARTS> before{}; // before the first frame: the start
        int64_t workerSearches = 0;                  // path searches run off the main thread
        double workerSearchMs = 0;
    };

    static bool Enabled() { return s_Enabled.load(std::memory_order_relaxed); }
    // Starts recording on the calling thread, which becomes the profiled one, and forgets what was
    // recorded before; the time until the first frame counts as the start. Off keeps the record.
    static void Enable(bool on);
    // Frame bounds; the world's step calls them. Nothing when off.
    static void BeginFrame();
    static void EndFrame(uint64_t number);

    static const std::vector<Frame>& Frames() { return s_Frames; }
    // The recorded frames and the start; the second form summarizes the frames given.
    static Summary Summarize();
    static Summary Summarize(const std::vector<Frame>& frames);
    // The summary as a small text table; `title` is its first line.
    static std::string FormatTable(const Summary& summary, const std::string& title);
    static const char* PartName(ProfilePart part);

    // A path search that ran on a worker thread, for the summary's note (any thread may call it).
    static void AddWorkerSearch(int64_t ns)
    {
        if (!Enabled())
            return;
        s_WorkerSearches.fetch_add(1, std::memory_order_relaxed);
        s_WorkerSearchNs.fetch_add(ns, std::memory_order_relaxed);
    }

    // Scopes entered on the profiled thread since profiling began (what an unprofiled run pays a
    // flag test for).
    static uint64_t ScopesEntered() { return s_Entries; }

    // Monotonic nanoseconds, the clock every scope reads.
    static int64_t Now();

    // Makes `part` current from now on, charging the time since the last switch; the part it
    // replaces (Count off the profiled thread or when not profiling, where it does nothing). For a
    // loop that times a run of calls as a whole instead of a scope around each.
    static ProfilePart Switch(ProfilePart part);

private:
    friend class ProfileScope;
    // Charges the time since the last switch to the current part and makes `part` current; returns
    // the part to go back to, or Count when the calling thread is not the profiled one.
    static ProfilePart Enter(ProfilePart part);
    static void Leave(ProfilePart previous);
    static void Charge(int64_t now);

    // Read by worker threads too (a path search's note), so an atomic; a relaxed load is a plain one.
    inline static std::atomic<bool> s_Enabled{false};
    // Atomic only so that the scopes' inline test may read it from any thread; written by the
    // profiled thread alone.
    inline static std::atomic<ProfilePart> s_Current{ProfilePart::Rest};
    inline static int64_t s_Last = 0;
    inline static bool s_InFrame = false;
    inline static uint64_t s_Entries = 0;
    inline static std::array<int64_t, PROFILE_PARTS> s_Open{};
    inline static std::array<int64_t, PROFILE_PARTS> s_Before{};
    inline static std::vector<Frame> s_Frames;
    inline static std::atomic<int64_t> s_WorkerSearches{0};
    inline static std::atomic<int64_t> s_WorkerSearchNs{0};
};

// Claims the time of its lifetime for `part` (minus what inner scopes claim).
class ProfileScope
{
public:
    explicit ProfileScope(ProfilePart part)
    {
        // A scope inside a run already charged to its part (a script callback in a step that
        // times its scripts as a whole) has nothing to switch.
        if (Profiler::Enabled() && Profiler::s_Current.load(std::memory_order_relaxed) != part) [[unlikely]]
            m_Previous = Profiler::Enter(part);
    }
    ~ProfileScope()
    {
        if (m_Previous != ProfilePart::Count) [[unlikely]]
            Profiler::Leave(m_Previous);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    ProfilePart m_Previous = ProfilePart::Count;
};

} // namespace engine
