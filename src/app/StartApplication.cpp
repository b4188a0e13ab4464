#include "app/RunOptions.h"

#include "engine/content/BundleAssetResolver.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneLoader.h"
#include "framework/AppConst.h"

#include <filesystem>

namespace Tessary
{
namespace
{

constexpr const char* FIRST_SCENE = "first.scene.json";

// The application folder's first scene; inside the package file on android.
std::string FirstSceneUrl(const std::string& appFolder)
{
    std::string absolute = std::filesystem::absolute(appFolder).lexically_normal().generic_string();
    if (engine::Platform::platform() == engine::PlatformKind::Android)
        return "jar:file://" + absolute + "!/" + FIRST_SCENE;
    return "file://" + absolute + "/" + FIRST_SCENE;
}

} // namespace

bool StartApplication(engine::World& world, const RunOptions& options, std::string& error)
{
    engine::PlatformOptions platform;
    // Folders become URLs and paths of the settings record: they must not depend on where the
    // process was started from.
    platform.appFolder = std::filesystem::absolute(options.appFolder).lexically_normal().generic_string();
    platform.dataFolder =
        std::filesystem::absolute(options.dataFolder.empty() ? DefaultDataFolder() : options.dataFolder)
            .lexically_normal()
            .generic_string();
    platform.platform = options.platform;
    if (!engine::Platform::Configure(platform, error))
        return false;

    for (const std::string& setting : options.settings)
        if (!AppConst::ApplySetting(setting, error))
            return false;

    if (!options.inputFile.empty() &&
        !world.GetSystem<engine::InputSystem>().LoadFeed(options.inputFile, error))
    {
        error = "input feed " + options.inputFile + ": " + error;
        return false;
    }

    if (options.snapshotEvery > 0 || !options.snapshotFrames.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(options.snapshotFolder, ec);
        if (ec)
        {
            error = "cannot make the snapshot folder " + options.snapshotFolder + ": " + ec.message();
            return false;
        }
        world.GetSystem<engine::RenderSystem>().SetSnapshots(options.snapshotEvery, options.snapshotFrames,
                                                             options.snapshotFolder);
    }

    std::string url = FirstSceneUrl(options.appFolder);
    auto read = engine::UrlRead::ReadNow(url);
    if (read->Failed())
    {
        error = "the application has no first scene: " + read->error();
        return false;
    }
    try
    {
        engine::BundleAssetResolver resolver;
        auto roots = engine::SceneLoader::LoadScene(world, read->text(), FIRST_SCENE, &resolver);
        engine::Log::Info("Player: {} on {}, first scene with {} root objects", options.appFolder,
                          engine::Platform::PlatformName(), roots.size());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace Tessary
