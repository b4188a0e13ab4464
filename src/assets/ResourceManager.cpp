/*
 * Queues asset requests per bundle, reads the bundles in step-wise tasks and hands the loaded
 * assets to callbacks. LoadAsset puts a request on the bundle's list and, for the first one,
 * starts OnLoadAsset, which has OnLoadAssetBundle read the dependencies and then the bundle, and
 * afterwards serves the list in order. The tasks coordinate through shared maps: a name in
 * m_LoadRequests has a list being served, and a name in m_LoadingAssetBundlesName is a bundle on
 * its way. Initialize has to come first, since it sets the folders and loads the manifest that
 * names the dependencies.
 */
#include "assets/ResourceManager.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/ScriptComponent.h"
#include "engine/serial/Template.h"
#include "framework/AppConst.h"
#include "lua/Args.h"
#include "lua/Table.h"

#include <algorithm>
#include <filesystem>

namespace Tessary
{

namespace
{
// OnLoadAssetBundle compares class pointers with this one to recognise the manifest's own load.
const engine::reflect::ClassInfo* ManifestClass()
{
    return engine::reflect::ClassOf<engine::AssetBundleManifest>();
}

// The result array as one Lua table argument.
void CallWithArray(const lua::Function& func, const std::vector<engine::Object*>& objects)
{
    // A null object becomes nil instead of being skipped, so positions still match the requested
    // names: {a, null, c} puts c at index 3.
    lua::Args items;
    for (engine::Object* object : objects)
        if (object)
            items.AddObject(object);
        else
            items.AddNil();
    lua::Table table = lua::Table::Sequence(func.GetState(), items);
    if (!table)
        return;
    lua::Args args;
    args.Add(lua::Any(table));
    func.Call(args);
}
} // namespace

void ResourceManager::Awake()
{
    Runner();
}

// Unloads each bundle still held, whatever its reference count says.
void ResourceManager::OnDestroy()
{
    for (auto& [name, info] : m_LoadedAssetBundles)
        if (engine::AssetBundle* bundle = info.m_AssetBundle.Get())
            bundle->Unload(true);
    m_LoadedAssetBundles.clear();
}

// Gives null while the manager has no scene object; LoadAsset treats that as a task that could not
// start.
engine::ScriptComponent* ResourceManager::Runner()
{
    // The manager's step-wise tasks live on a task runner beside it on the same scene object.
    if (!m_Runner && GetSceneObject())
        m_Runner = GetSceneObject()->AddComponent<engine::ScriptComponent>();
    return m_Runner.Get();
}

engine::AssetBundleManifest* ResourceManager::Manifest() const
{
    return m_AssetBundleManifest.Get();
}

// Gives the form of the name that the maps use as their key: "Icons/UI" becomes "icons/ui". Only
// the exact spelling "PublishAssets" keeps its capitals.
std::string ResourceManager::GetRealAssetPath(const std::string& abName)
{
    if (abName == "PublishAssets")
        return abName;
    return engine::StringUtil::ToLower(abName);
}

// An entry whose handle is empty counts as not loaded. Dependencies are only checked for an entry
// in the map, and a bundle with no recorded list passes on its own. The returned pointer goes into
// the map, so it is valid only until that entry is erased.
AssetBundleInfo* ResourceManager::GetLoadedAssetBundle(const std::string& abName)
{
    auto it = m_LoadedAssetBundles.find(abName);
    if (it == m_LoadedAssetBundles.end() || !it->second.m_AssetBundle)
        return nullptr;
    auto deps = m_Dependencies.find(abName);
    if (deps != m_Dependencies.end())
        for (const std::string& dep : deps->second)
            if (!m_LoadedAssetBundles.count(dep))
                return nullptr;
    return &it->second;
}

// Looks the name up as given, so pass it in the form GetRealAssetPath returns: with "icons"
// loaded, asking for "Icons" gives 0.
int32_t ResourceManager::ReferenceCount(const std::string& abName) const
{
    auto it = m_LoadedAssetBundles.find(abName);
    return it == m_LoadedAssetBundles.end() ? 0 : it->second.m_ReferencedCount;
}

void ResourceManager::Initialize(const std::string& manifestName, std::function<void()> initOK)
{
    // Both folders must be set before LoadAsset, because OnLoadAssetBundle builds the bundle's
    // location from them.
    m_BaseDownloadingURLDataPath = AppConst::PatchDataPath();
    m_BaseDownloadingURLResPath = AppConst::AppContentPath();
    LoadAsset(manifestName, {"AssetBundleManifest"}, ManifestClass(), {},
              [this, initOK = std::move(initOK)](const std::vector<engine::Object*>& objects)
              {
                  // One name was asked for, so the array has one entry, null if the asset was not
                  // found. initOK then still runs, but with no manifest set; if the bundle itself
                  // fails to load, this callback does not run at all.
                  if (!objects.empty())
                      m_AssetBundleManifest = dynamic_cast<engine::AssetBundleManifest*>(objects[0]);
                  if (initOK)
                      initOK();
              });
}

void ResourceManager::InitializeForScript(const std::string& manifestName, lua::Function initOK)
{
    Initialize(manifestName,
               [initOK]() mutable
               {
                   initOK.Call();
                   initOK.Release();
               });
}

void ResourceManager::LoadPrefab(const std::string& abName, const std::string& assetName, HostCallback func)
{
    LoadAsset(abName, {assetName}, engine::reflect::ClassOf<engine::Template>(), {}, std::move(func));
}

void ResourceManager::LoadPrefab(const std::string& abName, const std::vector<std::string>& assetNames,
                                 HostCallback func)
{
    LoadAsset(abName, assetNames, engine::reflect::ClassOf<engine::Template>(), {}, std::move(func));
}

void ResourceManager::LoadPrefabForScript(const std::string& abName, const std::string& assetName,
                                          lua::Function func)
{
    LoadPrefabsForScript(abName, {assetName}, std::move(func));
}

// Wraps the Lua function in a host callback that releases it after its single call, whereas
// LoadLuaPrefab passes it on as the request's own Lua function.
void ResourceManager::LoadPrefabsForScript(const std::string& abName,
                                           const std::vector<std::string>& assetNames, lua::Function func)
{
    LoadPrefab(abName, assetNames,
               [func](const std::vector<engine::Object*>& objects) mutable
               {
                   CallWithArray(func, objects);
                   func.Release();
               });
}

void ResourceManager::LoadLuaPrefab(const std::string& abName, const std::vector<std::string>& assetNames,
                                    lua::Function func)
{
    LoadAsset(abName, assetNames, engine::reflect::ClassOf<engine::Template>(), std::move(func), {});
}

void ResourceManager::LoadAssetForScript(const std::string& abName, const std::string& assetName,
                                         const engine::reflect::ClassInfo* assetType, lua::Function func)
{
    LoadAssetsForScript(abName, {assetName}, assetType, std::move(func));
}

void ResourceManager::LoadAssetsForScript(const std::string& abName,
                                          const std::vector<std::string>& assetNames,
                                          const engine::reflect::ClassInfo* assetType, lua::Function func)
{
    LoadAsset(abName, assetNames, assetType, std::move(func), {});
}

void ResourceManager::LoadAsset(const std::string& abName, const std::vector<std::string>& assetNames,
                                const engine::reflect::ClassInfo* assetType, lua::Function luaFunc,
                                HostCallback sharpFunc)
{
    // All later steps use this form, so requests for "Icons" and "icons" join the same list.
    const std::string name = GetRealAssetPath(abName);
    LoadAssetRequest request{assetType, assetNames, std::move(luaFunc), std::move(sharpFunc)};
    auto it = m_LoadRequests.find(name);
    if (it != m_LoadRequests.end())
    {
        // A list already there means a task is serving this name, and its loop will reach this
        // request as well.
        it->second.push_back(std::move(request));
        return;
    }
    // The request is listed before the task starts, because OnLoadAsset gives up when it finds no
    // list for the name.
    m_LoadRequests[name].push_back(std::move(request));
    engine::ScriptComponent* runner = Runner();
    if (!runner || !runner->StartTask(OnLoadAsset(name, assetType)).IsRunning())
    {
        // Without a running world nothing would ever serve the list; do not leave it blocking the name.
        if (!GetLoadedAssetBundle(name))
            m_LoadRequests.erase(name);
    }
}

// Takes the name by value because the task can outlive the string in LoadAsset. The type is that
// of the first request and only decides whether dependencies are looked up; each request loads its
// assets with its own type.
engine::Task ResourceManager::OnLoadAsset(std::string name, const engine::reflect::ClassInfo* type)
{
    if (!GetLoadedAssetBundle(name))
    {
        if (m_LoadingAssetBundlesName.count(name))
        {
            // Already on its way as another bundle's dependency: wait for that read, do not start a
            // second one.
            while (m_LoadingAssetBundlesName.count(name))
                co_await engine::NextFrame{};
        }
        else
        {
            // Marked before the first wait, so that other tasks needing this bundle wait for it
            // instead of reading it again. OnLoadAssetBundle removes the mark.
            m_LoadingAssetBundlesName[name] = name;
            co_await OnLoadAssetBundle(name, type);
        }
        if (!GetLoadedAssetBundle(name))
        {
            // Reached when the read failed or a recorded dependency is not loaded. The waiting
            // requests are dropped without a call to their callbacks, and a later LoadAsset can
            // start afresh.
            m_LoadRequests.erase(name);
            engine::Log::Error("OnLoadAsset--->>>{}", name);
            co_return;
        }
    }
    if (!m_LoadRequests.count(name))
        co_return;
    // The list and its size are looked up again on each pass, so a request added during a wait or
    // by a callback is served in this same run.
    for (size_t i = 0; m_LoadRequests.count(name) && i < m_LoadRequests[name].size(); ++i)
    {
        // A copy: requests appended while this one waits may move the list.
        LoadAssetRequest request = m_LoadRequests[name][i];
        // Handles are kept across the waits, and raw pointers are taken from them only after the
        // last load has ended.
        std::vector<engine::Handle<engine::Object>> loaded;
        for (const std::string& assetName : request.assetNames)
        {
            // Looked up again for each asset, since the bundle may have been unloaded during the
            // previous wait. An empty entry then keeps the results in step with assetNames.
            AssetBundleInfo* info = GetLoadedAssetBundle(name);
            engine::AssetBundle* bundle = info ? info->m_AssetBundle.Get() : nullptr;
            if (!bundle)
            {
                loaded.emplace_back();
                continue;
            }
            auto op = bundle->LoadAssetAsync(assetName, request.assetType);
            co_await op;
            loaded.emplace_back(op->asset());
        }
        std::vector<engine::Object*> result;
        for (auto& h : loaded)
            result.push_back(h.Get());
        if (request.sharpFunc)
        {
            request.sharpFunc(result);
            request.sharpFunc = nullptr;
        }
        if (request.luaFunc)
        {
            CallWithArray(request.luaFunc, result);
            request.luaFunc.Release();
        }
        // Counts once per request, not per asset: two requests, for five names and for one, add 2.
        // The entry is searched for again because a callback may have unloaded the bundle.
        if (auto it = m_LoadedAssetBundles.find(name); it != m_LoadedAssetBundles.end())
            ++it->second.m_ReferencedCount;
    }
    // No wait lies between the loop's last size check and this erase, so another task cannot add a
    // request that would be lost.
    m_LoadRequests.erase(name);
}

engine::Task ResourceManager::OnLoadAssetBundle(std::string name, const engine::reflect::ClassInfo* type)
{
    const std::string path = m_BaseDownloadingURLDataPath + name;
    std::error_code ec;
    // With an error code the check returns false instead of throwing, so a patch file that cannot
    // be examined falls back to the packaged one. Folder and name are joined without a separator,
    // so the folder must bring its own.
    const std::string url =
        std::filesystem::is_regular_file(path, ec) ? "file:///" + path : m_BaseDownloadingURLResPath + name;
    // The manifest's own bundle skips this step, as the dependency lists come from the manifest.
    if (type != ManifestClass())
    {
        std::vector<std::string> deps;
        if (auto* manifest = m_AssetBundleManifest.Get())
            deps = manifest->GetAllDependencies(name);
        if (!deps.empty())
        {
            // Recorded before the dependencies are read; from here on GetLoadedAssetBundle rejects
            // this bundle until each of them is loaded.
            if (!m_Dependencies.count(name))
                m_Dependencies[name] = deps;
            for (const std::string& dep : deps)
            {
                if (auto it = m_LoadedAssetBundles.find(dep); it != m_LoadedAssetBundles.end())
                    ++it->second.m_ReferencedCount;
                else if (!m_LoadRequests.count(dep) && !m_LoadingAssetBundlesName.count(dep))
                {
                    m_LoadingAssetBundlesName[dep] = dep;
                    // The nested call handles the dependency's own dependencies first. If its read
                    // fails, this bundle is still read, but GetLoadedAssetBundle will not return
                    // it.
                    co_await OnLoadAssetBundle(dep, type);
                }
                else if (m_LoadingAssetBundlesName.count(dep))
                {
                    // A dependency already being read is waited for, so that this bundle is complete
                    // when its own read ends.
                    while (m_LoadingAssetBundlesName.count(dep))
                        co_await engine::NextFrame{};
                }
            }
        }
    }
    ++m_BundleReads;
    auto request = engine::AssetBundle::LoadFromUrlAsync(url);
    co_await request;
    if (engine::AssetBundle* bundle = request->assetBundle())
        m_LoadedAssetBundles[name] = AssetBundleInfo{bundle, 0};
    // Removed after a failed read too; otherwise the tasks waiting on this mark would wait
    // forever.
    m_LoadingAssetBundlesName.erase(name);
}

// A record counts only while its owner is loaded: if "ui" lists "fonts", "fonts" is held until
// "ui" leaves m_LoadedAssetBundles.
bool ResourceManager::RecordedByAnotherLoaded(const std::string& dependency) const
{
    for (const auto& [owner, deps] : m_Dependencies)
        if (owner != dependency && m_LoadedAssetBundles.count(owner) &&
            std::find(deps.begin(), deps.end(), dependency) != deps.end())
            return true;
    return false;
}

void ResourceManager::Release(const std::string& name)
{
    AssetBundleInfo* info = GetLoadedAssetBundle(name);
    if (!info)
        return;
    --info->m_ReferencedCount;
    // A bundle that a loaded bundle still needs stays, whatever its own count says.
    if (info->m_ReferencedCount != 0 || RecordedByAnotherLoaded(name))
        return;
    if (engine::AssetBundle* bundle = info->m_AssetBundle.Get())
        bundle->Unload(true);
    m_LoadedAssetBundles.erase(name);
}

void ResourceManager::UnloadAssetBundle(const std::string& abName)
{
    const std::string name = GetRealAssetPath(abName);
    // The bundle goes before its dependencies: once it has left the loaded map, its record no
    // longer holds them in RecordedByAnotherLoaded.
    Release(name);
    auto deps = m_Dependencies.find(name);
    if (deps == m_Dependencies.end())
        return;
    std::vector<std::string> list = deps->second;
    for (const std::string& dep : list)
        Release(dep);
    m_Dependencies.erase(name);
}

engine::Object* ResourceManager::ResourceLoad(const std::string& name)
{
    return engine::BuiltinResources::Load(name);
}

TESSARY_REFLECT(ResourceManager)
{
    using namespace engine::reflect;
    using RM = ResourceManager;
    // LoadPrefab and LoadAsset are each registered twice, once taking a single asset name and once
    // a list of names.
    Register<RM>("ResourceManager")
        .Base<Manager>()
        .Method("Initialize", &RM::InitializeForScript, {"manifestName", "initOK"})
        .Method("LoadPrefab", &RM::LoadPrefabForScript, {"abName", "assetName", "func"})
        .Method("LoadPrefab", &RM::LoadPrefabsForScript, {"abName", "assetNames", "func"})
        .Method("LoadLuaPrefab", &RM::LoadLuaPrefab, {"abName", "assetNames", "func"})
        .Method("LoadAsset", &RM::LoadAssetForScript, {"abName", "assetName", "assetType", "func"})
        .Method("LoadAsset", &RM::LoadAssetsForScript, {"abName", "assetNames", "assetType", "func"})
        .Method("UnloadAssetBundle", &RM::UnloadAssetBundle, {"abName"})
        .Method("ResourceLoad", &RM::ResourceLoad, {"name"})
        .ParamType("Initialize", "initOK", "fun()")
        .ParamType("LoadPrefab", "func", "fun(objects: Object[])")
        .ParamType("LoadLuaPrefab", "func", "fun(objects: Object[])")
        .ParamType("LoadAsset", "func", "fun(objects: Object[])");
}

} // namespace Tessary
