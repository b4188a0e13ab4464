// Feeds arbitrary bytes, read as JSON, to the material reader with a texture look-up that finds one
// texture; only engine::Error may come out, and a material it accepts writes itself back.
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static engine::Texture* texture = []
    {
        engine::Log::SetConsoleEnabled(false);
        return new engine::Texture(2, 2, "white");
    }();
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    try
    {
        auto material = engine::Material::FromJson(json, [](std::string_view name)
                                                   { return name == "white" ? texture : nullptr; });
        (void)material->ToJson().dump();
    }
    catch (const engine::Error&)
    {
    }
    return 0;
}
