#include "engine/core/StartupTimes.h"

#include "engine/core/Log.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <mutex>
#include <new>

namespace engine
{

namespace
{

using SteadyClock = std::chrono::steady_clock;

constexpr int MAX_PHASES = 12;

struct Phase
{
    const char* name;
    SteadyClock::time_point end;
};

// Written on the main thread only; the mutex keeps a stray call from another thread harmless.
struct State
{
    std::mutex mutex;
    bool started = false;
    bool logged = false;
    double beforeMainMs = 0.0;
    SteadyClock::time_point mainAt;
    Phase phases[MAX_PHASES];
    int count = 0;
};

State& Get()
{
    static State state;
    return state;
}

double Milliseconds(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

void StartupTimes::MainEntered()
{
    State& s = Get();
    std::lock_guard lock(s.mutex);
    // The wall-clock moment the process began is not to be had finer than a clock tick, but the
    // processor time it used so far is, and before main it is nearly all loading work.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    s.beforeMainMs = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
    s.mainAt = SteadyClock::now();
    s.started = true;
    s.count = 0;
    s.logged = false;
}

bool StartupTimes::Started()
{
    State& s = Get();
    std::lock_guard lock(s.mutex);
    return s.started;
}

void StartupTimes::EndPhase(const char* name)
{
    State& s = Get();
    std::lock_guard lock(s.mutex);
    if (!s.started || s.count == MAX_PHASES)
        return;
    for (int i = 0; i < s.count; ++i)
        if (std::strcmp(s.phases[i].name, name) == 0)
            return;
    s.phases[s.count++] = Phase{name, SteadyClock::now()};
}

std::string StartupTimes::Line()
{
    State& s = Get();
    std::lock_guard lock(s.mutex);
    std::string line = fmt::format("start-up: before main {:.1f} ms (processor)", s.beforeMainMs);
    SteadyClock::time_point from = s.mainAt;
    for (int i = 0; i < s.count; ++i)
    {
        line += fmt::format(", {} {:.1f} ms", s.phases[i].name, Milliseconds(s.phases[i].end - from));
        from = s.phases[i].end;
    }
    line += fmt::format(", total {:.1f} ms", s.beforeMainMs + Milliseconds(from - s.mainAt));
    return line;
}

void StartupTimes::LogOnce()
{
    {
        State& s = Get();
        std::lock_guard lock(s.mutex);
        if (!s.started || s.logged)
            return;
        s.logged = true;
    }
    // The line is only a report: out of memory (a script may have taken it all) it is left out
    // rather than failing the start it describes.
    try
    {
        Log::Info("{}", Line());
    }
    catch (const std::bad_alloc&)
    {
    }
}

} // namespace engine
