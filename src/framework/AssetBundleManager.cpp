/*
 * Loads asset bundles by name, counts references to them and hands out assets through operations
 * that finish over one or more frames. A request enters m_DownloadingBundles; FinishDownloads then
 * moves it to m_LoadedAssetBundles or records a message in m_DownloadingErrors. Each
 * LoadAssetOperation asks GetLoadedAssetBundle until the bundle and its recorded dependencies are
 * ready or one has failed. Initialize should run first and finish, because dependencies are looked
 * up only once the manifest is loaded. Update drives both the downloads and the waiting
 * operations.
 */
#include "framework/AssetBundleManager.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ConfinedFolder.h"
#include "engine/core/Log.h"
#include "framework/AppConst.h"

#include <algorithm>

namespace Tessary
{

// Waits for a bundle the manager is loading and then loads one asset from it.
class AssetBundleManager::LoadAssetOperation : public engine::AssetBundleLoadAssetOperation
{
public:
    // The manager is kept as a handle, so an operation still held by a caller can notice that the
    // manager is gone.
    LoadAssetOperation(AssetBundleManager& manager, std::string bundle, std::string asset,
                       const engine::reflect::ClassInfo* type, bool isManifest)
        : m_Manager(&manager), m_Bundle(std::move(bundle)), m_Asset(std::move(asset)), m_Type(type),
          m_IsManifest(isManifest)
    {
    }

    // Returns true while it needs another call and false once finished. Every failure also
    // finishes the operation, with a null asset, so a caller waiting on IsDone is released and
    // must check the result.
    bool Update() override
    {
        // Keeps a further call from loading the asset again or logging the same error twice.
        if (m_Done)
            return false;
        AssetBundleManager* manager = m_Manager.Get();
        if (!manager)
            return Finish(nullptr);
        std::string error;
        engine::AssetBundle* bundle = manager->GetLoadedAssetBundle(m_Bundle, error);
        if (!error.empty())
        {
            engine::Log::Error("AssetBundleManager: {}", error);
            return Finish(nullptr);
        }
        // No bundle and no error means that the bundle or one of its dependencies is not there
        // yet.
        if (!bundle)
            return true;
        engine::Object* asset = bundle->LoadAsset(m_Asset, m_Type);
        if (!asset)
            engine::Log::Error("AssetBundleManager: bundle {} has no asset {}", m_Bundle, m_Asset);
        // From here on LoadAssetBundle can resolve dependencies. An asset of another class leaves
        // the manifest null.
        if (m_IsManifest)
            manager->m_AssetBundleManifest = dynamic_cast<engine::AssetBundleManifest*>(asset);
        return Finish(asset);
    }
    bool IsDone() const override { return m_Done; }
    // A null type or engine::Object accepts whatever was loaded. Otherwise the object's runtime
    // class must be registered and derive from the requested type, or the answer is null, the same
    // as for an unfinished or failed load.
    engine::Object* GetAsset(const engine::reflect::ClassInfo* type) const override
    {
        engine::Object* object = m_Result.Get();
        if (!object || !type || type == engine::reflect::ClassOf<engine::Object>())
            return object;
        const auto* cls = engine::reflect::FindClassByType(typeid(*object));
        return cls && cls->IsA(type) ? object : nullptr;
    }

private:
    // Returns false so that Update can finish and report it in one statement.
    bool Finish(engine::Object* asset)
    {
        m_Result = asset;
        m_Done = true;
        return false;
    }
    engine::Handle<AssetBundleManager> m_Manager;
    std::string m_Bundle, m_Asset;
    const engine::reflect::ClassInfo* m_Type;
    bool m_IsManifest;
    bool m_Done = false;
    engine::Handle<engine::Object> m_Result;
};

// Requests the manifest bundle itself without dependencies, as no manifest exists to list them.
// The name is remembered so that Unload can clear the manifest along with its bundle.
std::shared_ptr<engine::AssetBundleLoadAssetOperation>
AssetBundleManager::Initialize(const std::string& manifestAssetBundleName)
{
    m_ManifestName = manifestAssetBundleName;
    LoadAssetBundleInternal(manifestAssetBundleName);
    auto op =
        std::make_shared<LoadAssetOperation>(*this, manifestAssetBundleName, "AssetBundleManifest",
                                             engine::reflect::ClassOf<engine::AssetBundleManifest>(), true);
    // A bundle read from a local file is there already: the operation may finish before any frame.
    FinishDownloads();
    // An operation that finishes here is never queued; the caller gets it back already done.
    if (op->Update())
        m_InProgressOperations.push_back(op);
    return op;
}

// Requests the bundle and then the dependencies the manifest lists for it. Without a loaded
// manifest none are recorded, so operations on that bundle wait for the bundle alone.
void AssetBundleManager::LoadAssetBundle(const std::string& assetBundleName)
{
    LoadAssetBundleInternal(assetBundleName);
    if (auto* manifest = m_AssetBundleManifest.Get())
    {
        std::vector<std::string> deps = manifest->GetAllDependencies(assetBundleName);
        if (!deps.empty() && !m_Dependencies.count(assetBundleName))
        {
            m_Dependencies[assetBundleName] = deps;
            for (const std::string& dep : deps)
                LoadAssetBundleInternal(dep);
        }
    }
    // Collects loads that are complete already, so a LoadAssetAsync call can succeed on its first
    // Update.
    FinishDownloads();
}

std::shared_ptr<engine::AssetBundleLoadAssetOperation>
AssetBundleManager::LoadAssetAsync(const std::string& assetBundleName, const std::string& assetName,
                                   const engine::reflect::ClassInfo* type)
{
    LoadAssetBundle(assetBundleName);
    auto op = std::make_shared<LoadAssetOperation>(*this, assetBundleName, assetName, type, false);
    if (op->Update())
        m_InProgressOperations.push_back(op);
    return op;
}

// Starts a read only for a bundle that is neither loaded nor on its way. A loaded one gains a
// reference instead; an entry whose bundle object no longer exists falls through and is read
// again.
void AssetBundleManager::LoadAssetBundleInternal(const std::string& name)
{
    auto loaded = m_LoadedAssetBundles.find(name);
    if (loaded != m_LoadedAssetBundles.end() && loaded->second.m_AssetBundle)
    {
        ++loaded->second.m_ReferencedCount;
        return;
    }
    // A bundle already on its way is not read a second time.
    if (m_DownloadingBundles.count(name))
        return;
    // Bundle names come from the manifest and the scripts; like the names the extraction writes, they
    // are read only from inside the content folders.
    if (!engine::ConfinedFolder::IsPlainRelative(name))
    {
        // Recorded as well as logged, so an operation waiting for this name ends with the error
        // instead of waiting on.
        m_DownloadingErrors[name] =
            "cannot load bundle " + name + ": the name is not a plain path inside the content folder";
        engine::Log::Error("AssetBundleManager: {}", m_DownloadingErrors[name]);
        return;
    }
    // Clears the failure of an earlier attempt; GetLoadedAssetBundle checks errors first and would
    // otherwise report the old one for the new read.
    m_DownloadingErrors.erase(name);
    m_DownloadingBundles[name] = engine::AssetBundle::LoadFromUrlAsync(AppConst::ContentUrl(name));
}

// Polls each pending read and files the finished ones as loaded or failed. Unfinished reads stay
// for the next call.
void AssetBundleManager::FinishDownloads()
{
    for (auto it = m_DownloadingBundles.begin(); it != m_DownloadingBundles.end();)
    {
        it->second->Poll();
        if (!it->second->IsDone())
        {
            ++it;
            continue;
        }
        // A newly loaded bundle starts with one reference, for the request that began the read.
        if (engine::AssetBundle* bundle = it->second->assetBundle())
            m_LoadedAssetBundles[it->first] = LoadedAssetBundle{bundle, 1};
        else
            m_DownloadingErrors[it->first] = "cannot load bundle " + it->first + ": " + it->second->error();
        // The key is used above, before the erase; continuing from the returned iterator keeps the
        // loop valid.
        it = m_DownloadingBundles.erase(it);
    }
}

// Has three outcomes: a bundle when it and its recorded dependencies are loaded, null with error
// set when one of them failed, and null with error untouched when something is not loaded. Callers
// must pass an empty error string to tell the last two apart.
engine::AssetBundle* AssetBundleManager::GetLoadedAssetBundle(const std::string& assetBundleName,
                                                              std::string& error) const
{
    auto failed = m_DownloadingErrors.find(assetBundleName);
    if (failed != m_DownloadingErrors.end())
    {
        error = failed->second;
        return nullptr;
    }
    auto it = m_LoadedAssetBundles.find(assetBundleName);
    if (it == m_LoadedAssetBundles.end())
        return nullptr;
    auto deps = m_Dependencies.find(assetBundleName);
    if (deps != m_Dependencies.end())
        for (const std::string& dep : deps->second)
        {
            auto depFailed = m_DownloadingErrors.find(dep);
            if (depFailed != m_DownloadingErrors.end())
            {
                error = depFailed->second;
                return nullptr;
            }
            // The bundle is held back until its dependencies are in, so no asset is loaded from it
            // while one is absent.
            if (!m_LoadedAssetBundles.count(dep))
                return nullptr;
        }
    return it->second.m_AssetBundle.Get();
}

engine::AssetBundleManifest* AssetBundleManager::AssetBundleManifestObject() const
{
    return m_AssetBundleManifest.Get();
}

// A bundle that is still being read counts as 0, just like an unknown one.
int AssetBundleManager::ReferenceCount(const std::string& assetBundleName) const
{
    auto it = m_LoadedAssetBundles.find(assetBundleName);
    return it == m_LoadedAssetBundles.end() ? 0 : it->second.m_ReferencedCount;
}

void AssetBundleManager::Unload(const std::string& assetBundleName)
{
    // Drops one reference and unloads at zero: a count of 2 becomes 1 and the bundle stays, the
    // next release makes it 0 and removes it. Names that are not loaded are ignored.
    auto release = [&](const std::string& name)
    {
        auto it = m_LoadedAssetBundles.find(name);
        if (it == m_LoadedAssetBundles.end())
            return;
        if (--it->second.m_ReferencedCount > 0)
            return;
        if (engine::AssetBundle* bundle = it->second.m_AssetBundle.Get())
            bundle->Unload(true);
        m_LoadedAssetBundles.erase(it);
        // Without its bundle the manifest is dropped too, and later requests resolve no
        // dependencies until Initialize loads it again.
        if (name == m_ManifestName)
            m_AssetBundleManifest = nullptr;
    };
    release(assetBundleName);
    auto deps = m_Dependencies.find(assetBundleName);
    if (deps != m_Dependencies.end())
    {
        // Copied because erasing the map entry destroys the list that the loop below still reads.
        std::vector<std::string> list = deps->second;
        if (!m_LoadedAssetBundles.count(assetBundleName))
            m_Dependencies.erase(deps);
        for (const std::string& dep : list)
            release(dep);
    }
    // Forgets a recorded failure, even for a bundle that never loaded.
    m_DownloadingErrors.erase(assetBundleName);
}

void AssetBundleManager::Update()
{
    // Runs before the operations, so a bundle that arrives in this frame can complete its waiting
    // operations in the same frame.
    FinishDownloads();
    // An operation may finish and be dropped; operations added while stepping wait for the next frame.
    auto operations = m_InProgressOperations;
    std::vector<std::shared_ptr<engine::AssetBundleLoadOperation>> still;
    for (auto& op : operations)
        if (op->Update())
            still.push_back(op);
    m_InProgressOperations = std::move(still);
}

// Unloads the remaining bundles whatever their reference counts.
void AssetBundleManager::OnDestroy()
{
    for (auto& [name, info] : m_LoadedAssetBundles)
        if (engine::AssetBundle* bundle = info.m_AssetBundle.Get())
            bundle->Unload(true);
    m_LoadedAssetBundles.clear();
}

// Unload is the only method registered here.
TESSARY_REFLECT(AssetBundleManager)
{
    using namespace engine::reflect;
    Register<AssetBundleManager>("AssetBundleManager")
        .Base<Manager>()
        .Method("Unload", &AssetBundleManager::Unload, {"assetBundleName"});
}

} // namespace Tessary
