/*
 * Parses the central directory of a ZIP archive into a name map and reads single entries back
 * through a positioned-read callback. OfFile looks for a matching index in a small mutex-guarded
 * cache and calls Build on a miss; Find then yields an Entry that ReadEntry turns into checked
 * bytes. A null index means the bytes could not be parsed, while an index with Usable() false was
 * recognised but has to go through the library. Indexes are shared and const, so one dropped from
 * the cache lives on while a caller holds it.
 */
#include "engine/content/ZipIndex.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine
{
namespace
{

constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr std::uint32_t LOCAL_SIGNATURE = 0x04034b50;
// These are the fixed parts of the records. Names, extra fields and comments follow them, with
// lengths taken from 16-bit fields inside the fixed part.
constexpr size_t END_SIZE = 22;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t MAX_COMMENT = 0xFFFF;
// Archives whose index is kept; a few cover the package and the bundles a game reads from.
constexpr size_t CACHE_SIZE = 8;

std::uint16_t U16(const unsigned char* p)
{
    // Assembled byte by byte, so the pointer needs no alignment and the result does not depend on
    // the host's byte order. The bytes 0x50 0x4b give 0x4b50.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const unsigned char* p)
{
    // The bytes are widened to unsigned before the shift, since a promoted int shifted by 24 could
    // reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// An index together with the identity of the file it was built from. All the stat fields must
// match for a hit, so replacing, resizing or touching the file leads to a rebuild.
struct CacheEntry
{
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec mtime;
    struct timespec ctime;
    std::shared_ptr<const ZipIndex> index;
};

std::mutex g_CacheMutex;
// Ordered from most to least recently used, and accessed under g_CacheMutex.
std::list<CacheEntry> g_Cache;

} // namespace

std::shared_ptr<const ZipIndex> ZipIndex::Build(std::uint64_t archiveSize, const ReadAt& read)
{
    // Besides rejecting files too short for an end record, this keeps tail - END_SIZE below from
    // wrapping around.
    if (archiveSize < END_SIZE)
        return nullptr;
    // The comment length is a 16-bit field, so the end record starts within the last 22 + 65535 =
    // 65557 bytes. A shorter archive is read whole.
    const size_t tail = static_cast<size_t>(std::min<std::uint64_t>(archiveSize, END_SIZE + MAX_COMMENT));
    std::vector<unsigned char> buffer(tail);
    if (!read(archiveSize - tail, buffer.data(), tail))
        return nullptr;
    // The end record is the last signature whose comment runs exactly to the end of the file.
    const unsigned char* end = nullptr;
    // Walks backwards without letting the unsigned index pass zero: a tail of 100 bytes is tried
    // at 78 first and at 0 last.
    for (size_t at = tail - END_SIZE + 1; at-- > 0;)
    {
        const unsigned char* p = buffer.data() + at;
        if (U32(p) == END_SIGNATURE && at + END_SIZE + U16(p + 20) == tail)
        {
            end = p;
            break;
        }
    }
    if (!end)
        return nullptr;
    auto index = std::make_shared<ZipIndex>();
    index->m_ArchiveSize = archiveSize;
    const std::uint16_t count = U16(end + 10);
    const std::uint32_t directorySize = U32(end + 12);
    const std::uint32_t directoryOffset = U32(end + 16);
    // Multi-disk archives and the ZIP64 markers are left to the library.
    if (U16(end + 4) != 0 || U16(end + 6) != 0 || count != U16(end + 8) || count == 0xFFFF ||
        directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
    {
        // The directory is not read in this case, so the index has no entries and Find returns
        // null for every name. Callers have to check Usable() before taking that as absence.
        index->m_Usable = false;
        return index;
    }
    // The directory must end no later than the end record, whose file offset is on the right. The
    // sum is taken in 64 bits so the two 32-bit fields cannot wrap, and the check also bounds the
    // allocation below by the archive's size.
    if (std::uint64_t(directoryOffset) + directorySize >
        archiveSize - tail + static_cast<size_t>(end - buffer.data()))
        return nullptr;
    std::vector<unsigned char> directory(directorySize);
    if (directorySize && !read(directoryOffset, directory.data(), directorySize))
        return nullptr;
    size_t at = 0;
    index->m_Entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The fixed part is checked before its fields are read; the variable part gets its own
        // check once its lengths are known.
        if (at + CENTRAL_SIZE > directory.size())
            return nullptr;
        const unsigned char* p = directory.data() + at;
        if (U32(p) != CENTRAL_SIGNATURE)
            return nullptr;
        const std::uint16_t flags = U16(p + 8);
        Entry entry;
        entry.method = U16(p + 10);
        entry.crc = U32(p + 16);
        entry.compressedSize = U32(p + 20);
        entry.size = U32(p + 24);
        const size_t nameLength = U16(p + 28);
        const size_t extraLength = U16(p + 30);
        const size_t commentLength = U16(p + 32);
        entry.localHeaderOffset = U32(p + 42);
        if (at + CENTRAL_SIZE + nameLength + extraLength + commentLength > directory.size())
            return nullptr;
        std::string name(reinterpret_cast<const char*>(p + CENTRAL_SIZE), nameLength);
        bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Encrypted or ZIP64 entries, other methods, and names in the old code page (which the library
        // converts) go through the library.
        if ((flags & 1) || (entry.method != 0 && entry.method != 8) || entry.compressedSize == 0xFFFFFFFF ||
            entry.size == 0xFFFFFFFF || entry.localHeaderOffset == 0xFFFFFFFF || (!ascii && !(flags & 0x800)))
            index->m_Usable = false;
        // emplace keeps the first entry when a name occurs twice. Entries that make the index
        // unusable are stored too, and parsing goes on.
        index->m_Entries.emplace(std::move(name), entry);
        at += CENTRAL_SIZE + nameLength + extraLength + commentLength;
    }
    return index;
}

ZipIndex::ReadAt ZipIndex::FileReader(int fd)
{
    // The descriptor is captured by value and not owned, so it must stay open for as long as the
    // reader is used. pread leaves the file position alone, so readers sharing a descriptor do not
    // disturb each other.
    return [fd](std::uint64_t offset, void* out, size_t length)
    {
        size_t done = 0;
        while (done < length)
        {
            const ssize_t got =
                ::pread(fd, static_cast<char*>(out) + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // A short read loops on for the rest, but end of file before `length` bytes counts as
            // failure, so true means the buffer was filled.
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    };
}

std::shared_ptr<const ZipIndex> ZipIndex::OfFile(const std::string& path, int fd)
{
    struct stat st;
    // The status comes from the descriptor and not from the path, so it describes the file that
    // will be read even if another one has since been renamed over the path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    {
        // Held for the lookup and released before Build, so parsing one archive does not block
        // lookups of others. Two threads may build the same index at once; the later one replaces
        // the earlier in the cache.
        std::lock_guard lock(g_CacheMutex);
        for (auto it = g_Cache.begin(); it != g_Cache.end(); ++it)
            if (it->path == path && it->device == st.st_dev && it->inode == st.st_ino &&
                it->size == st.st_size && it->mtime.tv_sec == st.st_mtim.tv_sec &&
                it->mtime.tv_nsec == st.st_mtim.tv_nsec && it->ctime.tv_sec == st.st_ctim.tv_sec &&
                it->ctime.tv_nsec == st.st_ctim.tv_nsec)
            {
                // Relinks the node at the front without copying it, which leaves the least
                // recently used entry at the back for eviction.
                g_Cache.splice(g_Cache.begin(), g_Cache, it);
                return it->index;
            }
    }
    auto index = Build(static_cast<std::uint64_t>(st.st_size), FileReader(fd));
    if (!index)
        return nullptr;
    std::lock_guard lock(g_CacheMutex);
    // Drops the outdated index of this path, so a path appears at most once in the cache.
    g_Cache.remove_if([&](const CacheEntry& e) { return e.path == path; });
    g_Cache.push_front({path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, index});
    if (g_Cache.size() > CACHE_SIZE)
        g_Cache.pop_back();
    return index;
}

// The pointer refers into this index's map, so the caller must keep the index alive while using
// it.
const ZipIndex::Entry* ZipIndex::Find(std::string_view name) const
{
    const auto it = m_Entries.find(std::string(name));
    return it == m_Entries.end() ? nullptr : &it->second;
}

ZipIndex::Read ZipIndex::ReadEntry(const Entry& entry, std::string_view name, const ReadAt& read) const
{
    Read result;
    unsigned char local[LOCAL_SIZE];
    if (entry.localHeaderOffset + LOCAL_SIZE > m_ArchiveSize ||
        !read(entry.localHeaderOffset, local, LOCAL_SIZE) || U32(local) != LOCAL_SIGNATURE)
    {
        result.error = fmt::format("zip entry {}: no local header", name);
        return result;
    }
    // The local header must carry the same name: a file rewritten in place within the clock's
    // resolution would otherwise be read through a stale index.
    const size_t nameLength = U16(local + 26);
    std::string localName(nameLength, '\0');
    if (nameLength != name.size() || entry.localHeaderOffset + LOCAL_SIZE + nameLength > m_ArchiveSize ||
        !read(entry.localHeaderOffset + LOCAL_SIZE, localName.data(), nameLength) || localName != name)
    {
        result.error = fmt::format("zip entry {}: the local header names another entry", name);
        return result;
    }
    // The extra field's length is taken from the local header because it may differ from the one
    // in the central directory. This is why the index stores the header's offset and not the
    // data's.
    const std::uint64_t dataOffset = entry.localHeaderOffset + LOCAL_SIZE + nameLength + U16(local + 28);
    // Checked before the buffer is allocated, so a false compressed size cannot ask for more
    // memory than the archive has bytes.
    if (dataOffset + entry.compressedSize > m_ArchiveSize)
    {
        result.error = fmt::format("zip entry {}: the data runs past the end of the archive", name);
        return result;
    }
    std::vector<std::uint8_t> compressed(static_cast<size_t>(entry.compressedSize));
    if (!compressed.empty() && !read(dataOffset, compressed.data(), compressed.size()))
    {
        result.error = fmt::format("zip entry {}: read error", name);
        return result;
    }
    if (entry.method == 0)
    {
        result.bytes = std::move(compressed);
        if (result.bytes.size() != entry.size)
        {
            // Keeps the smaller of the two sizes: 10 stored bytes declared as 4 are cut to 4,
            // while 4 bytes declared as 10 stay 4.
            result.bytes.resize(std::min<size_t>(result.bytes.size(), static_cast<size_t>(entry.size)));
            result.error = fmt::format("zip entry {}: stored size differs from its declared size", name);
            return result;
        }
    }
    else
    {
        z_stream stream{};
        // Negative window bits select raw deflate, since ZIP entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        {
            result.error = fmt::format("zip entry {}: cannot start inflating", name);
            return result;
        }
        // Deflate expands at most about 1032 times, so a declared size beyond that is not believed for
        // the allocation; the output never grows beyond the declared size, whatever the stream holds.
        const std::uint64_t possible = entry.compressedSize * 1032 + 64;
        // For 100 compressed bytes the cap is 103264, so a declared size of 4 GB would still
        // allocate only that much.
        result.bytes.resize(static_cast<size_t>(std::min(entry.size, possible)));
        stream.next_in = compressed.data();
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = result.bytes.data();
        stream.avail_out = static_cast<uInt>(result.bytes.size());
        int status = inflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END && stream.avail_out == 0)
        {
            // Output is full: an honest stream ends here, a longer one is refused.
            unsigned char extra;
            // The spare byte gives zlib room to process an end marker left after the last output
            // byte. If the byte gets filled, the stream holds more than was declared.
            stream.next_out = &extra;
            stream.avail_out = 1;
            status = inflate(&stream, Z_FINISH);
            if (status != Z_STREAM_END || stream.avail_out == 0)
                status = Z_DATA_ERROR;
        }
        // This count can include the spare byte and so exceed the buffer by one, which is why the
        // error path takes the smaller value.
        const size_t produced = static_cast<size_t>(stream.total_out);
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
        {
            result.bytes.resize(std::min(produced, result.bytes.size()));
            result.error =
                fmt::format("zip entry {}: the compressed data is damaged or longer than declared", name);
            return result;
        }
        result.bytes.resize(produced);
        if (produced != entry.size)
        {
            result.error =
                fmt::format("zip entry {} ends after {} of its {} bytes", name, produced, entry.size);
            return result;
        }
    }
    // The checksum covers the uncompressed content. On a mismatch the bytes are still returned, so
    // callers must look at `error` and not at whether `bytes` is empty.
    const uLong crc = crc32(0L, result.bytes.data(), static_cast<uInt>(result.bytes.size()));
    if (crc != entry.crc)
        result.error = fmt::format("zip entry {}: CRC error", name);
    return result;
}

} // namespace engine
