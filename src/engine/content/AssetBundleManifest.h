// The list of every bundle of an application with its direct and all dependencies, kept as the asset
// "AssetBundleManifest" of the manifest bundle. "All" lists the dependencies of dependencies too,
// ordered so that each bundle comes after everything it needs.
#pragma once

#include "engine/scene/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AssetBundleManifest : public Object
{
public:
    AssetBundleManifest() : Object("AssetBundleManifest") {}

    // Reads the manifest JSON; throws engine::Error naming `source` when it is malformed, names a
    // bundle that is not listed, or has a dependency cycle.
    static std::unique_ptr<AssetBundleManifest> FromJson(std::string_view text, const std::string& source);
    // Builds one from direct dependencies, computing the full lists; throws on a cycle or unknown name.
    static std::unique_ptr<AssetBundleManifest>
    FromDirect(const std::map<std::string, std::vector<std::string>>& direct);
    std::string ToJson() const;

    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    struct Entry
    {
        std::vector<std::string> direct;
        std::vector<std::string> all;
    };
    std::map<std::string, Entry, std::less<>> m_Bundles;
};

} // namespace engine
