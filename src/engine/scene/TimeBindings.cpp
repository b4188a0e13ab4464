// The script face of the frame clock: the frame's steps, the running totals, the frame count and the
// time scale, the only one of them a script may change.
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"

namespace engine
{

namespace
{
// Getters rather than fields: a script that assigns to Time.delta must get an error, not a clock
// that silently disagrees with the frame loop.
float Delta()
{
    return Time::delta;
}
float UnscaledDelta()
{
    return Time::unscaledDelta;
}
float FixedDelta()
{
    return Time::fixedDelta;
}
double Now()
{
    return Time::time;
}
double UnscaledNow()
{
    return Time::unscaledTime;
}
double Realtime()
{
    return Time::realtimeSinceStartup;
}
int64_t Frame()
{
    return Time::frame;
}
float Scale()
{
    return Time::scale;
}
void SetScale(float value)
{
    Time::SetScale(value);
}
} // namespace

TESSARY_REFLECT(Time)
{
    using namespace engine::reflect;
    Register<Time>("Time")
        .Doc("The frame clock. In a headless run every frame is exactly 1/fps unscaled seconds.")
        .StaticProperty("delta", &Delta)
        .StaticProperty("unscaledDelta", &UnscaledDelta)
        .StaticProperty("fixedDelta", &FixedDelta)
        .StaticProperty("time", &Now)
        .StaticProperty("unscaledTime", &UnscaledNow)
        .StaticProperty("realtimeSinceStartup", &Realtime)
        .StaticProperty("frame", &Frame)
        .StaticProperty("scale", &Scale, &SetScale);
}

} // namespace engine
