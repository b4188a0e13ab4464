// Work posted from other threads runs on the draining thread, in posting order, exactly once.
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Log.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace engine;

TEST(MainThreadDispatcher, RunsEverythingOnceInOrderPerThread)
{
    MainThreadDispatcher dispatcher;
    const int threads = 4, perThread = 2000;
    // One list per producer. The lists are appended to by the posted actions, which run in Drain
    // on this thread, so they need no lock.
    std::vector<std::vector<int>> seen(threads);
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
        producers.emplace_back(
            [&, t]
            {
                // Holds the producers back until all of them exist, so that their posts really
                // overlap.
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < perThread; ++i)
                    dispatcher.Post([&seen, t, i] { seen[t].push_back(i); });
            });
    go = true;
    // Drain while the producers are still posting, as the frame loop would.
    auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    size_t ran = 0;
    while (ran < size_t(threads * perThread))
    {
        // The extra action guarantees that the next Drain runs at least one, so subtracting it
        // cannot wrap below zero. What remains counts producer actions, and the loop ends at 4 *
        // 2000 = 8000.
        dispatcher.Post([&] { allOnMain = allOnMain && std::this_thread::get_id() == mainThread; });
        ran += dispatcher.Drain() - 1;
    }
    for (auto& p : producers)
        p.join();
    // With the producers joined nothing more can arrive, so a leftover here would be an action
    // beyond those counted.
    EXPECT_EQ(dispatcher.Drain(), 0u);
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < threads; ++t)
    {
        ASSERT_EQ(seen[t].size(), size_t(perThread));
        // Order is promised per producer; how the four streams interleave is left open.
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(seen[t][i], i);
    }
}

// The first action queues 3 while 2 is already waiting. The first Drain therefore runs 1 and 2,
// and 3 stays pending for the second.
TEST(MainThreadDispatcher, PostsDuringDrainWaitForTheNextDrain)
{
    MainThreadDispatcher dispatcher;
    std::vector<int> order;
    dispatcher.Post(
        [&]
        {
            order.push_back(1);
            dispatcher.Post([&] { order.push_back(3); });
            // A drain from inside an action must not run anything (it would reorder the queue).
            EXPECT_EQ(dispatcher.Drain(), 0u);
        });
    dispatcher.Post([&] { order.push_back(2); });
    // An empty function is dropped on posting, which is why two actions are pending and not three.
    dispatcher.Post(nullptr);
    EXPECT_EQ(dispatcher.PendingCount(), 2u);
    EXPECT_EQ(dispatcher.Drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(dispatcher.PendingCount(), 1u);
    EXPECT_EQ(dispatcher.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadDispatcher, ThrowingActionIsLoggedAndTheRestRun)
{
    ScopedLogCapture capture;
    MainThreadDispatcher dispatcher;
    int after = 0;
    dispatcher.Post([] { throw std::runtime_error("socket closed"); });
    // Not derived from std::exception, so it has no message, yet it must be caught and logged too.
    dispatcher.Post([] { throw 42; });
    dispatcher.Post([&] { ++after; });
    // Actions that threw count as run.
    EXPECT_EQ(dispatcher.Drain(), 3u);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Dispatched action failed: socket closed"));
    EXPECT_EQ(capture->Count(LogLevel::Error), 2u);
}

// The instance outlives this test, so the queue has to be left empty: the posted action refers to
// a local variable.
TEST(MainThreadDispatcher, OneProcessWideInstanceAndClear)
{
    auto& a = MainThreadDispatcher::Instance();
    EXPECT_EQ(&a, &MainThreadDispatcher::Instance());
    bool ran = false;
    a.Post([&] { ran = true; });
    a.Clear();
    EXPECT_EQ(a.PendingCount(), 0u);
    EXPECT_EQ(a.Drain(), 0u);
    EXPECT_FALSE(ran);
}
