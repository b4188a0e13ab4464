// The few settings and device facts the framework reads, each through a provider. The settings
// record and the platform layer sit above or beside the framework, so they install their providers
// here at start-up; the defaults are the shipped values for a desktop run from the working folder.
#pragma once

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
    static inline std::function<std::string()> PatchDataPath = [] { return std::string("./"); };
    static inline std::function<bool()> LuaBundleMode = [] { return true; };
    static inline std::function<std::string()> LuaBundleName = [] { return std::string("lua.quenta3d"); };
    static inline std::function<std::string()> SocketAddress = [] { return std::string(); };
    static inline std::function<int()> SocketPort = [] { return 0; };
    static inline std::function<std::string()> PublishAssetsPath = [] { return std::string("./PublishAssets"); };
    static inline std::function<std::string()> FrameworkRoot = [] { return std::string("./Tessary"); };
    static inline std::function<bool()> IsEditor = [] { return false; };
    static inline std::function<NetworkReachability()> Reachability = [] { return NetworkReachability::ViaLocalAreaNetwork; };
};

} // namespace Tessary
