/*
 * Reads asset bundles, which are ZIP archives with a JSON index, and hands out the objects made
 * from their entries. Reading copies the file entries into memory and checks the index; an object
 * is made only when LoadAsset is first asked for it, and its entry then owns it. Bundles opened
 * through LoadFromMemory sit in one list, searched newest first, while objects that outlive their
 * bundle or entry move to a second list until DestroyDetachedAssets. Refresh swaps in new bytes
 * under objects in use, and two operation classes wrap opening and loading as requests. The lists
 * have no lock, so calls must not overlap between threads.
 */
#include "engine/content/AssetBundle.h"

#include "engine/content/AssetTypes.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>

namespace engine
{

namespace
{

// Newest last. Bundles are few, so a list is the right lookup.
std::vector<std::unique_ptr<AssetBundle>>& Loaded()
{
    static std::vector<std::unique_ptr<AssetBundle>> bundles;
    return bundles;
}

// Owns objects whose bundle was unloaded without them, or whose entry Refresh replaced, because
// the game may still point at them.
std::vector<std::unique_ptr<Object>>& Detached()
{
    static std::vector<std::unique_ptr<Object>> objects;
    return objects;
}

// An entry larger than this is taken for a damaged size field, not read.
constexpr zip_uint64_t MAX_ENTRY_BYTES = zip_uint64_t(1) << 30;

struct Archive
{
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

std::vector<uint8_t> ReadEntry(zip_t* zip, zip_uint64_t index, const std::string& source)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw Error("{}: entry {} cannot be examined: {}", source, index, zip_strerror(zip));
    const std::string name = (st.valid & ZIP_STAT_NAME) ? st.name : std::to_string(index);
    if (st.size > MAX_ENTRY_BYTES)
        throw Error("{}: entry {} claims {} bytes", source, name, st.size);
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file)
        throw Error("{}: entry {} cannot be opened: {}", source, name, zip_strerror(zip));
    std::vector<uint8_t> bytes;
    // The stated size is not yet proven, so at most 16 MiB (1 << 24) is reserved ahead; a larger
    // entry grows as its data arrives.
    bytes.reserve(size_t(std::min<zip_uint64_t>(st.size, 1 << 24)));
    uint8_t buffer[1 << 14];
    zip_int64_t got = 0;
    // Reading to the end is what makes the library compare the entry's CRC-32.
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Data past the stated size ends the loop at once and the size test below throws, so the
        // excess is at most one 16 KiB buffer.
        if (bytes.size() > st.size)
            break;
    }
    // Copied before zip_fclose, which frees the text along with the file.
    std::string why = got < 0 ? zip_file_strerror(file) : std::string();
    zip_fclose(file);
    if (got < 0)
        throw Error("{}: entry {} is damaged: {}", source, name, why);
    if (bytes.size() != st.size)
        throw Error("{}: entry {} has {} bytes instead of {}", source, name, bytes.size(), st.size);
    return bytes;
}

// Compares without case, but converts only the candidate, so `lowerWanted` must already be lower
// case: "Hero" matches a wanted "hero", and nothing matches a wanted "Hero".
bool NameMatches(const std::string& candidate, std::string_view lowerWanted)
{
    if (candidate.size() != lowerWanted.size())
        return false;
    for (size_t i = 0; i < candidate.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(candidate[i]))) != lowerWanted[i])
            return false;
    return true;
}

} // namespace

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& source)
{
    std::unique_ptr<AssetBundle> bundle = ReadFromMemory(bytes, source);
    AssetBundle* result = bundle.get();
    Loaded().push_back(std::move(bundle));
    return result;
}

std::unique_ptr<AssetBundle> AssetBundle::ReadFromMemory(const std::vector<uint8_t>& bytes,
                                                         const std::string& source)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves `bytes` with the caller: the library reads them in place, so they must outlive
    // the archive, which closes before this function returns.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src)
    {
        zip_error_fini(&error);
        throw Error("{}: cannot read the bundle bytes", source);
    }
    Archive archive;
    archive.zip = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!archive.zip)
    {
        std::string why = zip_error_strerror(&error);
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // one the archive owns it.
        zip_source_free(src);
        zip_error_fini(&error);
        throw Error("{}: not a bundle (not a whole ZIP archive: {})", source, why);
    }
    zip_error_fini(&error);

    std::unique_ptr<AssetBundle> bundle(new AssetBundle());
    zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const char* name = zip_get_name(archive.zip, zip_uint64_t(i), 0);
        if (!name)
            throw Error("{}: entry {} has no name", source, i);
        std::string entryName = name;
        if (!entryName.empty() && entryName.back() == '/')
            continue;
        bundle->m_Files.emplace_back(entryName, ReadEntry(archive.zip, zip_uint64_t(i), source));
    }

    const std::vector<uint8_t>* indexBytes = bundle->FileBytes(INDEX_ENTRY);
    if (!indexBytes)
        throw Error("{}: not a bundle (no {})", source, INDEX_ENTRY);
    nlohmann::json index = nlohmann::json::parse(indexBytes->begin(), indexBytes->end(), nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("assets") ||
        !index["assets"].is_array())
        throw Error("{}: the bundle's {} is not an index of assets", source, INDEX_ENTRY);
    if (!index.contains("format") || !index["format"].is_number_integer() ||
        index["format"].get<int64_t>() != FORMAT)
        throw Error("{}: the bundle's format is not {}", source, FORMAT);
    std::string bundleName =
        index.contains("bundle") && index["bundle"].is_string() ? index["bundle"].get<std::string>() : "";
    if (bundleName.empty())
        throw Error("{}: the bundle's index has no name", source);
    bundle->SetName(bundleName);
    for (const auto& a : index["assets"])
    {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
            !a["type"].is_string() || !a.contains("file") || !a["file"].is_string())
            throw Error("{}: an index entry lacks its name, type or file", source);
        Entry e;
        e.name = a["name"].get<std::string>();
        e.type = a["type"].get<std::string>();
        e.file = a["file"].get<std::string>();
        // Type and file are checked here for each entry, and LoadAsset relies on it: it uses both
        // lookups without testing for null.
        if (!AssetTypes::Find(e.type))
            throw Error("{}: asset {} has the unknown type {}", source, e.name, e.type);
        if (!bundle->FileBytes(e.file))
            throw Error("{}: asset {} names the missing entry {}", source, e.name, e.file);
        bundle->m_Entries.push_back(std::move(e));
    }
    return bundle;
}

std::shared_ptr<BundleOpenOperation> AssetBundle::LoadFromUrlAsync(std::string url)
{
    return std::make_shared<BundleOpenOperation>(std::move(url));
}

// The extension may be left out: "hero" finds a bundle named "Hero" or one named "Hero" plus the
// extension. The newest match wins, whichever of the two forms it has.
AssetBundle* AssetBundle::Find(std::string_view bundleName)
{
    std::string wanted = StringUtil::ToLower(bundleName);
    std::string withExtension = wanted + ".quenta3d";
    auto& loaded = Loaded();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
    {
        const std::string& name = (*it)->bundleName();
        if (NameMatches(name, wanted) || NameMatches(name, withExtension))
            return it->get();
    }
    return nullptr;
}

std::vector<AssetBundle*> AssetBundle::AllLoaded()
{
    std::vector<AssetBundle*> all;
    for (auto& b : Loaded())
        all.push_back(b.get());
    return all;
}

// Contains ignores the type and LoadAsset applies it, so a newer bundle whose asset has the wrong
// type or fails to load passes the search on to older ones. The search itself may make the object.
Object* AssetBundle::FindLoadedAsset(std::string_view name, const reflect::ClassInfo* type)
{
    auto& loaded = Loaded();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        if ((*it)->Contains(name))
            if (Object* o = (*it)->LoadAsset(name, type))
                return o;
    return nullptr;
}

void AssetBundle::DestroyDetachedAssets()
{
    Detached().clear();
}

size_t AssetBundle::DetachedAssetCount()
{
    return Detached().size();
}

const std::vector<uint8_t>* AssetBundle::FileBytes(const std::string& file) const
{
    for (const auto& [name, bytes] : m_Files)
        if (name == file)
            return &bytes;
    return nullptr;
}

// A name shared by assets of different types is listed once, at its first place in the index;
// names that differ only in case stay apart.
std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    for (const Entry& e : m_Entries)
        if (std::find(names.begin(), names.end(), e.name) == names.end())
            names.push_back(e.name);
    return names;
}

// Tries the full name, then the name without its last extension, then the file name inside the
// archive. For "Hero.png" the keys are "hero.png" and "hero", and last an entry stored as
// "art/Hero.png" fits. Within each pass the first entry of a fitting type wins, so a full match
// beats an earlier entry that matches only the stem.
AssetBundle::Entry* AssetBundle::FindEntry(std::string_view name, const reflect::ClassInfo* type)
{
    std::string wanted = StringUtil::ToLower(name);
    // "Main.lua.bytes" is the asset "Main.lua": the last extension may be given or not.
    size_t dot = wanted.find_last_of('.');
    std::string stem = dot == std::string::npos ? std::string() : wanted.substr(0, dot);
    auto typeFits = [&](const Entry& e)
    {
        if (!type || type == reflect::ClassOf<Object>())
            return true;
        const AssetTypes::Type* t = AssetTypes::Find(e.type);
        return t && t->cls && t->cls->IsA(type);
    };
    for (const std::string* key : {&wanted, &stem})
    {
        // A name with no dot has no stem, and ".cfg" has an empty one; neither may serve as a key.
        if (key->empty())
            continue;
        for (Entry& e : m_Entries)
            if (NameMatches(e.name, *key) && typeFits(e))
                return &e;
    }
    // The entry's own file name, as the packer stored it.
    for (Entry& e : m_Entries)
    {
        size_t slash = e.file.find_last_of('/');
        std::string base = slash == std::string::npos ? e.file : e.file.substr(slash + 1);
        if (NameMatches(base, wanted) && typeFits(e))
            return &e;
    }
    return nullptr;
}

bool AssetBundle::Contains(std::string_view name) const
{
    return const_cast<AssetBundle*>(this)->FindEntry(name, nullptr) != nullptr;
}

// Makes the object on the first call and returns the same one afterwards. The entry keeps
// ownership, so the caller must not delete it.
Object* AssetBundle::LoadAsset(std::string_view name, const reflect::ClassInfo* type)
{
    Entry* e = FindEntry(name, type);
    if (!e)
        return nullptr;
    if (e->object)
        return e->object.get();
    // A failure is remembered, so a broken asset is logged once and not tried again until Refresh
    // brings new entries.
    if (e->failed)
        return nullptr;
    // Set while the loader runs: if A loads B and B asks for A, the inner call for A ends here
    // instead of recursing without end.
    if (e->loading)
    {
        Log::Error("AssetBundle: asset {} of bundle {} refers to itself", e->name, bundleName());
        return nullptr;
    }
    const AssetTypes::Type* t = AssetTypes::Find(e->type);
    const std::vector<uint8_t>* bytes = FileBytes(e->file);
    std::string source = bundleName() + ":" + e->file;
    try
    {
        // Loading may load other assets of this bundle (a sprite's texture), which may grow nothing
        // here: entries are fixed once the bundle is read.
        e->loading = true;
        std::unique_ptr<Object> made = t->load(AssetLoadContext{*this, e->name, *bytes, source});
        e->loading = false;
        e->object = std::move(made);
        if (!e->object)
            throw Error("{}: the loader made nothing", source);
        if (e->object->GetName().empty())
            e->object->SetName(e->name);
    }
    catch (const std::exception& ex)
    {
        e->loading = false;
        e->failed = true;
        Log::Error("AssetBundle: cannot load asset {} of bundle {}: {}", e->name, bundleName(), ex.what());
        return nullptr;
    }
    return e->object.get();
}

// The asset is loaded before this returns, in the operation's constructor; only the shape of the
// call is asynchronous.
std::shared_ptr<AssetLoadOperation> AssetBundle::LoadAssetAsync(std::string name,
                                                                const reflect::ClassInfo* type)
{
    return std::make_shared<AssetLoadOperation>(this, std::move(name), type);
}

// With false the made objects outlive the bundle in the detached list; with true they are
// destroyed. For a listed bundle the call also deletes the bundle itself, so no pointer to it may
// be used afterwards.
void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    if (!unloadAllLoadedObjects)
        for (Entry& e : m_Entries)
            if (e.object)
                Detached().push_back(std::move(e.object));
    auto& loaded = Loaded();
    auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& b) { return b.get() == this; });
    if (it == loaded.end())
    {
        // A privately kept bundle: its owner destroys it; the objects go now when asked.
        if (unloadAllLoadedObjects)
            for (auto e = m_Entries.rbegin(); e != m_Entries.rend(); ++e)
                e->object.reset();
        return;
    }
    // Assets go in reverse order of loading so that a sprite goes before its texture.
    std::unique_ptr<AssetBundle> self = std::move(*it);
    // Taken off the list before its objects are destroyed, so a lookup made meanwhile cannot find
    // it.
    loaded.erase(it);
    for (auto e = m_Entries.rbegin(); e != m_Entries.rend(); ++e)
        e->object.reset();
    self.reset();
}

// Replaces the bundle's content but keeps the objects the game holds where it can. An unchanged
// file keeps its object, and a changed texture or material is updated in place. Other changed
// types are detached and listed in `renewed`, and the next LoadAsset makes a new one. An object
// whose asset left the index is detached without being listed.
AssetBundle::RefreshResult AssetBundle::Refresh(const std::vector<uint8_t>& bytes)
{
    // Throws on bad bytes before anything has changed, so the old content stays usable.
    std::unique_ptr<AssetBundle> fresh = ReadFromMemory(bytes, bundleName());
    RefreshResult result;
    std::vector<Entry> entries = std::move(fresh->m_Entries);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> oldFiles = std::move(m_Files);
    m_Files = std::move(fresh->m_Files);
    auto oldBytes = [&](const std::string& file) -> const std::vector<uint8_t>*
    {
        for (const auto& [name, content] : oldFiles)
            if (name == file)
                return &content;
        return nullptr;
    };
    // Textures first: a material that is changed in place finds its textures already new.
    std::vector<std::pair<Entry*, std::unique_ptr<Object>>> materials; // into `entries`, kept on move
    for (Entry& old : m_Entries)
    {
        if (!old.object)
            continue;
        auto match = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.name == old.name && e.type == old.type; });
        const std::vector<uint8_t>* was = oldBytes(old.file);
        const std::vector<uint8_t>* now = match != entries.end() ? FileBytes(match->file) : nullptr;
        if (match != entries.end() && was && now && *was == *now)
        {
            match->object = std::move(old.object);
            continue;
        }
        if (match != entries.end() && now && old.type == "Texture")
        {
            auto* texture = static_cast<Texture*>(old.object.get());
            // A picture that cannot be read leaves the old one showing, to be changed by a later save.
            if (texture->LoadImage(*now))
                result.inPlace.push_back(old.name);
            else
                Log::Error("AssetBundle: cannot load asset {} of bundle {}: not a PNG or JPEG picture",
                           old.name, bundleName());
            match->object = std::move(old.object);
            continue;
        }
        if (match != entries.end() && now && old.type == "Material")
        {
            // Held back until the new entries are in place: LoadAsset searches `m_Entries`, and a
            // material's loader may ask for textures there.
            materials.emplace_back(&*match, std::move(old.object));
            continue;
        }
        if (match != entries.end())
            result.renewed.push_back(old.name);
        Detached().push_back(std::move(old.object));
    }
    m_Entries = std::move(entries);
    for (auto& [entry, object] : materials)
    {
        const std::string name = entry->name;
        auto* fresher = static_cast<Material*>(LoadAsset(name, reflect::ClassOf<Material>()));
        auto* material = static_cast<Material*>(object.get());
        if (fresher && fresher != material)
        {
            material->CopyPropertiesFromMaterial(*fresher);
            // The new one was made only to copy from; the entry keeps the one the game holds.
            for (Entry& e : m_Entries)
                if (e.object.get() == fresher)
                    e.object = std::move(object);
            result.inPlace.push_back(name);
        }
        else
        {
            // The new text does not load (logged): the game keeps the material it has, and a later
            // save changes that one.
            entry->failed = false;
            entry->object = std::move(object);
        }
    }
    return result;
}

// ---- requests ----

BundleOpenOperation::BundleOpenOperation(std::string url) : m_Url(std::move(url))
{
    m_Read = UrlRead::Start(m_Url);
}

// Asking is what finishes the request: the first call after the read ends opens the bundle, which
// takes as long as unpacking the whole archive.
bool BundleOpenOperation::IsDone() const
{
    if (!m_Finished && m_Read->IsDone())
        Finish();
    return m_Finished;
}

float BundleOpenOperation::Progress() const
{
    // A read at 1.0 shows as 0.99; the full 1.0 is kept for when the bundle has been opened or has
    // failed.
    return m_Finished ? 1.0f : m_Read->Progress() * 0.99f;
}

void BundleOpenOperation::Poll()
{
    if (!m_Finished)
        m_Read->Poll();
}

// Runs once, on the thread that asks: the flag goes up first, so a failed open is not tried again.
// The opened bundle belongs to the list, and its slot and generation are kept instead of a pointer
// because Unload may destroy it before the caller asks.
void BundleOpenOperation::Finish() const
{
    m_Finished = true;
    if (m_Read->Failed())
        m_Error = m_Read->error();
    else
    {
        try
        {
            AssetBundle* bundle = AssetBundle::LoadFromMemory(m_Read->bytes(), m_Url);
            m_BundleSlot = bundle->HandleSlot();
            m_BundleGeneration = bundle->HandleGeneration();
        }
        catch (const std::exception& e)
        {
            m_Error = e.what();
        }
    }
    m_Read->Dispose();
    if (!m_Error.empty())
        Log::Error("AssetBundle: cannot read bundle {}: {}", m_Url, m_Error);
}

// Calling this can itself open the bundle, through IsDone. A generation of 0 means that the read
// or the open failed.
AssetBundle* BundleOpenOperation::assetBundle() const
{
    if (!IsDone() || m_BundleGeneration == 0)
        return nullptr;
    return static_cast<AssetBundle*>(ObjectTable::Resolve(m_BundleSlot, m_BundleGeneration));
}

// A null bundle, an unknown name and a failed load all skip this block, and asset() then returns
// null for each alike.
AssetLoadOperation::AssetLoadOperation(AssetBundle* bundle, std::string name, const reflect::ClassInfo* type)
{
    if (Object* o = bundle ? bundle->LoadAsset(name, type) : nullptr)
    {
        m_Slot = o->HandleSlot();
        m_Generation = o->HandleGeneration();
    }
}

Object* AssetLoadOperation::asset() const
{
    return m_Generation ? ObjectTable::Resolve(m_Slot, m_Generation) : nullptr;
}

TESSARY_REFLECT(AssetBundle)
{
    using namespace engine::reflect;
    Register<AssetBundle>("AssetBundle")
        .Base<Object>()
        .Property("name", &AssetBundle::bundleName)
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("Contains", &AssetBundle::Contains, {"name"})
        .Method("Unload", &AssetBundle::Unload, {"unloadAllLoadedObjects"});
}

} // namespace engine
