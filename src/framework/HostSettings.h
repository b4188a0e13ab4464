// The few settings and device facts the script host reads, each through a provider that reads the
// settings record and the platform; a test or an embedding host may swap one.
#pragma once

#include "engine/platform/Platform.h"
#include "framework/AppConst.h"

#include <functional>
#include <string>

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
    // The platform layer reports no reachability yet: a desktop host counts as on a local network.
    static std::function<NetworkReachability()> Reachability;
    // Puts every provider back to the settings record and the platform.
    static void Reset();
};

} // namespace Tessary
