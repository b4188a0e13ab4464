/*
 * Works out which bundles each bundle needs and answers queries by bundle name. FromJson checks
 * the JSON and reduces it to a table of direct dependencies; FromDirect resolves that table
 * depth-first and fills m_Bundles, which the queries and ToJson then only read. ToJson writes the
 * full lists too, but FromJson ignores them and has them computed again.
 */
#include "engine/content/AssetBundleManifest.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace engine
{

std::unique_ptr<AssetBundleManifest>
AssetBundleManifest::FromDirect(const std::map<std::string, std::vector<std::string>>& direct)
{
    auto manifest = std::make_unique<AssetBundleManifest>();
    // Depth-first with each bundle's full list made once; `onPath` finds cycles.
    std::set<std::string> onPath;
    std::function<const std::vector<std::string>&(const std::string&)> all =
        [&](const std::string& name) -> const std::vector<std::string>&
    {
        // A bundle needed by several others is resolved once; later calls reuse its finished list.
        auto made = manifest->m_Bundles.find(name);
        if (made != manifest->m_Bundles.end())
            return made->second.all;
        auto it = direct.find(name);
        if (it == direct.end())
            throw Error("dependency on a bundle that does not exist: {}", name);
        // A name stays on the path until its list is complete, so meeting it again means it needs
        // itself. With a needing b and b needing a, all(a) calls all(b), which calls all(a), and
        // this insert fails.
        if (!onPath.insert(name).second)
            throw Error("dependency cycle through bundle {}", name);
        Entry entry;
        entry.direct = it->second;
        std::set<std::string> seen;
        for (const std::string& dep : it->second)
        {
            // What dep needs goes in before dep itself, and `seen` drops repeats. With a needing b
            // and c, which both need d, the full list of a becomes d, b, c.
            for (const std::string& sub : all(dep))
                if (seen.insert(sub).second)
                    entry.all.push_back(sub);
            if (seen.insert(dep).second)
                entry.all.push_back(dep);
        }
        onPath.erase(name);
        return manifest->m_Bundles.emplace(name, std::move(entry)).first->second.all;
    };
    for (const auto& [name, deps] : direct)
        all(name);
    return manifest;
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text,
                                                                   const std::string& source)
{
    // With exceptions off, bad text comes back as a discarded value, so the next test handles it
    // together with a wrong shape.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("bundles") || !json["bundles"].is_object())
        throw Error("{}: the manifest is not a JSON object with \"bundles\"", source);
    std::map<std::string, std::vector<std::string>> direct;
    for (const auto& [name, value] : json["bundles"].items())
    {
        if (!value.is_object() || !value.contains("dependencies") || !value["dependencies"].is_array())
            throw Error("{}: bundle {} has no \"dependencies\" list", source, name);
        // Creates the entry even when the list is empty; otherwise FromDirect would reject a
        // bundle without dependencies as unknown.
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
        // FromDirect knows only bundle names, so the source is put in front of its message here.
        throw Error("{}: {}", source, e.what());
    }
}

std::string AssetBundleManifest::ToJson() const
{
    // Keys keep their insertion order and m_Bundles is walked in name order, so equal manifests
    // give equal text.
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

// An unknown bundle gives an empty list, the same answer as a bundle that needs nothing.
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
        .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies, {"bundle"})
        .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies, {"bundle"});
}

} // namespace engine
