// What the update remembers of the local files' digests: for each listed path, the MD5 taken
// earlier together with the file's identity then (size, modification and change times in
// nanoseconds, inode). A remembered digest stands only while the file keeps that identity and was
// last changed before the cache was saved; a file changed within the same clock tick as the save
// could keep its times, so it is hashed again. Anything that rewrites a file (extraction, a
// download, a hand edit) changes its identity, so the cache can go stale but never lie.
//
// Stored as "files.digests" in the data folder: a header line, then one line per file,
// "<size> <mtime ns> <ctime ns> <inode> <md5> <path>". A missing, foreign or damaged file is an
// empty cache; damaged lines are skipped.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tessary
{

class DigestCache
{
public:
    static constexpr const char* FILE_NAME = "files.digests";

    struct Identity
    {
        uint64_t size = 0;
        int64_t modified = 0; // ns since the epoch
        int64_t changed = 0;  // ns since the epoch
        uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // The identity of a regular file; nothing when the path is missing or not a regular file.
    static std::optional<Identity> Identify(const std::string& path);

    // Reads the cache saved in a data folder (path ends in "/").
    static DigestCache Load(const std::string& dataPath);
    // Writes the cache whole (temporary name, then rename); engine::Error when it cannot.
    void Save(const std::string& dataPath) const;
    // The file's text, and back; `trustedBefore` is the time the text was saved (ns).
    std::string Text() const;
    static DigestCache Parse(std::string_view text, int64_t trustedBefore);

    // The remembered digest of a listed path whose file has this identity now, or null.
    const std::string* Find(const std::string& path, const Identity& now) const;
    void Record(const std::string& path, const Identity& identity, std::string digest);
    size_t size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        Identity identity;
        std::string digest;
    };
    std::unordered_map<std::string, Entry> m_Entries;
    // Files changed at or after this time (the saved cache's own modification time) are not trusted.
    int64_t m_TrustedBefore = 0;
};

} // namespace Tessary
