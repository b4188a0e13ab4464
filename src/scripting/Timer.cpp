#include "scripting/Timer.h"

#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace Tessary
{

namespace
{
// Sums of frame steps and of intervals drift apart in the last bits; a timer due "now" must fire now.
constexpr double EPSILON = 1e-9;
// The shortest repeat: far below a frame, but above EPSILON, so a paused clock holds it.
constexpr double MIN_INTERVAL = 1e-6;

Timer* Current()
{
    engine::World* world = engine::World::Current();
    return world ? &world->GetSystem<Timer>() : nullptr;
}

double NonNegative(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}
} // namespace

int64_t Timer::Add(double seconds, double interval, int times, const lua::Function& f)
{
    if (!f)
        return 0;
    Entry e;
    e.id = m_NextId++;
    e.due = engine::Time::time + NonNegative(seconds);
    e.interval = interval;
    e.left = std::max(times, 0);
    e.madeInFrame = engine::Time::frame;
    e.f = f;
    m_Entries.push_back(std::move(e));
    return m_Entries.back().id;
}

int64_t Timer::Delay(double seconds, const lua::Function& f)
{
    Timer* timers = Current();
    return timers ? timers->Add(seconds, 0, 1, f) : 0;
}

int64_t Timer::Repeat(double seconds, const lua::Function& f, int times)
{
    Timer* timers = Current();
    // A zero interval would mean "as often as possible"; once a frame is what that can be.
    const double interval = std::max(NonNegative(seconds), MIN_INTERVAL);
    return timers ? timers->Add(interval, interval, times, f) : 0;
}

bool Timer::Cancel(int64_t id)
{
    Timer* timers = Current();
    if (!timers)
        return false;
    for (Entry& e : timers->m_Entries)
        if (e.id == id && !e.cancelled)
        {
            e.cancelled = true;
            e.f.Release();
            return true;
        }
    return false;
}

int Timer::Count()
{
    Timer* timers = Current();
    if (!timers)
        return 0;
    return int(std::count_if(timers->m_Entries.begin(), timers->m_Entries.end(),
                             [](const Entry& e) { return !e.cancelled && e.f; }));
}

void Timer::Animate()
{
    const double now = engine::Time::time;
    const int64_t frame = engine::Time::frame;
    // By index and by id: a function may add timers (they wait for a later frame) or cancel any.
    const size_t count = m_Entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        Entry* e = &m_Entries[i];
        if (e->cancelled || e->madeInFrame >= frame || now + EPSILON < e->due)
            continue;
        const int64_t id = e->id;
        lua::Function f = e->f;
        if (e->interval <= 0 || (e->left > 0 && --e->left == 0))
            e->cancelled = true;
        else
        {
            e->due += e->interval;
            if (e->due <= now + EPSILON)
                e->due = now + e->interval;
        }
        // The call may grow the list; the entry is found again by index only if it is still ours.
        f.Call();
        e = &m_Entries[i];
        if (e->id == id && e->cancelled)
            e->f.Release();
    }
    // A function released with its interpreter (a restart) can never be called again.
    std::erase_if(m_Entries, [](const Entry& e) { return e.cancelled || !e.f; });
}

TESSARY_REFLECT(Timer)
{
    using namespace engine::reflect;
    using RepeatCounted = int64_t (*)(double, const lua::Function&, int);
    using RepeatForever = int64_t (*)(double, const lua::Function&);
    Register<Timer>("Timer")
        .Doc("Calls script functions after a delay or at an interval of game time.")
        .StaticMethod("Delay", &Timer::Delay, {"seconds", "f"})
        .StaticMethod("Repeat", static_cast<RepeatForever>(&Timer::Repeat), {"seconds", "f"})
        .StaticMethod("Repeat", static_cast<RepeatCounted>(&Timer::Repeat), {"seconds", "f", "times"})
        .StaticMethod("Cancel", &Timer::Cancel, {"id"})
        .StaticProperty("count", &Timer::Count)
        .ParamType("Delay", "f", "fun()")
        .ParamType("Repeat", "f", "fun()");
}

} // namespace Tessary
