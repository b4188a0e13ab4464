// Unpacks every entry of an open archive into one folder and never outside it: absolute names, names
// that climb out with "..", symbolic link entries and paths through a link leading out of the folder are
// skipped with a warning; an archive that declares more bytes than the disk has free is refused, and no
// entry is written beyond its declared size. Each file is written to a temporary name and then renamed.
#pragma once

#include "engine/core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

typedef struct zip zip_t;

namespace Tessary
{

class ZipExtractor
{
public:
    ZipExtractor(std::string root, size_t blockSize);

    // Raises engine::Error on the first failure; the files already written stay.
    void ExtractAll(zip_t* archive);

    // The output path of the entry being written, or of the last one written.
    const std::string& CurrentPath() const { return m_CurrentPath; }
    size_t SkippedCount() const { return m_Skipped; }
    size_t WrittenCount() const { return m_Written; }

    // The entry name as a clean relative path with "/" separators ("\\" counts as one), or nothing when
    // it is absolute or climbs out of the folder. Folder entries keep no trailing "/".
    static std::optional<std::string> SafeRelativeName(std::string_view entryName);

private:
    void CheckDiskSpace(zip_t* archive) const;
    // Makes sure root/relative is a folder inside the root; false when it leads out through a link.
    bool EnsureFolder(const std::string& relative);
    void WriteEntry(zip_t* archive, std::uint64_t index, const std::string& relative);
    void Skip(std::string_view why, std::string_view name);

    std::string m_Root;
    std::string m_RootReal;
    size_t m_BlockSize;
    std::string m_CurrentPath;
    std::unordered_set<std::string> m_Folders;
    size_t m_Skipped = 0;
    size_t m_Written = 0;
};

} // namespace Tessary
