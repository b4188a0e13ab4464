// The frame profiler: nested scopes charge their own time only, every moment of a frame lands in
// exactly one part, other threads and an idle profiler record nothing, and the summary's figures.
#include "engine/core/Profiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace
{

using engine::ProfilePart;
using engine::Profiler;
using engine::ProfileScope;

// Keeps the thread busy (not asleep) for `ms`, so the time is the scope's whatever the scheduler does.
void Busy(double ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

int64_t Part(const Profiler::Frame& f, ProfilePart p)
{
    return f.ns[static_cast<size_t>(p)];
}

constexpr int64_t MS = 1'000'000;

struct ProfilerTest : ::testing::Test
{
    void TearDown() override { Profiler::Enable(false); }
};

} // namespace

TEST_F(ProfilerTest, NestedScopesChargeOnlyTheirOwnTimeAndTheFrameIsTheSumOfItsParts)
{
    Profiler::Enable(true);
    Profiler::BeginFrame();
    {
        const ProfileScope scene(ProfilePart::SceneSteps);
        Busy(4);
        {
            // A behaviour's update calling a script that moves a controller.
            const ProfileScope scripts(ProfilePart::Scripts);
            Busy(8);
            {
                const ProfileScope physics(ProfilePart::Physics);
                Busy(150);
            }
            Busy(2);
        }
    }
    Busy(3);
    Profiler::EndFrame(1);
    Profiler::Enable(false);

    ASSERT_EQ(Profiler::Frames().size(), 1u);
    const Profiler::Frame& f = Profiler::Frames()[0];
    EXPECT_EQ(f.number, 1u);
    // At least the busy time, and less than the busy time plus half the 150 ms inside: an outer
    // scope is never also charged for an inner one (the margin is for a loaded machine).
    const std::pair<ProfilePart, int64_t> expected[] = {{ProfilePart::SceneSteps, 4},
                                                        {ProfilePart::Scripts, 10},
                                                        {ProfilePart::Physics, 150},
                                                        {ProfilePart::Rest, 3}};
    for (const auto& [part, ms] : expected)
    {
        EXPECT_GE(Part(f, part), ms * MS) << Profiler::PartName(part);
        EXPECT_LT(Part(f, part), ms * MS + 75 * MS) << Profiler::PartName(part);
    }
    EXPECT_EQ(Part(f, ProfilePart::Drawing), 0);
    EXPECT_EQ(f.Total(), std::accumulate(f.ns.begin(), f.ns.end(), int64_t{0}));
    EXPECT_GE(f.Total(), 167 * MS);
}

TEST_F(ProfilerTest, OffOtherThreadsAndBetweenFramesRecordNothing)
{
    // Off: scopes and frame bounds leave no record.
    Profiler::Enable(true);
    Profiler::Enable(false);
    Profiler::BeginFrame();
    {
        const ProfileScope scripts(ProfilePart::Scripts);
        Busy(1);
    }
    Profiler::EndFrame(1);
    EXPECT_TRUE(Profiler::Frames().empty());

    Profiler::Enable(true);
    Busy(2); // before the first frame: the start
    Profiler::BeginFrame();
    std::thread worker(
        []
        {
            // A worker's scope must neither be charged nor disturb the main thread's current part.
            const ProfileScope drawing(ProfilePart::Drawing);
            Busy(5);
        });
    worker.join();
    Profiler::EndFrame(1);
    Busy(150); // between frames: nobody's
    Profiler::BeginFrame();
    Profiler::EndFrame(2);
    Profiler::Enable(false);

    ASSERT_EQ(Profiler::Frames().size(), 2u);
    EXPECT_EQ(Part(Profiler::Frames()[0], ProfilePart::Drawing), 0);
    EXPECT_GE(Part(Profiler::Frames()[0], ProfilePart::Rest), 5 * MS); // the main thread waited
    // Neither the next frame nor the start hold the 150 ms between frames (margins for a loaded
    // machine).
    EXPECT_LT(Profiler::Frames()[1].Total(), 75 * MS);
    const Profiler::Summary summary = Profiler::Summarize();
    EXPECT_GE(summary.before[static_cast<size_t>(ProfilePart::Rest)], 2 * MS);
    EXPECT_LT(summary.before[static_cast<size_t>(ProfilePart::Rest)], 77 * MS);
}

TEST_F(ProfilerTest, SummaryGivesMeanMedianMaxAndSharesOfEveryPart)
{
    auto frame = [](uint64_t number, int64_t scripts, int64_t drawing, int64_t rest)
    {
        Profiler::Frame f;
        f.number = number;
        f.ns[static_cast<size_t>(ProfilePart::Scripts)] = scripts * MS;
        f.ns[static_cast<size_t>(ProfilePart::Drawing)] = drawing * MS;
        f.ns[static_cast<size_t>(ProfilePart::Rest)] = rest * MS;
        return f;
    };
    // Frame 3 draws (a snapshot frame): the slowest, and what a mean hides and a median shows.
    const std::vector<Profiler::Frame> frames = {frame(1, 2, 0, 1), frame(2, 4, 0, 1), frame(3, 3, 9, 1),
                                                 frame(4, 5, 0, 1)};
    const Profiler::Summary s = Profiler::Summarize(frames);
    EXPECT_EQ(s.frames, 4u);
    EXPECT_EQ(s.slowestFrame, 3u);
    EXPECT_DOUBLE_EQ(s.slowestMs, 13.0);

    // Every part once in a fixed order (the rest last), then the whole frame.
    std::vector<std::string> names;
    for (const auto& r : s.rows)
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"scripts", "scene steps", "physics", "path finding", "UI",
                                               "drawing", "snapshot files", "rest", "frame"}));

    struct Expect
    {
        size_t row;
        double mean, median, max, share;
    };
    const Expect table[] = {
        {0, 3.5, 3.5, 5, 14.0 / 27}, // scripts: 2 3 4 5
        {5, 2.25, 0, 9, 9.0 / 27},   // drawing
        {7, 1, 1, 1, 4.0 / 27},      // rest
        {8, 6.75, 5.5, 13, 1.0},     // frame: 3 5 13 6
        {2, 0, 0, 0, 0},             // physics: nothing
    };
    for (const Expect& e : table)
    {
        const auto& r = s.rows[e.row];
        EXPECT_DOUBLE_EQ(r.meanMs, e.mean) << r.name;
        EXPECT_DOUBLE_EQ(r.medianMs, e.median) << r.name;
        EXPECT_DOUBLE_EQ(r.maxMs, e.max) << r.name;
        EXPECT_NEAR(r.share, e.share, 1e-12) << r.name;
    }
    double shares = 0;
    for (size_t i = 0; i + 1 < s.rows.size(); ++i)
        shares += s.rows[i].share;
    EXPECT_NEAR(shares, 1.0, 1e-12);

    const std::string text = Profiler::FormatTable(s, "Frame profile: test");
    EXPECT_EQ(text.rfind("Frame profile: test\n", 0), 0u) << text;
    EXPECT_NE(text.find("scripts            3.500     3.500     5.000   51.9%"), std::string::npos) << text;
    EXPECT_NE(text.find("slowest: frame 3 (13.000 ms)"), std::string::npos) << text;

    // No frames at all (a run that stopped at once): zeros, not a division by zero.
    const Profiler::Summary none = Profiler::Summarize({});
    EXPECT_EQ(none.frames, 0u);
    for (const auto& r : none.rows)
        EXPECT_EQ(r.share, 0.0) << r.name;
}
