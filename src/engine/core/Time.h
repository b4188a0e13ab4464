// Frame timing as everything reads it: the frame's scaled and real steps, running totals, the frame
// count and the time scale. The frame loop's Clock writes these; everyone else only reads them.
#pragma once

#include <cstdint>

namespace engine
{

class Time
{
public:
    static constexpr float DEFAULT_FIXED_DELTA = 0.02f;
    static constexpr int DEFAULT_TARGET_FRAME_RATE = 30;

    // Plain fields: they are read in hot paths, so no accessor stands in the way.

    // Scaled step of this frame in seconds; inside a fixed step it reads fixedDelta.
    static inline float delta = 0.0f;
    // Real step of this frame in seconds, before scaling.
    static inline float unscaledDelta = 0.0f;
    // Step of the fixed (physics) updates in seconds.
    static inline float fixedDelta = DEFAULT_FIXED_DELTA;
    // Multiplies the real step into delta; 0 pauses scaled time. Write through SetScale to keep it >= 0.
    static inline float scale = 1.0f;
    // Scaled and real seconds since start, at the beginning of this frame.
    static inline double time = 0.0;
    static inline double unscaledTime = 0.0;
    // Scaled time of the fixed step being run (or last run).
    static inline double fixedTime = 0.0;
    // Seconds since start by the clock that drives the frames: the wall clock in real-time mode, the
    // simulated clock in a deterministic run (so an fps readout shows the target rate there).
    static inline double realtimeSinceStartup = 0.0;
    // Frames begun so far; the first frame is 1.
    static inline int64_t frame = 0;
    // Frames per second the clock aims at (the game may ask for another rate at any time).
    static inline int targetFrameRate = DEFAULT_TARGET_FRAME_RATE;
    // When positive, the rate the clock uses whatever targetFrameRate says: the player's own --fps,
    // which a game's request must not override. Not touched by Reset.
    static inline int pinnedFrameRate = 0;
    // The rate in force: the pinned one, else the target, else the default.
    static int FrameRate()
    {
        int rate = pinnedFrameRate > 0 ? pinnedFrameRate : targetFrameRate;
        return rate > 0 ? rate : DEFAULT_TARGET_FRAME_RATE;
    }
    // True while the fixed steps of a frame run.
    static inline bool inFixedStep = false;

    // Sets the time scale; negative values and NaN become 0.
    static void SetScale(float value);
    // Back to the values at start (tests, restarts).
    static void Reset();
};

} // namespace engine
