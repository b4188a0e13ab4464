#include "framework/HostSettings.h"

namespace Tessary
{

std::function<std::string()> HostSettings::PatchDataPath;
std::function<bool()> HostSettings::LuaBundleMode;
std::function<std::string()> HostSettings::LuaBundleName;
std::function<std::string()> HostSettings::SocketAddress;
std::function<int()> HostSettings::SocketPort;
std::function<std::string()> HostSettings::PublishAssetsPath;
std::function<std::string()> HostSettings::FrameworkRoot;
std::function<bool()> HostSettings::IsEditor;
std::function<bool()> HostSettings::LuaSystemPaths;
std::function<std::vector<std::string>()> HostSettings::ScriptArguments;
std::function<NetworkReachability()> HostSettings::Reachability;

void HostSettings::Reset()
{
    PatchDataPath = [] { return AppConst::PatchDataPath(); };
    LuaBundleMode = [] { return AppConst::Get().LuaBundleMode; };
    LuaBundleName = [] { return std::string(AppConst::LuaBundleName); };
    SocketAddress = [] { return AppConst::Get().SocketAddress; };
    SocketPort = [] { return AppConst::Get().SocketPort; };
    PublishAssetsPath = [] { return AppConst::Get().PublishAssetsPath; };
    FrameworkRoot = [] { return AppConst::Get().FrameworkRoot; };
    IsEditor = [] { return engine::Platform::IsEditor(); };
    LuaSystemPaths = [] { return false; };
    ScriptArguments = [] { return std::vector<std::string>(); };
    // The platform layer reports no reachability yet: a desktop host counts as on a local network.
    Reachability = [] { return NetworkReachability::ViaLocalAreaNetwork; };
}

namespace
{
// After the definitions above in this file, so they are constructed before this runs.
[[maybe_unused]] const bool DEFAULTS_SET = (HostSettings::Reset(), true);
} // namespace

} // namespace Tessary
