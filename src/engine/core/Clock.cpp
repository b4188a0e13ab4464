#include "engine/core/Clock.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace engine
{

Clock::Clock(ClockMode mode) : m_Mode(mode)
{
    m_Start = SteadyClock::now();
    m_LastFrame = m_Start;
    m_NextFrame = m_Start;
}

void Clock::SetMode(ClockMode mode)
{
    if (mode == m_Mode)
        return;
    m_Mode = mode;
    // Measure the next real step from now, not from whenever real time was last looked at.
    m_LastFrame = SteadyClock::now();
    m_NextFrame = m_LastFrame;
}

double Clock::RealStep()
{
    using Seconds = std::chrono::duration<double>;
    if (Time::pinnedFrameRate > 0 || Time::targetFrameRate > 0)
    {
        auto period = std::chrono::duration_cast<SteadyClock::duration>(Seconds(1.0 / Time::FrameRate()));
        m_NextFrame += period;
        auto now = SteadyClock::now();
        if (now < m_NextFrame)
            std::this_thread::sleep_until(m_NextFrame);
        else if (now - m_NextFrame > period)
            // Far behind: start a new schedule rather than rushing frames to catch up.
            m_NextFrame = now;
    }
    auto now = SteadyClock::now();
    double step = std::chrono::duration_cast<Seconds>(now - m_LastFrame).count();
    m_LastFrame = now;
    Time::realtimeSinceStartup = std::chrono::duration_cast<Seconds>(now - m_Start).count();
    return std::clamp(step, 0.0, MAX_STEP);
}

int Clock::BeginFrame()
{
    if (Time::inFixedStep)
        EndFixedStep();

    double step;
    if (m_Mode == ClockMode::RealTime)
    {
        step = RealStep();
    }
    else
    {
        step = 1.0 / Time::FrameRate();
        Time::realtimeSinceStartup += step;
    }

    Time::SetScale(Time::scale);
    double scaled = step * Time::scale;

    Time::frame += 1;
    Time::unscaledDelta = static_cast<float>(step);
    Time::delta = static_cast<float>(scaled);
    Time::time += scaled;
    Time::unscaledTime += step;
    m_FrameDelta = Time::delta;

    if (!(Time::fixedDelta > 0.0f))
    {
        m_Accumulator = 0.0;
        return 0;
    }
    double fixed = Time::fixedDelta;
    m_Accumulator += scaled;
    // The small allowance keeps a step that is due by exact arithmetic (1/30 against 0.02) from
    // slipping a frame because of rounding.
    int steps = static_cast<int>(std::floor((m_Accumulator + 1e-9) / fixed));
    if (steps > MAX_FIXED_STEPS_PER_FRAME)
    {
        steps = MAX_FIXED_STEPS_PER_FRAME;
        m_Accumulator = std::fmod(m_Accumulator, fixed);
    }
    else
    {
        m_Accumulator = std::max(0.0, m_Accumulator - steps * fixed);
    }
    return steps;
}

void Clock::BeginFixedStep()
{
    Time::inFixedStep = true;
    Time::delta = Time::fixedDelta;
    Time::fixedTime += Time::fixedDelta;
}

void Clock::EndFixedStep()
{
    Time::inFixedStep = false;
    Time::delta = m_FrameDelta;
}

} // namespace engine
