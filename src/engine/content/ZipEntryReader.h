// The one reader of single ZIP entries into memory, for package entries named by "jar:file://" URLs
// and for the file helpers' archive reads alike. A file archive is read through its cached name
// index (ZipIndex) when that covers it, so a read costs the entry's bytes whatever the archive's
// size; anything the index does not cover, or an entry that does not read cleanly through it, goes
// through the archive library. Either way a read never holds more than the entry's declared size,
// refuses a declared size above its limit before allocating, and says what was wrong with a bad
// archive. Large content that must not sit in memory whole is streamed by ContentStream instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace engine
{

class ZipEntryReader
{
public:
    // Entries are read into memory, so a declared size above this is refused instead of allocated.
    static constexpr std::uint64_t MAX_ENTRY_BYTES = 0x7fffffffull;

    enum class Failure : std::uint8_t
    {
        None,
        NoArchive, // the archive cannot be opened or is no archive at all
        NoEntry,   // the archive has no entry of that name
        TooLarge,  // the entry declares more than the read's limit
        Damaged,   // the entry's data is shorter, longer or other than its headers say
    };

    struct Result
    {
        // Nothing when the archive or the entry is missing; when damaged, the bytes read so far.
        std::optional<std::vector<std::uint8_t>> bytes;
        // Empty when the read succeeded or the entry is missing; says what failed otherwise.
        std::string error;
        Failure failure = Failure::None;
    };

    // Does not log; the caller decides what an error means.
    static Result Read(const std::string& archivePath, const std::string& entryName,
                       std::uint64_t limit = MAX_ENTRY_BYTES);
    // The same for an archive held in memory.
    static Result Read(const std::vector<std::uint8_t>& archive, const std::string& entryName,
                       std::uint64_t limit = MAX_ENTRY_BYTES);
    // Entry `index` of an archive the caller opened with the archive library.
    static Result ReadIndex(zip_t* archive, std::uint64_t index, std::uint64_t limit = MAX_ENTRY_BYTES);

    // The entry's bytes, nothing when it is missing; an error is logged and the bytes read so far
    // are returned. What the file helpers' script calls answer.
    static std::optional<std::vector<std::uint8_t>> ReadLogged(const std::string& archivePath,
                                                               const std::string& entryName);
    static std::optional<std::vector<std::uint8_t>> ReadLogged(const std::vector<std::uint8_t>& archive,
                                                               const std::string& entryName);
};

} // namespace engine
