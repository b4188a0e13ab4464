/*
 * Collects assets and file bytes in memory and packs them into a ZIP archive with an index that
 * says which entry holds which asset. AddFile derives the assets from a path and passes them on to
 * AddAsset, which checks for clashes before it stores anything. Build lays a freshly made index
 * over a copy of the files and hands the map to WriteZipArchive, so it changes no member and can
 * run repeatedly.
 */
#include "engine/content/AssetBundleBuilder.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetTypes.h"
#include "engine/core/Error.h"
#include "engine/core/StringUtil.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <fstream>

namespace engine
{

namespace
{
// Accepts "ui/icon.png" but refuses "/icon.png", "C:icon.png" and "ui/../icon.png", which keeps
// entry names under "assets/".
bool IsPlainRelative(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return false;
    for (const std::string& part : StringUtil::Split(path, '/'))
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}
} // namespace

std::vector<uint8_t> WriteZipArchive(const std::map<std::string, std::vector<uint8_t>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw Error("cannot make an archive in memory");
    // The opened archive takes over one reference and drops it on close or discard. This second
    // one keeps the buffer alive so that it can be read back afterwards.
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip)
    {
        zip_source_free(target);
        throw Error("cannot make an archive: {}", zip_error_strerror(&error));
    }
    // Does not return. The error text is copied first because it belongs to the archive that is
    // discarded next.
    auto fail = [&](const std::string& what)
    {
        std::string why = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(target);
        throw Error("cannot write archive entry {}: {}", what, why);
    };
    for (const auto& [name, bytes] : entries)
    {
        // The zero means libzip neither copies nor frees the bytes. It reads them only in
        // zip_close, so `entries` must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!data)
            fail(name);
        zip_int64_t index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0)
        {
            // Only a successful zip_file_add takes over the source, so it is still ours to free
            // here.
            zip_source_free(data);
            fail(name);
        }
        zip_file_set_mtime(zip, zip_uint64_t(index), time_t(AssetBundleBuilder::ENTRY_TIME), 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // The Unix mode sits in the upper 16 bits: a regular file with permissions 0644.
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    if (zip_close(zip) != 0)
    {
        std::string why = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(target);
        throw Error("cannot finish the archive: {}", why);
    }
    std::vector<uint8_t> out;
    zip_stat_t st;
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0)
    {
        out.resize(size_t(st.size));
        zip_int64_t got = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        if (got != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(target);
    // A failed or short read leaves `out` empty. Only an empty `entries` may give an empty result.
    if (out.empty() && !entries.empty())
        throw Error("cannot read back the archive written in memory");
    return out;
}

AssetBundleBuilder::AssetBundleBuilder(std::string bundleName) : m_Name(std::move(bundleName)) {}

void AssetBundleBuilder::AddAsset(const std::string& name, const std::string& type, const std::string& path,
                                  std::vector<uint8_t> bytes)
{
    if (!IsPlainRelative(path))
        throw Error("bundle {}: {} is not a plain relative path", m_Name, path);
    std::string file = "assets/" + path;
    // Names clash without case and regardless of folder: "a/Icon.png" and "b/icon.png" both give a
    // Texture "icon" and throw. A Texture and a Sprite of one name may coexist, as a PNG needs.
    for (const Asset& a : m_Assets)
        if (a.type == type && StringUtil::ToLower(a.name) == StringUtil::ToLower(name))
            throw Error("bundle {}: two assets named {} of type {} ({} and {})", m_Name, name, type, a.file,
                        file);
    m_Assets.push_back({name, type, file});
    m_Files[file] = std::move(bytes);
}

void AssetBundleBuilder::AddFile(const std::string& path, std::vector<uint8_t> bytes)
{
    auto assets = AssetTypes::AssetsOfFile(path);
    for (size_t i = 0; i < assets.size(); ++i)
        AddAsset(assets[i].name, assets[i].type, path, i + 1 == assets.size() ? std::move(bytes) : bytes);
}

std::vector<uint8_t> AssetBundleBuilder::Build(bool withIndex) const
{
    std::map<std::string, std::vector<uint8_t>> entries = m_Files;
    if (withIndex)
    {
        std::vector<Asset> sorted = m_Assets;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Asset& a, const Asset& b)
                  { return std::tie(a.file, a.type, a.name) < std::tie(b.file, b.type, b.name); });
        nlohmann::ordered_json index;
        index["format"] = AssetBundle::FORMAT;
        index["bundle"] = m_Name;
        index["assets"] = nlohmann::ordered_json::array();
        for (const Asset& a : sorted)
            index["assets"].push_back({{"name", a.name}, {"type", a.type}, {"file", a.file}});
        std::string text = index.dump(1) + "\n";
        // Cannot replace a packed file, since those entries start with "assets/".
        entries[AssetBundle::INDEX_ENTRY] = std::vector<uint8_t>(text.begin(), text.end());
    }
    return WriteZipArchive(entries);
}

void AssetBundleBuilder::Write(const std::string& file) const
{
    // Built before the file is opened, so a failed build leaves an existing file untouched.
    std::vector<uint8_t> bytes = Build();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        throw Error("cannot write bundle {}", file);
}

} // namespace engine
