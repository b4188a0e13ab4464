// The manager through which scripts load assets from bundles: one read per bundle however many
// requests arrive, dependencies first (from the manifest), results to a host callback or a Lua
// function, and release by reference count. Bundles are looked for in the patch data folder first,
// then in the packaged content.
#pragma once

#include "assets/AssetBundleInfo.h"
#include "engine/scene/Task.h"
#include "framework/Manager.h"
#include "lua/Function.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine
{
class AssetBundleManifest;
class ScriptComponent;
} // namespace engine

namespace Tessary
{

class ResourceManager : public Manager
{
public:
    using HostCallback = std::function<void(const std::vector<engine::Object*>&)>;

    struct LoadAssetRequest
    {
        const engine::reflect::ClassInfo* assetType = nullptr;
        std::vector<std::string> assetNames;
        lua::Function luaFunc;
        HostCallback sharpFunc;
    };

    void Initialize(const std::string& manifestName, std::function<void()> initOK = {});
    void InitializeForScript(const std::string& manifestName, lua::Function initOK);
    void LoadPrefab(const std::string& abName, const std::string& assetName, HostCallback func);
    void LoadPrefab(const std::string& abName, const std::vector<std::string>& assetNames, HostCallback func);
    // The script forms of LoadPrefab: the Lua function gets the array of loaded objects.
    void LoadPrefabForScript(const std::string& abName, const std::string& assetName, lua::Function func);
    void LoadPrefabsForScript(const std::string& abName, const std::vector<std::string>& assetNames,
                              lua::Function func);
    void LoadLuaPrefab(const std::string& abName, const std::vector<std::string>& assetNames,
                       lua::Function func);
    // Any asset class, for scripts: `rm:LoadAsset("icons", {"coin", "gem"}, Texture, function(list) end)`
    // (Sprite, Material, Mesh, TextAsset, ... as the class table); the function gets the array, with
    // nil where a name is missing, as LoadLuaPrefab does.
    void LoadAssetForScript(const std::string& abName, const std::string& assetName,
                            const engine::reflect::ClassInfo* assetType, lua::Function func);
    void LoadAssetsForScript(const std::string& abName, const std::vector<std::string>& assetNames,
                             const engine::reflect::ClassInfo* assetType, lua::Function func);
    // The generic worker behind the loads above; `assetType` null takes an asset of any class.
    void LoadAsset(const std::string& abName, const std::vector<std::string>& assetNames,
                   const engine::reflect::ClassInfo* assetType, lua::Function luaFunc,
                   HostCallback sharpFunc);
    void UnloadAssetBundle(const std::string& abName);
    engine::Object* ResourceLoad(const std::string& name);

    static std::string GetRealAssetPath(const std::string& abName);
    // The bundle when it and every dependency recorded for it are loaded.
    AssetBundleInfo* GetLoadedAssetBundle(const std::string& abName);

    engine::AssetBundleManifest* Manifest() const;
    // What the manager knows of a bundle, for tests and tools: its count (0 when not loaded).
    int32_t ReferenceCount(const std::string& abName) const;
    bool IsLoaded(const std::string& abName) const { return m_LoadedAssetBundles.count(abName) != 0; }
    bool IsLoading(const std::string& abName) const { return m_LoadingAssetBundlesName.count(abName) != 0; }
    const std::map<std::string, std::vector<std::string>>& Dependencies() const { return m_Dependencies; }
    // How many bundle files the manager has started to read (a bundle read twice counts twice).
    int BundleReads() const { return m_BundleReads; }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Task OnLoadAsset(std::string name, const engine::reflect::ClassInfo* type);
    engine::Task OnLoadAssetBundle(std::string name, const engine::reflect::ClassInfo* type);
    engine::ScriptComponent* Runner();
    bool RecordedByAnotherLoaded(const std::string& dependency) const;
    void Release(const std::string& name);

    std::string m_BaseDownloadingURLDataPath;
    std::string m_BaseDownloadingURLResPath;
    engine::Handle<engine::AssetBundleManifest> m_AssetBundleManifest;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::map<std::string, AssetBundleInfo> m_LoadedAssetBundles;
    std::map<std::string, std::string> m_LoadingAssetBundlesName;
    std::map<std::string, std::vector<LoadAssetRequest>> m_LoadRequests;
    engine::Handle<engine::ScriptComponent> m_Runner;
    int m_BundleReads = 0;
};

} // namespace Tessary
