#include "app/RunOptions.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneLoader.h"

#include <filesystem>

namespace Tessary
{

bool StartApplication(engine::World& world, const RunOptions& options, std::string& error)
{
    (void)world;
    namespace fs = std::filesystem;
    fs::path scene = fs::path(options.appFolder) / "first.scene.json";
    std::error_code ec;
    if (!fs::is_regular_file(scene, ec))
    {
        error = "the application has no first scene: " + scene.string();
        return false;
    }
    try
    {
        auto roots = engine::LoadSceneFile(scene);
        engine::Log::Info("Player: loaded the first scene {} ({} root objects)", scene.string(), roots.size());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace Tessary
