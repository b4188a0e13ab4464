// The platform facts the file helpers need: the kind and name of the running platform, the application
// data and streaming folders, the device identifier and the blocking URL read.
// The player fills it at start; until then it describes a desktop run in the current folder.
#pragma once

#include "files/Bytes.h"

#include <functional>
#include <optional>
#include <string>

namespace Tessary
{

enum class PlatformKind
{
    Android,
    IOS,
    Desktop,
    Editor,
};

class FilePlatform
{
public:
    using UrlReader = std::function<std::optional<Bytes>(const std::string& url)>;

    PlatformKind kind = PlatformKind::Desktop;
    // The engine's name of the running platform, the prefix of `UUID.uid`.
    std::string platformName = "Desktop";
    // Read-only folder of the installed application; on Android the package file itself.
    std::string applicationDataPath;
    // Folder of the streaming content; empty means application data folder + "/StreamingAssets".
    std::string streamingAssetsPath;
    // URL of the streaming content ending in "/"; empty means the rule of AppContentPath() below.
    std::string appContentPath;
    // The engine's device identifier; empty means the one derived from the machine id.
    std::string deviceUniqueIdentifier;
    // The engine's blocking URL read: bytes, nothing for a missing file, engine::Error on failure.
    // Empty means ReadLocalUrl.
    UrlReader readUrl;

    static FilePlatform& Current();

    std::string StreamingAssetsPath() const;
    // "jar:file://" + package + "!/assets/" on Android, else "file://" + streaming folder + "/".
    std::string AppContentPath() const;
    std::string DeviceUniqueIdentifier() const;
    std::optional<Bytes> ReadUrl(const std::string& url) const;

    // Reads "file://" URLs, bare paths and "jar:file://archive!/entry" URLs; a missing file or entry
    // gives nothing; other schemes and read failures raise engine::Error.
    static std::optional<Bytes> ReadLocalUrl(const std::string& url);
    // A stable identifier of this machine for this application: a digest of the machine id, so the
    // machine id itself is never handed out.
    static std::string MachineDeviceIdentifier();
};

} // namespace Tessary
