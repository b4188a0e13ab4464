// Instantiating a 20-object, 40-component template 1,000 times, against building the same
// hierarchy by hand in C++ (CreateObject + AddComponent<T> + field writes), in one run: time per
// object and live bytes per object, with the ratios printed (times from alternated pairs of runs).
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/World.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/Template.h"
#include "support/PairedRuns.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

// ---- counting allocator: live bytes as the allocator sees them (usable size) ----
namespace
{
// The count is atomic because the replaced operators below serve allocations from whichever thread
// makes them. It is signed because it is read as a difference of two readings, which goes negative
// when more is freed than allocated in between.
std::atomic<int64_t> g_LiveBytes{0};
void* Allocate(size_t size, size_t align = 0)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at alignment 32 become 64. Plain requests pass align = 0 and take malloc, where a
    // zero size becomes 1 because malloc(0) may return null, which would read as a failure here.
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (size + align - 1) / align * align)
                  : std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Adds the usable size rather than the requested one, so Release can subtract the same amount
    // from the pointer alone.
    g_LiveBytes += int64_t(malloc_usable_size(p));
    return p;
}
void Release(void* p)
{
    if (!p)
        return;
    // The size has to be read before the free, since the pointer is no longer valid afterwards.
    g_LiveBytes -= int64_t(malloc_usable_size(p));
    std::free(p);
}
} // namespace

// Replacing the global operators makes the count cover what containers and other code allocate
// through new, not just this file's own expressions. Direct malloc calls stay out of it.
void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void* operator new(size_t size, std::align_val_t a)
{
    return Allocate(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a)
{
    return Allocate(size, size_t(a));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Allocate reports failure by throwing, and an exception leaving a noexcept function would end
    // the program, so it is turned into the null that nothrow callers expect.
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
// The size and alignment passed to these forms are ignored: Release asks the allocator for the
// size, and free takes blocks from both malloc and aligned_alloc.
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    Release(p);
}

using namespace engine;

namespace
{

class Spinner : public Component
{
public:
    float speed = 0;
    Vector3 axis{0.0f};
    int id = 0;
};

// Carries references to another object and to a component on it, so a copy involves handles as
// well as plain values.
class Link : public Component
{
public:
    Handle<SceneObject> target;
    Handle<Spinner> spinner;
    std::string label;
};

// The type and field names registered here are the ones TemplateText writes into its JSON; change
// both together.
TESSARY_REFLECT(Spinner)
{
    using namespace engine::reflect;
    Register<Spinner>("BenchSpinner")
        .Base<Component>()
        .Field("speed", &Spinner::speed)
        .Field("axis", &Spinner::axis)
        .Field("id", &Spinner::id);
    Register<Link>("BenchLink")
        .Base<Component>()
        .Field("target", &Link::target)
        .Field("spinner", &Link::spinner)
        .Field("label", &Link::label);
}

constexpr int COPIES = 1000;
constexpr int OBJECTS = 20; // a root, 4 limbs, 3 parts on each limb, and 3 on the first part: 1 + 4 + 12 + 3

// The hierarchy as names of parents: index -> parent index.
std::vector<int> Shape()
{
    // Parents come before their children in the list, an order that BuildByHand and TemplateText
    // both depend on. The root is 0 and the limbs are 1 to 4.
    std::vector<int> parent = {-1, 0, 0, 0, 0};
    // Gives indices 5 to 16: limb 1 gets 5, 6 and 7, limb 4 gets 14, 15 and 16.
    for (int limb = 1; limb <= 4; ++limb)
        for (int k = 0; k < 3; ++k)
            parent.push_back(limb);
    // Indices 17 to 19 hang under 5, the first part of limb 1, which brings the list to OBJECTS
    // entries.
    for (int k = 0; k < 3; ++k)
        parent.push_back(5);
    return parent;
}

// Climbs from the object to the root, putting each ancestor's name in front: 17 has parents 5, 1
// and 0, giving "N0/N1/N5/N17".
std::string PathOf(const std::vector<int>& parent, int i)
{
    std::string path = "N" + std::to_string(i);
    for (int p = parent[i]; p >= 0; p = parent[p])
        path = "N" + std::to_string(p) + "/" + path;
    return path;
}

std::string TemplateText()
{
    std::vector<int> parent = Shape();
    std::vector<std::string> objects(OBJECTS);
    // Runs from the last index down so that the text of an object's children is complete before it
    // is nested in the parent's.
    for (int i = OBJECTS - 1; i >= 0; --i)
    {
        std::string children;
        for (int c = 0; c < OBJECTS; ++c)
            if (parent[c] == i)
                children += (children.empty() ? "" : ",") + objects[c];
        // Both references name the parent, and the root names itself: object 17 gets "N0/N1/N5".
        // BuildByHand links its objects the same way.
        std::string target = PathOf(parent, parent[i] < 0 ? 0 : parent[i]);
        objects[i] =
            "{\"name\":\"N" + std::to_string(i) + "\",\"transform\":{\"position\":[" + std::to_string(i) +
            ",0,1]},\"components\":[{\"type\":\"BenchSpinner\",\"fields\":{\"speed\":2.5,\"axis\":[0,1,0],"
            "\"id\":" +
            std::to_string(i) + "}},{\"type\":\"BenchLink\",\"fields\":{\"target\":{\"ref\":\"" + target +
            "\"},\"spinner\":{\"ref\":\"" + target + "\"},\"label\":\"part\"}}]" +
            (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
    }
    return "{\"objects\":[" + objects[0] + "]}";
}

SceneObject* BuildByHand(World& world)
{
    // The shape and the names below are static, so they are built once and not charged to each
    // timed copy.
    static const std::vector<int> parent = Shape();
    SceneObject* made[OBJECTS];
    for (int i = 0; i < OBJECTS; ++i)
    {
        static const std::string names[OBJECTS] = {"N0",  "N1",  "N2",  "N3",  "N4",  "N5",  "N6",
                                                   "N7",  "N8",  "N9",  "N10", "N11", "N12", "N13",
                                                   "N14", "N15", "N16", "N17", "N18", "N19"};
        // made[parent[i]] is already filled, because a parent's index is lower than its child's.
        SceneObject* o =
            world.CreateObject(names[i], parent[i] < 0 ? nullptr : made[parent[i]]->GetTransform());
        o->GetTransform()->SetLocalPosition(Vector3(float(i), 0, 1));
        auto* s = o->AddComponent<Spinner>();
        s->speed = 2.5f;
        s->axis = Vector3(0, 1, 0);
        s->id = i;
        o->AddComponent<Link>()->label = "part";
        made[i] = o;
    }
    for (int i = 0; i < OBJECTS; ++i)
    {
        SceneObject* t = made[parent[i] < 0 ? 0 : parent[i]];
        auto* l = made[i]->GetComponent<Link>();
        l->target = t;
        l->spinner = t->GetComponent<Spinner>();
    }
    return made[0];
}

struct Scene
{
    World world;
    std::unique_ptr<Template> tpl;
    SceneObject* original = nullptr;
    Scene()
    {
        Log::SetConsoleEnabled(false);
        tpl = LoadTemplate(TemplateText(), "Bench");
        original = BuildByHand(world);
        // The original is switched off, and the live-copy makers switch each copy on after making
        // it, so that call is part of their time.
        original->SetActive(false);
    }
};

template <typename Make> void Run(benchmark::State& state, Make make)
{
    Scene scene;
    std::vector<SceneObject*> copies;
    // Reserved before the first reading of g_LiveBytes, so growth of this vector shows up neither
    // in the bytes nor in the times.
    copies.reserve(COPIES);
    auto destroyAll = [&]
    {
        for (SceneObject* c : copies)
            scene.world.DestroyNow(c);
        copies.clear();
    };
    // Live bytes per object, measured once outside the timing.
    int64_t before = g_LiveBytes.load();
    for (int i = 0; i < COPIES; ++i)
        copies.push_back(make(scene));
    // Divides by all 20,000 objects, so components, names and the world's bookkeeping are spread
    // over them: 8,000,000 bytes would give 400 per object.
    double bytesPerObject = double(g_LiveBytes.load() - before) / (COPIES * OBJECTS);
    destroyAll();
    for (auto _ : state)
    {
        for (int i = 0; i < COPIES; ++i)
            copies.push_back(make(scene));
        // Destruction is kept off the clock, and each iteration starts with no copies alive.
        state.PauseTiming();
        destroyAll();
        state.ResumeTiming();
    }
    state.counters["bytes_per_object"] = bytesPerObject;
    // The rate flag gives objects per second over all iterations and kInvert turns that into
    // seconds per object: 10 ms for 20,000 objects is 5e-7 s, which the console shows with an SI
    // prefix as 500n.
    state.counters["ns_per_object"] =
        benchmark::Counter(double(COPIES * OBJECTS),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InstantiateTemplate(benchmark::State& state)
{
    Run(state, [](Scene& s) { return Instantiate(*s.tpl); });
}
void BM_InstantiateLiveCopy(benchmark::State& state)
{
    Run(state,
        [](Scene& s)
        {
            SceneObject* c = Instantiate(*s.original);
            c->SetActive(true);
            return c;
        });
}
void BM_BuildByHand(benchmark::State& state)
{
    Run(state, [](Scene& s) { return BuildByHand(s.world); });
}

BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiateLiveCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildByHand)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times, bytes;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the usual table; the loop after it only keeps figures for
        // the ratios.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
        {
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
            auto it = r.counters.find("bytes_per_object");
            if (it != r.counters.end())
                bytes[r.benchmark_name()] = it->second.value;
        }
    }
};

void PrintRatio(const std::map<std::string, double>& m, const char* what, const std::string& a,
                const std::string& b)
{
    auto ia = m.find(a), ib = m.find(b);
    // A benchmark filtered out on the command line has no entry, so its ratio is left out, as is
    // one whose divisor is not positive.
    if (ia == m.end() || ib == m.end() || ib->second <= 0)
        return;
    std::printf("ratio %-52s %6.2fx\n", what, ia->second / ib->second);
}

// One side of the time ratios: COPIES copies made, timed, then destroyed outside the timing.
template <typename Make> struct CopySide
{
    Make make;
    Scene scene;
    std::vector<SceneObject*> copies;
    explicit CopySide(Make m) : make(m) { copies.reserve(COPIES); }
    // Returns only the seconds spent making the copies. Clearing the vector keeps its capacity, so
    // the next run's push_back calls do not reallocate inside the timed part.
    double operator()()
    {
        const double seconds = tessary::bench::SecondsOf(
            [&]
            {
                for (int i = 0; i < COPIES; ++i)
                    copies.push_back(make(scene));
            });
        for (SceneObject* c : copies)
            scene.world.DestroyNow(c);
        copies.clear();
        return seconds;
    }
};

void PairedTimes()
{
    constexpr int PAIRS = 31;
    // Each side builds its own Scene here, before any run, so loading the template and building
    // the original are not timed.
    CopySide byHand([](Scene& s) { return BuildByHand(s.world); });
    CopySide fromTemplate([](Scene& s) { return Instantiate(*s.tpl); });
    CopySide liveCopy(
        [](Scene& s)
        {
            SceneObject* c = Instantiate(*s.original);
            c->SetActive(true);
            return c;
        });
    // The hand-built side comes second as the reference, so a ratio above 1 means the template is
    // slower. The same byHand object serves both comparisons.
    tessary::bench::PrintPaired("time: template instantiate / by hand",
                                tessary::bench::RunPairs(PAIRS, fromTemplate, byHand), "no target");
    tessary::bench::PrintPaired("time: live copy / by hand",
                                tessary::bench::RunPairs(PAIRS, liveCopy, byHand), "no target");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTimes: median of alternated pairs, %d copies of %d objects per run:\n", COPIES, OBJECTS);
    // Runs whatever the benchmark filter selected, whereas the memory ratios below need the
    // benchmarks they name to have run.
    PairedTimes();
    PrintRatio(reporter.bytes, "memory per object: template instantiate / by hand", "BM_InstantiateTemplate",
               "BM_BuildByHand");
    PrintRatio(reporter.bytes, "memory per object: live copy / by hand", "BM_InstantiateLiveCopy",
               "BM_BuildByHand");
    benchmark::Shutdown();
    return 0;
}
