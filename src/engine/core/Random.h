// The engine's one source of random numbers (xoshiro128**), seedable so tests and replays repeat
// exactly: the same seed gives the same sequence on every machine. Main thread only.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>

namespace engine
{

class Random
{
public:
    // Restarts the sequence. At start the source is seeded from the system's entropy.
    static void Seed(uint32_t seed);
    // 32 random bits.
    static uint32_t NextUInt();
    // An integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // A float in [0, 1], both ends included.
    static float Value();
    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    static Vector3 OnUnitSphere();

    // The generator's whole state, to put a sequence aside and resume it.
    static std::array<uint32_t, 4> State();
    static void SetState(const std::array<uint32_t, 4>& state);
};

} // namespace engine
