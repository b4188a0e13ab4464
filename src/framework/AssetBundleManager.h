// The manager that loads the bundle manifest for the startup and keeps bundles loaded by reference
// count: `Initialize(manifestAssetBundleName)` answers an operation to wait on, `Unload` releases
// one reference. Bundles are looked for by the content lookup order (patch data folder first).
#pragma once

#include "engine/content/AssetBundleLoadAssetOperation.h"
#include "engine/scene/Handle.h"
#include "framework/Manager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class AssetBundle;
class BundleOpenOperation;
class AssetBundleManifest;
} // namespace engine

namespace Tessary
{

class AssetBundleManager : public Manager
{
public:
    // A loaded bundle and the references to it.
    struct LoadedAssetBundle
    {
        engine::Handle<engine::AssetBundle> m_AssetBundle;
        int m_ReferencedCount = 1;
    };

    // Starts loading the manifest bundle and its asset "AssetBundleManifest". The operation is done
    // when the manifest is there or could not be had (logged; the startup goes on without it).
    std::shared_ptr<engine::AssetBundleLoadAssetOperation>
    Initialize(const std::string& manifestAssetBundleName);
    // Starts loading a bundle and (with a manifest) everything it depends on; one reference each.
    void LoadAssetBundle(const std::string& assetBundleName);
    // An operation ending with the asset `assetName` of the bundle (loading the bundle if needed).
    std::shared_ptr<engine::AssetBundleLoadAssetOperation>
    LoadAssetAsync(const std::string& assetBundleName, const std::string& assetName,
                   const engine::reflect::ClassInfo* type);
    // Releases one reference to the bundle (and one to each of its dependencies); a bundle with no
    // reference left is unloaded with its objects.
    void Unload(const std::string& assetBundleName);

    // The bundle when it and all its dependencies are loaded; else null, with `error` set when one
    // of them failed.
    engine::AssetBundle* GetLoadedAssetBundle(const std::string& assetBundleName, std::string& error) const;
    engine::AssetBundleManifest* AssetBundleManifestObject() const;
    int ReferenceCount(const std::string& assetBundleName) const;
    bool IsLoading(const std::string& assetBundleName) const
    {
        return m_DownloadingBundles.count(assetBundleName) != 0;
    }

    void Update() override;
    void OnDestroy() override;

private:
    class LoadAssetOperation;
    void LoadAssetBundleInternal(const std::string& name);
    void FinishDownloads();

    engine::Handle<engine::AssetBundleManifest> m_AssetBundleManifest;
    std::string m_ManifestName;
    std::map<std::string, LoadedAssetBundle> m_LoadedAssetBundles;
    std::map<std::string, std::shared_ptr<engine::BundleOpenOperation>> m_DownloadingBundles;
    std::map<std::string, std::string> m_DownloadingErrors;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::vector<std::shared_ptr<engine::AssetBundleLoadOperation>> m_InProgressOperations;
};

} // namespace Tessary
