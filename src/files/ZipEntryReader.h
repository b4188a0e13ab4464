// Reads one entry of a ZIP archive into memory by name (the archive's name index, not a scan); the
// behaviour behind `Util.ReadZipBytes` and the reads of "jar:file://" URLs.
#pragma once

#include "files/Bytes.h"

#include <optional>
#include <string>

typedef struct zip zip_t;

namespace Tessary
{

class ZipEntryReader
{
public:
    // Entries are read into memory, so a declared size above this is refused instead of allocated.
    static constexpr std::uint64_t MAX_ENTRY_BYTES = 0x7fffffffull;

    struct Result
    {
        // Nothing when the archive has no such entry; on a read error, the bytes read so far.
        std::optional<Bytes> bytes;
        // Empty when the read succeeded.
        std::string error;
    };

    // `Util.ReadZipBytes(pathRoot, relativeFileName)`: the entry's bytes, nothing when it is missing;
    // a read error is logged as an error and the bytes read so far are returned.
    static std::optional<Bytes> ReadZipBytes(const std::string& pathRoot,
                                             const std::string& relativeFileName);
    // The same for an archive held in memory.
    static std::optional<Bytes> ReadZipBytes(const Bytes& archive, const std::string& relativeFileName);

    // Does not log; the caller decides what an error means.
    static Result Read(const std::string& archivePath, const std::string& entryName);
    static Result Read(const Bytes& archive, const std::string& entryName);
    // Reads entry `index` of an open archive, never more than its declared size.
    static Result ReadIndex(zip_t* archive, std::uint64_t index);
};

} // namespace Tessary
