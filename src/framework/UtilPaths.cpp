/*
 * Picks folder paths and file URLs by platform from the AppConst settings, keeping no state
 * between calls.
 */
#include "framework/UtilPaths.h"

#include "engine/platform/Platform.h"
#include "framework/AppConst.h"

#include <algorithm>
#include <filesystem>

namespace Tessary
{

std::string UtilPaths::DataPath()
{
    return AppConst::DataPath();
}

std::string UtilPaths::AppContentPath(bool async)
{
    if (engine::Platform::IsMobile())
        return AppConst::AppContentPath();
    const std::string& streaming = AppConst::Get().StreamingAssetsPath;
    return async ? "file://" + streaming : streaming;
}

std::string UtilPaths::GetRelativePath()
{
    if (engine::Platform::IsEditor())
    {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        std::replace(cwd.begin(), cwd.end(), '\\', '/');
        return "file://" + cwd + "/Assets/PublishAssets/";
    }
    if (engine::Platform::IsMobile())
        return "file:///" + DataPath();
    return "file://" + AppConst::Get().PublishAssetsPath;
}

} // namespace Tessary
