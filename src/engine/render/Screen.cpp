/*
 * Answers the screen size from the first source that has one: a size stored by SetResolution, then
 * the current world's settings, then 1280 x 720. Sizes from the first two are limited to MaxSide
 * at each read, so a device limit that arrives later takes effect without another SetResolution
 * call. Zero in the stored fields means nothing is set.
 */
#include "engine/render/Screen.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine
{

int Screen::width()
{
    if (s_Width > 0)
        return std::min(s_Width, MaxSide());
    if (World* world = World::Current())
        return std::clamp(world->Settings().screenWidth, 1, MaxSide());
    return 1280;
}

int Screen::height()
{
    if (s_Height > 0)
        return std::min(s_Height, MaxSide());
    if (World* world = World::Current())
        return std::clamp(world->Settings().screenHeight, 1, MaxSide());
    return 720;
}

int Screen::MaxSide()
{
    // A device limit can only lower the bound: one above Texture::MAX_SIZE changes nothing, and 0
    // stands for no limit.
    return s_DeviceLimit > 0 ? std::min(s_DeviceLimit, Texture::MAX_SIZE) : Texture::MAX_SIZE;
}

void Screen::SetDeviceLimit(int pixels)
{
    // A negative limit becomes 0, which lifts it.
    s_DeviceLimit = std::max(0, pixels);
}

void Screen::SetResolution(int w, int h)
{
    // A size the driver cannot hold would reach it anyway through the frame buffer.
    const int most = MaxSide();
    // The lower bound of 1 keeps a stored side apart from 0, the unset mark: a requested width of
    // 0 is stored as 1.
    const int cw = std::clamp(w, 1, most), ch = std::clamp(h, 1, most);
    if (cw != w || ch != h)
        Log::Warning("Screen.SetResolution: {} x {} is clamped to {} x {} (1 to {} pixels a side)", w, h, cw,
                     ch, most);
    s_Width = cw;
    s_Height = ch;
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
    Register<Screen>("Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .StaticMethod("SetResolution", &Screen::SetResolution)
        .Constant("NEVER_SLEEP", Screen::NEVER_SLEEP)
        .Constant("SYSTEM_SETTING", Screen::SYSTEM_SETTING);
}

} // namespace engine
