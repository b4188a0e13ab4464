#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine
{

namespace
{

std::array<uint32_t, 4> g_State{};

uint32_t Rotl(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

// SplitMix64 spreads one seed over the whole state; xoshiro must not start from all zeros, and
// SplitMix64 never yields four zero words in a row.
void SeedState(uint64_t seed)
{
    for (int i = 0; i < 4; i += 2)
    {
        seed += 0x9E3779B97F4A7C15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        g_State[i] = static_cast<uint32_t>(z);
        g_State[i + 1] = static_cast<uint32_t>(z >> 32);
    }
}

[[maybe_unused]] const bool g_Seeded = []
{
    std::random_device device;
    SeedState((static_cast<uint64_t>(device()) << 32) | device());
    return true;
}();

} // namespace

void Random::Seed(uint32_t seed)
{
    SeedState(seed);
}

uint32_t Random::NextUInt()
{
    uint32_t result = Rotl(g_State[1] * 5, 7) * 9;
    uint32_t t = g_State[1] << 9;
    g_State[2] ^= g_State[0];
    g_State[3] ^= g_State[1];
    g_State[1] ^= g_State[2];
    g_State[0] ^= g_State[3];
    g_State[2] ^= t;
    g_State[3] = Rotl(g_State[3], 11);
    return result;
}

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    // Span up to 2^32 - 1 (INT_MIN to INT_MAX); multiply-and-reject keeps every value equally likely.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint64_t product = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < span)
    {
        uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold)
        {
            product = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

float Random::Value()
{
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max)
{
    // Rounding of min + (max - min) can land a hair outside; the ends are part of the range.
    return std::clamp(min + (max - min) * Value(), std::min(min, max), std::max(min, max));
}

Vector3 Random::InsideUnitSphere()
{
    // Rejection from the cube keeps the distribution uniform in volume.
    while (true)
    {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Vector2 Random::InsideUnitCircle()
{
    while (true)
    {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Vector3 Random::OnUnitSphere()
{
    while (true)
    {
        Vector3 p = InsideUnitSphere();
        float sqr = glm::dot(p, p);
        // Too close to the centre the direction is dominated by rounding.
        if (sqr > 1e-4f)
            return p / std::sqrt(sqr);
    }
}

std::array<uint32_t, 4> Random::State()
{
    return g_State;
}

void Random::SetState(const std::array<uint32_t, 4>& state)
{
    if (state[0] == 0 && state[1] == 0 && state[2] == 0 && state[3] == 0)
        // The all-zero state would repeat zero forever.
        SeedState(0);
    else
        g_State = state;
}

} // namespace engine
