// The seeded random source: reproducible sequences, bounds, and shape of the sphere and circle draws.
#include "engine/core/Random.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace engine;

TEST(Random, SameSeedSameSequence)
{
    Random::Seed(12345);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(Random::NextUInt());
    Random::Seed(12345);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Random::NextUInt(), first[i]);
    Random::Seed(12346);
    EXPECT_NE(Random::NextUInt(), first[0]);

    // Pinned outputs, computed independently: changing the generator or its seeding would change
    // every seeded replay and test.
    Random::Seed(1);
    EXPECT_EQ(Random::NextUInt(), 0x650941bau);
    EXPECT_EQ(Random::NextUInt(), 0x54d30301u);
    Random::Seed(12345);
    EXPECT_EQ(Random::NextUInt(), 0x89f4befdu);
    // The published xoshiro128** sequence from state {1, 2, 3, 4}.
    Random::SetState({1, 2, 3, 4});
    EXPECT_EQ(Random::NextUInt(), 11520u);
    EXPECT_EQ(Random::NextUInt(), 0u);
    EXPECT_EQ(Random::NextUInt(), 5927040u);
}

TEST(Random, StateResumesSequence)
{
    Random::Seed(7);
    Random::NextUInt();
    auto saved = Random::State();
    uint32_t a = Random::NextUInt(), b = Random::NextUInt();
    Random::SetState(saved);
    EXPECT_EQ(Random::NextUInt(), a);
    EXPECT_EQ(Random::NextUInt(), b);
    // The all-zero state would be stuck at zero; it is replaced by a seeded one.
    Random::SetState({0, 0, 0, 0});
    EXPECT_NE(Random::State(), (std::array<uint32_t, 4>{0, 0, 0, 0}));
}

TEST(Random, IntegerRangeExcludesMax)
{
    Random::Seed(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, -10), 4);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(Random::Range(9, 10), 9);
        ASSERT_LT(Random::Range(INT_MIN, INT_MAX), INT_MAX);
    }
}

TEST(Random, FloatRangeIncludesBothEnds)
{
    Random::Seed(5);
    for (int i = 0; i < 10000; ++i)
    {
        float v = Random::Range(0.1f, 0.7f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.7f);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        float r = Random::Range(5.0f, 1.0f);
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 5.0f);
    }
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SphereAndCircleDraws)
{
    Random::Seed(11);
    const int n = 20000;
    int innerSphere = 0, innerCircle = 0;
    Vector3 sum(0.0f);
    for (int i = 0; i < n; ++i)
    {
        Vector3 p = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
        if (glm::length(p) < 0.5f)
            ++innerSphere;
        sum += p;
        Vector2 c = Random::InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        if (glm::length(c) < 0.5f)
            ++innerCircle;
        Vector3 s = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
    }
    // Uniform in volume and area: a radius of one half holds 1/8 of the ball and 1/4 of the disc.
    EXPECT_NEAR(innerSphere / double(n), 0.125, 0.01);
    EXPECT_NEAR(innerCircle / double(n), 0.25, 0.015);
    EXPECT_LT(glm::length(sum / float(n)), 0.02f);
}
