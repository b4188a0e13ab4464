// The few settings and device facts the script host reads, each through a provider that reads the
// settings record and the platform; a test or an embedding host may swap one.
#pragma once

#include "engine/platform/Platform.h"
#include "framework/AppConst.h"

#include <functional>
#include <string>
#include <vector>

namespace Tessary
{

enum class NetworkReachability
{
    NotReachable,
    ViaCarrierDataNetwork,
    ViaLocalAreaNetwork,
};

struct HostSettings
{
    // The patch data folder, ending with "/" (scripts are searched under it + "lua").
    static std::function<std::string()> PatchDataPath;
    static std::function<bool()> LuaBundleMode;
    static std::function<std::string()> LuaBundleName;
    static std::function<std::string()> SocketAddress;
    static std::function<int()> SocketPort;
    static std::function<std::string()> PublishAssetsPath;
    static std::function<std::string()> FrameworkRoot;
    static std::function<bool()> IsEditor;
    // `require` also searches the machine's own Lua paths (package.path, package.cpath) after the
    // game's scripts. Honoured on desktop and editor only; a device has nothing but its bundle.
    static std::function<bool()> LuaSystemPaths;
    // The global `arg` of every interpreter: [0] the application, then the run's extra arguments.
    static std::function<std::vector<std::string>()> ScriptArguments;
    // The platform layer reports no reachability yet: a desktop host counts as on a local network.
    static std::function<NetworkReachability()> Reachability;
    // Puts every provider back to the settings record and the platform.
    static void Reset();
};

} // namespace Tessary
