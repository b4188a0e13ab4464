// 1,000 pickups in flight at once toward one role: the frame's cost per pickup, as the difference
// between frames with the pickups active and the same frames with them switched off, alternated,
// and the heap allocations made in the flying frames (none expected from the pickups).
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "scene/GItem.h"
#include "scene/GRole.h"
#include "support/CountingAllocator.h"
#include "support/PairedRuns.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

using namespace engine;
using game::GItem;
using game::GRole;

int main()
{
    using namespace tessary::bench;
    constexpr int PICKUPS = 1000;
    constexpr int PAIRS = 301;
    Log::SetConsoleEnabled(false);
    Random::Seed(18);
    World world;
    // Far enough away that no pickup arrives while we measure (8 units per second at most).
    SceneObject* roleObject = world.CreateObject("Hero");
    roleObject->GetTransform()->SetPosition({600, 0, 0});
    GRole* role = roleObject->AddComponent<GRole>();
    SceneObject* holder = world.CreateObject("Pickups");
    std::vector<GItem*> items;
    for (int i = 0; i < PICKUPS; ++i)
    {
        SceneObject* o = world.CreateObject("Pickup", holder->GetTransform());
        o->GetTransform()->SetPosition({Random::Range(-5.0f, 5.0f), 0.5f, Random::Range(-5.0f, 5.0f)});
        GItem* item = o->AddComponent<GItem>();
        item->StartFly(role);
        items.push_back(item);
    }
    // Past the longest hover (2.9 s), so every pickup is in its flight phase.
    for (int i = 0; i < 100; ++i)
        world.Step();
    int flying = 0;
    for (GItem* item : items)
        flying += item->IsFlying() && item->CurrentSpeed() > 0.0f;
    std::printf("%d of %d pickups in flight\n", flying, PICKUPS);

    long long allocA = 0, allocB = 0;
    // Switching the pickups on and off stays outside the measured frame.
    auto frame = [&](bool active, long long& allocations)
    {
        holder->SetActive(active);
        const long long before = tessary::bench::Allocations();
        const double seconds = SecondsOf([&] { world.Step(); });
        allocations += tessary::bench::Allocations() - before;
        return seconds;
    };
    PairedResult r = RunPairs(
        PAIRS, [&] { return frame(true, allocA); }, [&] { return frame(false, allocB); });
    const double perPickup = (r.medianA - r.medianB) / PICKUPS;
    std::printf("cost per pickup per frame: %.1f ns (median frame %.1f us with them, %.1f us without; frames "
                "alternated, %d pairs)\n",
                perPickup * 1e9, r.medianA * 1e6, r.medianB * 1e6, r.pairs);
    std::printf(
        "heap allocations per frame: %.2f with the pickups, %.2f without (target: no more with them)\n",
        double(allocA) / PAIRS, double(allocB) / PAIRS);
    flying = 0;
    for (GItem* item : items)
        flying += item->IsFlying();
    std::printf("%d of %d pickups still in flight at the end\n", flying, PICKUPS);
    return 0;
}
