// The frame loop's clock: advances Time once per frame, either by exactly 1/targetFrameRate (the
// deterministic default of headless runs) or by the wall clock, pacing frames to the target rate.
#pragma once

#include <chrono>

namespace engine
{

enum class ClockMode
{
    Deterministic,
    RealTime,
};

class Clock
{
public:
    // A real step longer than this (a stall, a debugger stop) counts as this much.
    static constexpr double MAX_STEP = 1.0 / 3.0;
    // Fixed steps owed beyond this in one frame are dropped, so a slow frame cannot snowball.
    static constexpr int MAX_FIXED_STEPS_PER_FRAME = 10;

    explicit Clock(ClockMode mode = ClockMode::Deterministic);

    ClockMode Mode() const { return m_Mode; }
    void SetMode(ClockMode mode);

    // Starts a frame: in real-time mode waits for the frame's slot, then advances Time's fields.
    // Returns how many fixed steps the frame owes; the loop runs them between BeginFixedStep and
    // EndFixedStep.
    int BeginFrame();
    // While a fixed step runs, Time::delta reads Time::fixedDelta.
    void BeginFixedStep();
    void EndFixedStep();

    // Scaled time not yet used by fixed steps, below one fixedDelta after a frame.
    double FixedAccumulator() const { return m_Accumulator; }

private:
    using SteadyClock = std::chrono::steady_clock;

    double RealStep();

    ClockMode m_Mode;
    double m_Accumulator = 0.0;
    float m_FrameDelta = 0.0f;
    SteadyClock::time_point m_Start;
    SteadyClock::time_point m_LastFrame;
    SteadyClock::time_point m_NextFrame;
};

} // namespace engine
