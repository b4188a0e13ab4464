/*
 * Answers the screen size from the first source that has one: the size set for this run, the
 * current world's settings, or a fixed default. The state is static, and a stored 0 means not set.
 */
#include "engine/render/Screen.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace engine
{

int Screen::width()
{
    if (s_Width > 0)
        return s_Width;
    if (World* world = World::Current())
        return std::max(1, world->Settings().screenWidth);
    return 1280;
}

int Screen::height()
{
    if (s_Height > 0)
        return s_Height;
    if (World* world = World::Current())
        return std::max(1, world->Settings().screenHeight);
    return 720;
}

void Screen::SetResolution(int w, int h)
{
    // Raised to at least 1 because 0 would read as not set: SetResolution(0, 600) gives 1 x 600.
    s_Width = std::max(1, w);
    s_Height = std::max(1, h);
}

void Screen::ResetResolution()
{
    s_Width = 0;
    s_Height = 0;
}

int Screen::sleepTimeout()
{
    return s_SleepTimeout;
}
void Screen::SetSleepTimeout(int value)
{
    s_SleepTimeout = value;
}

TESSARY_REFLECT(Screen)
{
    using namespace engine::reflect;
    // Width and height are registered without setters, so reflection changes them through
    // SetResolution.
    Register<Screen>("Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .StaticMethod("SetResolution", &Screen::SetResolution)
        .Constant("NEVER_SLEEP", Screen::NEVER_SLEEP)
        .Constant("SYSTEM_SETTING", Screen::SYSTEM_SETTING);
}

} // namespace engine
