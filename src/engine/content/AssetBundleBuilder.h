// Writes a bundle: the files and the index of the assets they hold. The same inputs always give the
// same bytes (sorted entries, fixed times, fixed compression), so packing twice changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AssetBundleBuilder
{
public:
    explicit AssetBundleBuilder(std::string bundleName);

    // Adds a file under `path` (relative, "/" separated) and the assets it holds, by its extension
    // (see AssetTypes::AssetsOfFile). Throws engine::Error when an asset of the same name and type is
    // already there or the path is not a plain relative path.
    void AddFile(const std::string& path, std::vector<uint8_t> bytes);
    // Adds one asset of an explicit type.
    void AddAsset(const std::string& name, const std::string& type, const std::string& path,
                  std::vector<uint8_t> bytes);

    // The archive; `withIndex` false leaves out the index (tests of damaged bundles).
    std::vector<uint8_t> Build(bool withIndex = true) const;
    void Write(const std::string& file) const;

    const std::string& bundleName() const { return m_Name; }
    size_t AssetCount() const { return m_Assets.size(); }

    // A fixed modification time of every entry (2000-01-01 00:00 UTC).
    static constexpr int64_t ENTRY_TIME = 946684800;

private:
    struct Asset
    {
        std::string name, type, file;
    };
    std::string m_Name;
    std::vector<Asset> m_Assets;
    std::map<std::string, std::vector<uint8_t>> m_Files;
};

// Writes a ZIP archive of named entries in name order with fixed times; shared by the bundle
// builder and the packer (a package file). Throws engine::Error on failure.
std::vector<uint8_t> WriteZipArchive(const std::map<std::string, std::vector<uint8_t>>& entries);

} // namespace engine
