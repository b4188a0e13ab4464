/*
 * Turns the device options into one process-wide platform identity and a set of folder paths, and
 * hands them to the reflection registry through small getters. Configure parses the platform name,
 * then stores the normalised folders and derives the streaming folder from the application data it
 * has just stored. Everything lives in static members, so a path read before Configure, or after
 * Reset, is empty, except the desktop root, which is "c:/".
 */
#include "engine/platform/Platform.h"

#include "engine/reflect/Registry.h"

#include <algorithm>

namespace engine
{

namespace
{
// "/" as separator and no trailing separator, so that the path rules can append "/name" safely.
std::string Folder(std::string path)
{
    // Turns "D:\game\" into "D:/game". A lone "/" keeps its separator because the loop stops at
    // one character, and an empty path stays empty.
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::optional<PlatformKind> Platform::ParsePlatform(std::string_view name)
{
    if (name == "android")
        return PlatformKind::Android;
    if (name == "ios")
        return PlatformKind::IOS;
    if (name == "desktop")
        return PlatformKind::Desktop;
    if (name == "editor")
        return PlatformKind::Editor;
    return std::nullopt;
}

const char* Platform::PlatformName()
{
    // The switch has no default; Desktop breaks out to the final return, which also gives the
    // function a value on every path.
    switch (s_Kind)
    {
    case PlatformKind::Android:
        return "android";
    case PlatformKind::IOS:
        return "ios";
    case PlatformKind::Editor:
        return "editor";
    case PlatformKind::Desktop:
        break;
    }
    return "desktop";
}

bool Platform::Configure(const PlatformOptions& options, std::string& error)
{
    // Parsed before anything is stored, so an unknown name leaves the previous configuration
    // untouched.
    auto kind = ParsePlatform(options.platform);
    if (!kind)
    {
        error = "unknown platform: " + options.platform + " (android, ios, desktop or editor)";
        return false;
    }
    s_Kind = *kind;
    s_ApplicationData = Folder(options.applicationData.value_or(options.appFolder));
    s_PersistentData = Folder(options.persistentData.value_or(options.dataFolder));
    if (options.streamingAssets)
        s_StreamingAssets = Folder(*options.streamingAssets);
    else if (s_Kind == PlatformKind::Android)
        s_StreamingAssets = "jar:file://" + s_ApplicationData + "!/assets";
    else if (s_Kind == PlatformKind::IOS)
        s_StreamingAssets = s_ApplicationData + "/Raw";
    else
        s_StreamingAssets = s_ApplicationData + "/StreamingAssets";
    s_DesktopRoot = Folder(options.desktopRoot.value_or(options.dataFolder));
    // With no folder given, the root becomes "c:/" again, the same value as the static default.
    if (s_DesktopRoot.empty())
        s_DesktopRoot = "c:";
    s_DesktopRoot += "/";
    return true;
}

void Platform::Reset()
{
    s_Kind = PlatformKind::Desktop;
    s_ApplicationData.clear();
    s_PersistentData.clear();
    s_StreamingAssets.clear();
    s_DesktopRoot = "c:/";
}

namespace
{
std::string PlatformNameText()
{
    return Platform::PlatformName();
}
std::string ApplicationDataText()
{
    return Platform::applicationDataPath();
}
std::string PersistentDataText()
{
    return Platform::persistentDataPath();
}
std::string StreamingAssetsText()
{
    return Platform::streamingAssetsPath();
}
} // namespace

TESSARY_REFLECT(Platform)
{
    using namespace engine::reflect;
    Register<Platform>("Platform")
        .StaticProperty("platform", &PlatformNameText)
        .StaticProperty("isMobile", &Platform::IsMobile)
        .StaticProperty("applicationDataPath", &ApplicationDataText)
        .StaticProperty("persistentDataPath", &PersistentDataText)
        .StaticProperty("streamingAssetsPath", &StreamingAssetsText);
}

} // namespace engine
