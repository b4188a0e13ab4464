// The emulated device: its platform identity and its three folders (application data, persistent
// data, streaming content). The player sets them once from its command line; every path rule of
// the settings record reads them here, so each rule can be exercised on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

enum class PlatformKind
{
    Android,
    IOS,
    Desktop,
    Editor,
};

// What the player's command line says about the device. Empty or unset entries take defaults:
//   applicationData  android: the package file `appFolder`; ios, desktop, editor: `appFolder`
//   persistentData   `dataFolder`
//   streamingAssets  android: "jar:file://" + package + "!/assets"; ios: applicationData + "/Raw";
//                    desktop, editor: applicationData + "/StreamingAssets"
//   desktopRoot      the folder that stands for the desktop's fixed root "c:/": `dataFolder`
struct PlatformOptions
{
    std::string appFolder;
    std::string dataFolder;
    std::string platform = "android"; // android, ios, desktop, editor
    std::optional<std::string> applicationData;
    std::optional<std::string> persistentData;
    std::optional<std::string> streamingAssets;
    std::optional<std::string> desktopRoot;
};

class Platform
{
public:
    // Applies the options; false with a reason for an unknown platform name.
    static bool Configure(const PlatformOptions& options, std::string& error);
    // Back to an unconfigured desktop with empty folders (tests).
    static void Reset();

    static PlatformKind platform() { return s_Kind; }
    static const char* PlatformName();
    static std::optional<PlatformKind> ParsePlatform(std::string_view name);
    static bool IsMobile() { return s_Kind == PlatformKind::Android || s_Kind == PlatformKind::IOS; }
    static bool IsEditor() { return s_Kind == PlatformKind::Editor; }

    // Folders without a trailing separator, "/" as separator.
    static const std::string& applicationDataPath() { return s_ApplicationData; }
    static const std::string& persistentDataPath() { return s_PersistentData; }
    // A plain folder, or on android the "jar:file://PACKAGE!/assets" URL of the package's entries.
    static const std::string& streamingAssetsPath() { return s_StreamingAssets; }
    // The folder that the desktop's "c:/" stands for, ending in "/".
    static const std::string& desktopRoot() { return s_DesktopRoot; }

private:
    static inline PlatformKind s_Kind = PlatformKind::Desktop;
    static inline std::string s_ApplicationData;
    static inline std::string s_PersistentData;
    static inline std::string s_StreamingAssets;
    static inline std::string s_DesktopRoot = "c:/";
};

} // namespace engine
