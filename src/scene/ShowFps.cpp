/*
 * Measures the frame rate over short stretches of real time and draws it with the device facts.
 * Update counts frames and refreshes the rate when an interval has passed, while OnImmediateGui
 * only formats the stored values. Start must run before the first Update, since it sets the moment
 * from which the first interval is measured.
 */
#include "scene/ShowFps.h"

#include "engine/core/Time.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/scene/World.h"
#include "engine/ui/ImmediateGui.h"

#include <fmt/format.h>

namespace game
{

void ShowFps::Awake()
{
    // The read-out is drawn by the world's GUI pass, which a world runs only once something asks.
    if (engine::World* world = GetWorld())
        engine::ImmediateGui::Use(*world);
}

void ShowFps::Start()
{
    f_LastInterval = static_cast<float>(engine::Time::realtimeSinceStartup);
    i_Frames = 0;
    mem = engine::DeviceInfo::SystemMemorySize();
    proCount = engine::DeviceInfo::ProcessorCount();
    cpuType = engine::DeviceInfo::ProcessorType();
}

void ShowFps::Update()
{
    ++i_Frames;
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup);
    if (now > f_LastInterval + f_UpdateInterval)
    {
        // Divides by the time really elapsed, not by f_UpdateInterval, so a late frame doesn't
        // distort the rate: 31 frames in 0.51 s give 60.78.
        f_Fps = static_cast<float>(i_Frames) / (now - f_LastInterval);
        i_Frames = 0;
        f_LastInterval = now;
    }
}

std::string ShowFps::FpsText() const
{
    // Until the first interval ends the measured text reads "FPS:0.00"; a non-empty str replaces
    // the number but keeps the prefix.
    return "FPS:" + (str.empty() ? fmt::format("{:.2f}", f_Fps) : str);
}

std::string ShowFps::MemText() const
{
    return fmt::format("mem:{} pro:{}", mem, proCount);
}

std::string ShowFps::CpuText() const
{
    return "cpu:" + cpuType;
}

void ShowFps::OnImmediateGui()
{
    engine::ImmediateGui::color = engine::Color::Red();
    engine::GuiStyle style;
    style.fontSize = 20;
    style.textColor = engine::Color::Red();
    engine::ImmediateGui::Label(engine::Rect(0, 0, 400, 100), FpsText(), style);
    engine::ImmediateGui::Label(engine::Rect(0, 50, 400, 100), MemText(), style);
    engine::ImmediateGui::Label(engine::Rect(0, 100, 400, 100), CpuText(), style);
}

TESSARY_REFLECT(ShowFps)
{
    using namespace engine::reflect;
    Register<ShowFps>("ShowFps")
        .Base<engine::Component>()
        .Doc("Frame-rate and device read-out.")
        .Field("f_UpdateInterval", &ShowFps::f_UpdateInterval)
        .StaticField("str", &ShowFps::str);
}

} // namespace game
