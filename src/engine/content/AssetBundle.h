// A loaded asset bundle (".quenta3d"): a ZIP archive with an index "index.json" of its assets by
// name and type. Reading a bundle checks the archive, the index and every entry's checksum, so a
// damaged bundle fails as a whole; assets are made on first load and belong to the bundle.
#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/WaitableOperation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class BundleOpenOperation;
class AssetLoadOperation;
namespace reflect
{
struct ClassInfo;
}

class AssetBundle : public Object
{
public:
    static constexpr const char* INDEX_ENTRY = "index.json";
    static constexpr int FORMAT = 1;

    // Reads a bundle from its archive bytes and adds it to the loaded bundles. Throws engine::Error
    // naming `source` when the bytes are not a whole, intact bundle.
    static AssetBundle* LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& source);
    // The same, for a bundle its caller keeps to itself (not among the loaded bundles).
    static std::unique_ptr<AssetBundle> ReadFromMemory(const std::vector<uint8_t>& bytes,
                                                       const std::string& source);
    // Reads the URL (see UrlRead) and then the bundle; the request logs an error naming the URL when
    // the bundle cannot be had.
    static std::shared_ptr<BundleOpenOperation> LoadFromUrlAsync(std::string url);

    // A loaded bundle by name, without case; "ui/common" also finds "ui/common.quenta3d".
    static AssetBundle* Find(std::string_view bundleName);
    static std::vector<AssetBundle*> AllLoaded();
    // The asset in any loaded bundle (newest first).
    static Object* FindLoadedAsset(std::string_view name, const reflect::ClassInfo* type);
    // Frees the assets of bundles unloaded with their objects kept.
    static void DestroyDetachedAssets();
    static size_t DetachedAssetCount();

    // The name the packer gave the bundle (lower case, with its extension).
    const std::string& bundleName() const { return GetName(); }
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;
    // The asset by name (without case; with or without its last extension) whose class is `type` or
    // derives from it (any class when null). Null, with the reason logged, when the bundle has no
    // such asset or it is malformed.
    Object* LoadAsset(std::string_view name, const reflect::ClassInfo* type = nullptr);
    std::shared_ptr<AssetLoadOperation> LoadAssetAsync(std::string name,
                                                       const reflect::ClassInfo* type = nullptr);
    // Removes the bundle from the loaded ones and destroys it. With `unloadAllLoadedObjects` its
    // assets go too (handles to them answer null); otherwise they stay until DestroyDetachedAssets.
    void Unload(bool unloadAllLoadedObjects);

    // Takes a new build of the same bundle (an author saved a file of it) without unloading it.
    // Loaded textures and materials whose files changed are changed in place, so what shows them
    // shows the new ones; other changed assets (templates, meshes, text) are loaded anew on the
    // next request, their old objects kept for whoever holds them. Throws engine::Error when the
    // bytes are not a bundle; nothing changes then.
    struct RefreshResult
    {
        std::vector<std::string> inPlace; // asset names changed in place
        std::vector<std::string> renewed; // asset names the next load makes anew
    };
    RefreshResult Refresh(const std::vector<uint8_t>& bytes);

    ~AssetBundle() override;

private:
    struct Entry
    {
        std::string name;
        std::string type;
        std::string file;
        std::unique_ptr<Object> object;
        bool failed = false;
        bool loading = false;
    };
    AssetBundle() = default;
    Entry* FindEntry(std::string_view name, const reflect::ClassInfo* type);

    std::vector<Entry> m_Entries;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_Files;
    const std::vector<uint8_t>* FileBytes(const std::string& file) const;
};

// The read of a bundle from a URL: done when the bytes came and were read as a bundle (or failed).
class BundleOpenOperation : public WaitableOperation
{
public:
    explicit BundleOpenOperation(std::string url);
    bool IsDone() const override;
    float Progress() const override;
    void Poll() override;
    // The bundle, or null when it could not be read (see error()).
    AssetBundle* assetBundle() const;
    const std::string& error() const { return m_Error; }
    const std::string& url() const { return m_Url; }

private:
    void Finish() const;
    std::string m_Url;
    std::shared_ptr<class UrlRead> m_Read;
    mutable bool m_Finished = false;
    mutable uint32_t m_BundleSlot = 0, m_BundleGeneration = 0;
    mutable std::string m_Error;
};

// The load of one asset from a bundle.
class AssetLoadOperation : public WaitableOperation
{
public:
    AssetLoadOperation(AssetBundle* bundle, std::string name, const reflect::ClassInfo* type);
    bool IsDone() const override { return true; }
    Object* asset() const;

private:
    uint32_t m_Slot = 0, m_Generation = 0;
};

} // namespace engine
