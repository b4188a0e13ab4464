// Feeds arbitrary bytes, read as JSON, to the animation clip and controller readers (the controller
// finds the clip just read by its name); only engine::Error may come out.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    std::unique_ptr<engine::AnimationClip> clip;
    try
    {
        clip = engine::AnimationClip::FromJson(json);
    }
    catch (const engine::Error&)
    {
    }
    try
    {
        auto controller =
            engine::AnimationController::FromJson(json, [&](std::string_view) { return clip.get(); });
        (void)controller->clips();
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
