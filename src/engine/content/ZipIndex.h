// The name index of a ZIP archive's central directory, built once per archive file and kept while the
// file is unchanged, so reading one entry costs a lookup and the entry's own bytes whatever the
// archive's size. ZipEntryReader is its one user. Covers stored and deflated entries of plain archives; for
// anything else (ZIP64, encryption, other methods) Usable() is false and the caller goes through the archive
// library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

class ZipIndex
{
public:
    struct Entry
    {
        std::uint64_t localHeaderOffset = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
    };

    // Positioned read of the archive's bytes: true when `length` bytes at `offset` were read.
    using ReadAt = std::function<bool(std::uint64_t offset, void* out, size_t length)>;

    // Positioned reads of an open file.
    static ReadAt FileReader(int fd);
    // The index of the archive file, from the cache when the file has not changed since; null when the
    // file cannot be opened or holds no central directory this index understands.
    static std::shared_ptr<const ZipIndex> OfFile(const std::string& path, int fd);
    // Builds an index; null when the bytes hold no central directory this index understands.
    static std::shared_ptr<const ZipIndex> Build(std::uint64_t archiveSize, const ReadAt& read);

    // False when some entry needs the archive library; lookups then cannot be trusted to be complete.
    bool Usable() const { return m_Usable; }
    const Entry* Find(std::string_view name) const;

    struct Read
    {
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // The entry's content, never more than its declared size; an error leaves the bytes read so far.
    Read ReadEntry(const Entry& entry, std::string_view name, const ReadAt& read) const;

private:
    std::unordered_map<std::string, Entry> m_Entries;
    std::uint64_t m_ArchiveSize = 0;
    bool m_Usable = true;
};

} // namespace engine
