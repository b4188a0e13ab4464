// The battle display under load: 1,000 damage numbers played every frame for 10 seconds of frames
// over 4 kinds with pools of 50 (after the pools have filled, neither Play nor the panel's frame
// step may allocate, and no pool may pass its limit), and the pointer panel's step with 200
// characters off screen. Cost per shown number per frame and per pointer frame are printed.
#include "engine/anim/ClipAnimation.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/GDamageTextPanel.h"
#include "scene/GMPointer.h"
#include "scene/GShowPointer.h"
#include "support/CountingAllocator.h"
#include "support/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Builds the chain root, Anim, Font that serves as one kind's item. The kind number goes into the
// root's name only, so the templates are otherwise alike.
engine::SceneObject* ItemTemplate(engine::World& world, int kind)
{
    engine::SceneObject* root = world.CreateObject("Item" + std::to_string(kind));
    root->AddComponent<engine::RectTransform>();
    engine::SceneObject* anim = world.CreateObject("Anim", root->GetTransform());
    anim->AddComponent<engine::ClipAnimation>();
    engine::SceneObject* font = world.CreateObject("Font", anim->GetTransform());
    font->AddComponent<engine::RectTransform>();
    font->AddComponent<engine::Text>();
    // Switching off the root is enough to keep the whole chain out of play, as Anim and Font hang
    // below it.
    root->SetActive(false);
    return root;
}

using tessary::bench::Median;

void DamageNumbers()
{
    constexpr int KINDS = 4, LIMIT = 50, PLAYS = 1000, FRAMES = 300; // 10 s at 30 frames a second
    engine::World world;
    engine::SceneObject* host = world.CreateObject("Damage");
    host->AddComponent<engine::RectTransform>();
    // The host stays inactive until both lists are filled, so the panel first becomes active with
    // its kinds complete.
    host->SetActive(false);
    auto* panel = host->AddComponent<game::GDamageTextPanel>();
    for (int k = 0; k < KINDS; ++k)
    {
        // items and maxCount run in parallel: entry k of each belongs to kind k, the same index
        // that Play and Pool take below.
        panel->items.emplace_back(ItemTemplate(world, k));
        panel->maxCount.push_back(LIMIT);
    }
    host->SetActive(true);

    std::vector<double> perNumber;
    uint64_t lateAllocations = 0;
    size_t largestPool = 0;
    for (int frame = 0; frame < FRAMES; ++frame)
    {
        const uint64_t before = tessary::bench::Allocations();
        const auto start = Clock::now();
        // The plays rotate through the kinds, 1000 / 4 = 250 for each in a frame. That is five
        // times the limit of 50, so the limit is under pressure in every frame.
        for (int i = 0; i < PLAYS; ++i)
            panel->Play(i % KINDS, float(i % 17), 1.0f, float(i % 13), 100 + i, 0.5f);
        world.Step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (frame >= 2) // the pools fill in the first frame
        {
            // Taken before the push_back below, so that growth of perNumber is not counted as an
            // allocation of the panel.
            lateAllocations += tessary::bench::Allocations() - before;
            // Divided by the plays requested, not by the pool sizes: a frame of 100 us counts as
            // 100 ns a number.
            perNumber.push_back(seconds / PLAYS);
        }
        // Checked after every frame, the first two included, and outside the timed span.
        for (int k = 0; k < KINDS; ++k)
            largestPool = std::max(largestPool, panel->Pool(k)->size());
    }
    std::printf("damage numbers: %d plays a frame over %d kinds (limit %d): %.1f ns a shown number a frame "
                "(median of %zu frames, Play and the panel's step)\n",
                PLAYS, KINDS, LIMIT, Median(perNumber) * 1e9, perNumber.size());
    std::printf(
        "damage numbers: allocations after the pools filled: %llu (target 0); largest pool %zu (limit %d)\n",
        static_cast<unsigned long long>(lateAllocations), largestPool, LIMIT);
}

// Times whole world steps: nothing is called on the panel by hand, so the characters' requests and
// the panel's answer both happen inside Step.
void Pointers()
{
    constexpr int CHARACTERS = 200, FRAMES = 300;
    engine::World world;
    engine::SceneObject* arrow = world.CreateObject("Arrow");
    arrow->SetActive(false);
    engine::SceneObject* host = world.CreateObject("Pointers");
    host->SetActive(false);
    auto* panel = host->AddComponent<game::GMPointer>();
    panel->pointer = engine::Handle<engine::SceneObject>(arrow);
    host->SetActive(true);
    for (int i = 0; i < CHARACTERS; ++i)
    {
        engine::SceneObject* c = world.CreateObject("Character");
        // Lays out a grid of 20 columns and 10 rows, one unit apart. The integer division picks
        // the row: i = 45 gives x = 5 - 10 = -5 and z = 2 - 5 = -3.
        c->GetTransform()->SetPosition(engine::Vector3(float(i % 20) - 10.0f, 0.0f, float(i / 20) - 5.0f));
        c->AddComponent<game::GShowPointer>(); // seen by no camera: asks every frame
    }
    std::vector<double> frames;
    uint64_t lateAllocations = 0;
    for (int frame = 0; frame < FRAMES; ++frame)
    {
        const uint64_t before = tessary::bench::Allocations();
        const auto start = Clock::now();
        world.Step();
        frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (frame >= 2)
            lateAllocations += tessary::bench::Allocations() - before;
    }
    // The median covers all 300 frames and is for the whole frame, not divided by the characters.
    std::printf(
        "pointers: %d characters off screen: %.2f us a frame (the requests and the panel's six arrows), "
        "allocations after the first frames: %llu\n",
        CHARACTERS, Median(frames) * 1e6, static_cast<unsigned long long>(lateAllocations));
}

} // namespace

int main()
{
    // Silenced before either world exists, so console output cannot add to the timed frames.
    engine::Log::SetConsoleEnabled(false);
    // Each measurement builds its own World and drops it on return, so the pointer frames don't
    // step the damage panel's objects.
    DamageNumbers();
    Pointers();
    return 0;
}
