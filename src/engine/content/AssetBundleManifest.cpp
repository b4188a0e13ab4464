#include "engine/content/AssetBundleManifest.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace engine
{

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromDirect(
    const std::map<std::string, std::vector<std::string>>& direct)
{
    auto manifest = std::make_unique<AssetBundleManifest>();
    // Depth-first, dependencies first; `onPath` finds cycles.
    std::set<std::string> onPath;
    std::function<void(const std::string&, std::vector<std::string>&, std::set<std::string>&)> visit =
        [&](const std::string& name, std::vector<std::string>& out, std::set<std::string>& seen) {
            auto it = direct.find(name);
            if (it == direct.end())
                throw Error("dependency on a bundle that does not exist: {}", name);
            if (!onPath.insert(name).second)
                throw Error("dependency cycle through bundle {}", name);
            for (const std::string& dep : it->second)
            {
                visit(dep, out, seen);
                if (seen.insert(dep).second)
                    out.push_back(dep);
            }
            onPath.erase(name);
        };
    for (const auto& [name, deps] : direct)
    {
        Entry entry;
        entry.direct = deps;
        std::set<std::string> seen;
        visit(name, entry.all, seen);
        manifest->m_Bundles[name] = std::move(entry);
    }
    return manifest;
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, const std::string& source)
{
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("bundles") || !json["bundles"].is_object())
        throw Error("{}: the manifest is not a JSON object with \"bundles\"", source);
    std::map<std::string, std::vector<std::string>> direct;
    for (const auto& [name, value] : json["bundles"].items())
    {
        if (!value.is_object() || !value.contains("dependencies") || !value["dependencies"].is_array())
            throw Error("{}: bundle {} has no \"dependencies\" list", source, name);
        std::vector<std::string>& deps = direct[name];
        for (const auto& d : value["dependencies"])
        {
            if (!d.is_string())
                throw Error("{}: a dependency of bundle {} is not a name", source, name);
            deps.push_back(d.get<std::string>());
        }
    }
    try
    {
        return FromDirect(direct);
    }
    catch (const Error& e)
    {
        throw Error("{}: {}", source, e.what());
    }
}

std::string AssetBundleManifest::ToJson() const
{
    nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
    for (const auto& [name, entry] : m_Bundles)
        bundles[name] = {{"dependencies", entry.direct}, {"allDependencies", entry.all}};
    nlohmann::ordered_json json;
    json["bundles"] = std::move(bundles);
    return json.dump(2) + "\n";
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_Bundles)
        names.push_back(name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const
{
    auto it = m_Bundles.find(bundle);
    return it == m_Bundles.end() ? std::vector<std::string>{} : it->second.direct;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const
{
    auto it = m_Bundles.find(bundle);
    return it == m_Bundles.end() ? std::vector<std::string>{} : it->second.all;
}

TESSARY_REFLECT(AssetBundleManifest)
{
    using namespace engine::reflect;
    Register<AssetBundleManifest>("AssetBundleManifest")
        .Base<Object>()
        .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies)
        .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);
}

} // namespace engine
