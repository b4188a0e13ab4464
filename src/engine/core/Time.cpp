#include "engine/core/Time.h"

namespace engine
{

void Time::SetScale(float value)
{
    // Written this way round so that NaN, which fails every comparison, also ends as 0.
    scale = value > 0.0f ? value : 0.0f;
}

void Time::Reset()
{
    delta = 0.0f;
    unscaledDelta = 0.0f;
    fixedDelta = DEFAULT_FIXED_DELTA;
    scale = 1.0f;
    time = 0.0;
    unscaledTime = 0.0;
    fixedTime = 0.0;
    realtimeSinceStartup = 0.0;
    frame = 0;
    targetFrameRate = DEFAULT_TARGET_FRAME_RATE;
    inFixedStep = false;
}

} // namespace engine
