/*
 * Turns checked run options into a world with its first scene loaded. The platform comes first:
 * ChoosePlatform weighs the request against what the application was packed for, and the result
 * configures the engine's process-wide Platform, which the first scene's URL and the jar copying
 * then read. Settings, input feed and snapshots follow, and the scene loads last.
 * ApplyGameSettings stands apart: it fills open fields of the options from the game's own file and
 * needs no configured platform. Failures come back as false with a reason in the error string.
 */
#include "app/RunOptions.h"
#include "packer/Packer.h"

#include "engine/content/BundleAssetResolver.h"
#include "engine/content/ConfinedFolder.h"
#include "engine/content/ContentStream.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/JavaInterface.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneLoader.h"
#include "framework/AppConst.h"
#include "startup/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace Tessary
{
namespace
{

constexpr const char* FIRST_SCENE = "first.scene.json";

// The application folder's first scene; inside the package file on android.
std::string FirstSceneUrl(const std::string& appFolder)
{
    std::string absolute = std::filesystem::absolute(appFolder).lexically_normal().generic_string();
    // Reads the configured platform, so Platform::Configure must have run. On android
    // /games/demo.apk becomes that path followed by !/first.scene.json, an entry inside the
    // package; elsewhere the scene is a plain file in the folder.
    if (engine::Platform::platform() == engine::PlatformKind::Android)
        return "jar:file://" + absolute + "!/" + FIRST_SCENE;
    return "file://" + absolute + "/" + FIRST_SCENE;
}

// The package's jars ("java/*.jar"), copied out where the Java VM can read them: a folder of the
// persistent data folder, written without following links. Asked for only when the VM starts.
std::vector<std::string> PackageJars()
{
    const std::string package = engine::Platform::applicationDataPath();
    const std::string folder = engine::Platform::persistentDataPath() + "/.java";
    std::vector<std::string> jars;
    for (const std::string& entry : engine::ContentStream::PackageEntries(package, "java/"))
    {
        // Drops the five characters of "java/", so java/game.jar becomes game.jar.
        const std::string name = entry.substr(5);
        // The length test comes first because size() - 4 would wrap around on a shorter name; it
        // also turns away a bare ".jar". A remaining slash means a nested entry, which is skipped.
        if (name.size() < 5 || name.find('/') != std::string::npos || name.substr(name.size() - 4) != ".jar")
            continue;
        // Each jar has its own try, so one that fails is logged and left out while the others are
        // still copied. A throw partway skips both Commit and the push_back, so the list names
        // only jars that were copied to the end.
        try
        {
            auto stream = engine::ContentStream::Open("jar:file://" + package + "!/" + entry);
            engine::ConfinedFolder::File file = engine::ConfinedFolder(folder).Create(name);
            char buffer[1 << 16];
            for (size_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;)
                file.Write(buffer, n);
            file.Commit();
            jars.push_back(folder + "/" + name);
        }
        catch (const std::exception& e)
        {
            engine::Log::Error("the package's {} is not usable: {}", entry, e.what());
        }
    }
    return jars;
}

// What the application says it was packed for; nothing for a folder without a record.
std::optional<std::string> PackedPlatform(const std::string& appFolder)
{
    std::error_code ec;
    // A regular file is taken for an android package without looking inside it.
    if (std::filesystem::is_regular_file(appFolder, ec))
        return "android";
    std::ifstream in(std::filesystem::path(appFolder) / PLATFORM_RECORD);
    std::string name;
    if (!in || !std::getline(in, name))
        return std::nullopt;
    // Trailing white space goes, so a record line ending in a carriage return still matches. The
    // cast is needed because isspace is undefined for negative char values.
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    // An unknown name counts the same as no record at all, so it can't conflict with the platform
    // asked for.
    if (!engine::Platform::ParsePlatform(name))
        return std::nullopt;
    return name;
}

} // namespace

bool ChoosePlatform(const RunOptions& options, std::string& platform, std::string& error)
{
    const std::optional<std::string> packed = PackedPlatform(options.appFolder);
    if (options.platform.empty())
    {
        platform = packed.value_or("desktop");
        return true;
    }
    // Without a record there is nothing to disagree with, and the requested platform stands unless
    // the folder test below refuses it.
    if (packed && *packed != options.platform)
    {
        error = options.appFolder + " was packed for " + *packed + ", not " + options.platform +
                " (leave --platform out, or pack again with --platform " + options.platform + ")";
        return false;
    }
    std::error_code ec;
    // Reached by a folder with no usable record, or one whose record itself says android; the
    // android paths here address entries inside a package file, which a folder can't provide.
    if (options.platform == "android" && std::filesystem::is_directory(options.appFolder, ec))
    {
        error = options.appFolder +
                " is a folder, but an android application is a package file (tessary pack " +
                "SRC OUT.apk --platform android)";
        return false;
    }
    platform = options.platform;
    return true;
}

bool ApplyGameSettings(RunOptions& options, std::string& error)
{
    std::error_code ec;
    const std::string absolute =
        std::filesystem::absolute(options.appFolder).lexically_normal().generic_string();
    std::string url;
    // Folder or package is decided by what is on disk, not by the configured platform. In both
    // cases a missing settings file is no error and leaves the options as they were.
    if (std::filesystem::is_directory(options.appFolder, ec))
    {
        if (!std::filesystem::is_regular_file(std::filesystem::path(absolute) / GameSettings::FILE_NAME, ec))
            return true;
        url = "file://" + absolute + "/" + GameSettings::FILE_NAME;
    }
    else
    {
        const auto entries = engine::ContentStream::PackageEntries(absolute, GameSettings::FILE_NAME);
        // PackageEntries is given a prefix elsewhere in this file, so the exact name is looked for
        // among the entries it returns.
        if (std::find(entries.begin(), entries.end(), GameSettings::FILE_NAME) == entries.end())
            return true;
        url = "jar:file://" + absolute + "!/" + GameSettings::FILE_NAME;
    }
    auto read = engine::UrlRead::ReadNow(url);
    GameSettings game;
    std::string why;
    // The first problem found wins, and the text is parsed only once it has been read and is
    // within the size limit. An empty reason means success; the options are not touched before
    // that is known.
    if (read->Failed())
        why = "cannot be read: " + read->error();
    else if (read->text().size() > GameSettings::MAX_BYTES)
        why = "is larger than 64 KB";
    else
        GameSettings::Parse(read->text(), game, why);
    if (!why.empty())
    {
        error = std::string(GameSettings::FILE_NAME) + " " + why;
        return false;
    }
    if (!options.screenGiven)
    {
        // The command line pins both sides together, but the game may give just one: a width of
        // 1920 alone, over the defaults, yields 1920 by 720.
        options.screenWidth = game.width.value_or(options.screenWidth);
        options.screenHeight = game.height.value_or(options.screenHeight);
    }
    if (!options.fpsGiven && game.fps)
        options.fps = *game.fps;
    if (!options.title)
        options.title = game.title;
    if (!options.fullscreen)
        options.fullscreen = game.fullscreen;
    if (!options.vsync)
        options.vsync = game.vsync;
    return true;
}

// The order of steps matters, and a false return undoes nothing: whatever earlier steps set on the
// platform, the settings or the world stays set.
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
    // ChoosePlatform fills platform.platform, which Configure then takes, so the two can't be
    // swapped. When the first fails the second is not run, and its reason stays in error.
    if (!ChoosePlatform(options, platform.platform, error) || !engine::Platform::Configure(platform, error))
        return false;
    if (engine::Platform::platform() == engine::PlatformKind::Android)
        engine::JavaInterface::SetClassPathProvider([] { return PackageJars(); });

    // Applied in the order given, stopping at the first one refused, and before the scene loads.
    for (const std::string& setting : options.settings)
        if (!AppConst::ApplySetting(setting, error))
            return false;
    engine::StartupTimes::EndPhase("settings");

    if (!options.inputFile.empty() &&
        !world.GetSystem<engine::InputSystem>().LoadFeed(options.inputFile, error))
    {
        error = "input feed " + options.inputFile + ": " + error;
        return false;
    }

    // Either an interval or a list of frames turns snapshots on; with neither, no folder is made.
    // A folder that already exists is not an error.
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
        world.GetSystem<engine::RenderSystem>().SetSnapshotsReadOnly(options.snapshotsReadOnly);
    }

    std::string url = FirstSceneUrl(options.appFolder);
    auto read = engine::UrlRead::ReadNow(url);
    if (read->Failed())
    {
        error = "the application has no first scene: " + read->error();
        return false;
    }
    // Scene loading reports trouble by throwing; the exception is turned into the reason string
    // here, so callers have a single way to learn of a failure.
    try
    {
        engine::BundleAssetResolver resolver;
        auto roots = engine::SceneLoader::LoadScene(world, read->text(), FIRST_SCENE, &resolver);
        engine::StartupTimes::EndPhase("first scene");
        engine::Log::Info("Player: {} on {}, first scene with {} root objects",
                          options.sourceFolder.empty() ? options.appFolder : options.sourceFolder,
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
