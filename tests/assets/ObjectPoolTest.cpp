/*
 * Checks the pool's order of reuse, its two callbacks and its answers to misuse, using plain
 * strings, pointers and numbers as pooled items.
 */
#include "assets/ObjectPool.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace Tessary
{
namespace
{

TEST(ObjectPool, HandsOutTheLastReleasedFirstAndRunsTheActions)
{
    std::vector<std::string> actions;
    ObjectPool<std::string> pool([&](std::string& s) { actions.push_back("get " + s); },
                                 [&](std::string& s) { actions.push_back("release " + s); });
    pool.Release("A");
    EXPECT_EQ(pool.countInactive(), 1);
    pool.Release("B");
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(pool.Get(), "B");
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(pool.Get(), "A");
    EXPECT_EQ(pool.countInactive(), 0);
    EXPECT_EQ(actions, (std::vector<std::string>{"release A", "release B", "get B", "get A"}));
    // Both strings came from outside through Release, and those do not count towards countAll.
    EXPECT_EQ(pool.countAll(), 0);
}

TEST(ObjectPool, ADoubleReleaseIsLoggedOnceAndKeptTwice)
{
    // The world is needed for its log, where the pool's error message lands.
    engine::testing::TestWorld w;
    ObjectPool<int*> pool;
    int a = 1;
    pool.Release(&a);
    EXPECT_FALSE(w.log().ContainsText("already released"));
    // The error does not stop the second release: the pointer is stored again, so both calls to
    // Get below return it.
    pool.Release(&a);
    EXPECT_TRUE(
        w.log().Contains(engine::LogLevel::Error,
                         "Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(pool.Get(), &a);
    EXPECT_EQ(pool.Get(), &a);
}

TEST(ObjectPool, GetOnAnEmptyPoolIsTheCallersError)
{
    // Stays false only if Get throws before it reaches the get action.
    bool ran = false;
    ObjectPool<int> pool([&](int&) { ran = true; });
    EXPECT_THROW(pool.Get(), engine::Error);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace Tessary
