// The device screen: its size in pixels and how long it may stay lit without input.
#pragma once

namespace engine
{

class Screen
{
public:
    // Values of sleepTimeout with a meaning of their own.
    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;

    // The size set for this run, else the current world's settings, else 1280 x 720.
    static int width();
    static int height();
    // Clamped to 1..MaxSide() a side, with a warning when it had to be.
    static void SetResolution(int width, int height);
    // The longest side a screen may have: the texture limit, or less where the graphics device
    // says so once it runs (SetDeviceLimit).
    static int MaxSide();
    static void SetDeviceLimit(int pixels);
    // Back to the world's settings.
    static void ResetResolution();

    static int sleepTimeout();
    static void SetSleepTimeout(int value);

private:
    static inline int s_Width = 0;
    static inline int s_Height = 0;
    static inline int s_SleepTimeout = SYSTEM_SETTING;
    static inline int s_DeviceLimit = 0;
};

} // namespace engine
