// Timers for scripts on the engine clock: call a function once after a delay, or again and again at
// an interval, until cancelled. They count scaled game time, so a paused game (time scale 0) pauses
// them and a headless run fires them on the same frames every time.
#pragma once

#include "engine/scene/WorldSystem.h"
#include "lua/Function.h"

#include <cstdint>
#include <vector>

namespace engine
{
class World;
}

namespace Tessary
{

class Timer : public engine::WorldSystem
{
public:
    explicit Timer(engine::World&) {}

    // Calls `f()` once, in the first frame at least `seconds` of game time later. Answers the timer's
    // id (above 0), or 0 when there is no world or no function.
    static int64_t Delay(double seconds, const lua::Function& f);
    // Calls `f()` every `seconds` of game time, forever or `times` times (0: forever). An interval
    // shorter than a frame fires once a frame.
    static int64_t Repeat(double seconds, const lua::Function& f, int times);
    static int64_t Repeat(double seconds, const lua::Function& f) { return Repeat(seconds, f, 0); }
    // Stops a timer; true when it was still waiting. A timer may cancel itself from its function.
    static bool Cancel(int64_t id);
    // Timers waiting to fire.
    static int Count();

    // Right after the scripts' Update and the tasks of the frame.
    int Order() const override { return 10; }
    void Animate() override;

private:
    struct Entry
    {
        int64_t id = 0;
        double due = 0;      // game time at which it fires next
        double interval = 0; // 0: once
        int left = 0;        // firings left for a counted repeat, 0: no limit
        int64_t madeInFrame = 0;
        lua::Function f;
        bool cancelled = false;
    };
    int64_t Add(double seconds, double interval, int times, const lua::Function& f);

    std::vector<Entry> m_Entries;
    int64_t m_NextId = 1;
};

} // namespace Tessary
