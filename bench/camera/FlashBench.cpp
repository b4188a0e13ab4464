// 1,000 colour flashes running at once, against the floor of 1,000 components that write the same
// colour parameter of their own material every frame through the same frame loop. Both worlds step
// whole frames, timed the same way; the runs alternate and the median of the pairs is printed.
#include "camera/GColorFlash.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace engine;

namespace
{

constexpr int FLASHES = 1000;
constexpr int FRAMES_PER_RUN = 20;
constexpr int PAIRS = 151;

// The floor: one colour write to the object's own material per frame, nothing else.
class PlainColourWrite : public Component
{
public:
    Handle<Material> material;
    int id = Shader::PropertyId("_Color");
    bool on = false;
    void Update() override
    {
        on = !on;
        if (Material* m = material.Get())
            m->SetColor(id, on ? Color(1, 1, 1, 1) : Color(0.5f, 0.5f, 0.5f, 1));
    }
};

struct Crowd
{
    std::unique_ptr<Material> shared = std::make_unique<Material>(Shader::Find(Shader::DEFAULT));
    std::unique_ptr<World> world = std::make_unique<World>();

    explicit Crowd(bool flashes)
    {
        for (int i = 0; i < FLASHES; ++i)
        {
            SceneObject* o = world->CreateObject("Hero");
            auto* skin = o->AddComponent<SkinnedMeshRenderer>();
            skin->SetSharedMaterial(shared.get());
            if (flashes)
            {
                auto* flash = o->AddComponent<game::GColorFlash>();
                flash->delta = 0.0f; // a switch every frame, like the floor
                flash->maxCycle = 1 << 20;
                for (int k = 0; k < 20000; ++k)
                    flash->AddFlash();
            }
            else
            {
                auto* plain = o->AddComponent<PlainColourWrite>();
                plain->material = Handle<Material>(skin->material());
            }
        }
        world->Step(); // first frames: own materials made, flashes started
    }
    ~Crowd() { world.reset(); }

    double Run()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < FRAMES_PER_RUN; ++i)
            world->Step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    Log::SetConsoleEnabled(false);
    Random::Seed(1);
    std::vector<double> ratios, flashTimes, floorTimes;
    Crowd flashing(true);
    Crowd floor(false);
    for (int pair = 0; pair < PAIRS; ++pair)
    {
        // Alternate which side goes first, so neither always meets a warm or a cold cache.
        double a, b;
        if (pair % 2 == 0)
        {
            a = flashing.Run();
            b = floor.Run();
        }
        else
        {
            b = floor.Run();
            a = flashing.Run();
        }
        ratios.push_back(a / b);
        flashTimes.push_back(a);
        floorTimes.push_back(b);
    }
    const double perFrameFlash = Median(flashTimes) / FRAMES_PER_RUN;
    const double perFrameFloor = Median(floorTimes) / FRAMES_PER_RUN;
    std::printf("1,000 flashes: %.1f us a frame, %.1f ns per flash per frame (floor %.1f ns per write)\n",
                perFrameFlash * 1e6, perFrameFlash * 1e9 / FLASHES, perFrameFloor * 1e9 / FLASHES);
    std::printf("ratio %-62s %8.2fx  (%s)\n",
                "1,000 colour flashes / 1,000 plain colour writes, whole frames", Median(ratios),
                "median of 151 alternated pairs");
    return 0;
}
