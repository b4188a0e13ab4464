/*
 * Reads one archive entry into memory by two routes. Both Read overloads first try ReadIndexed,
 * which answers from the name index or returns nothing; in that case they open the same archive
 * with libzip and go through ReadNamed to ReadIndex. Outcomes travel as a Result holding bytes,
 * error text and failure kind, and only the ReadLogged calls write to the log.
 */
#include "engine/content/ZipEntryReader.h"

#include "engine/content/ZipIndex.h"
#include "engine/core/Log.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace engine
{
namespace
{

using Bytes = std::vector<std::uint8_t>;
using Result = ZipEntryReader::Result;
using Failure = ZipEntryReader::Failure;

// zip_discard frees the archive without writing anything back, which suits archives that are only
// read.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

Result Missing()
{
    Result result;
    result.failure = Failure::NoEntry;
    return result;
}

// Callers choose between no bytes and an empty vector: without the last argument there is no value
// at all, while `Bytes()` says the entry was found but gave no data.
Result Failed(Failure failure, std::string error, std::optional<Bytes> bytes = std::nullopt)
{
    Result result;
    result.failure = failure;
    result.error = std::move(error);
    result.bytes = std::move(bytes);
    return result;
}

std::string TooLargeText(std::string_view name, std::uint64_t declared, std::uint64_t limit)
{
    return fmt::format("zip entry {} declares {} bytes, more than the limit of {}", name, declared, limit);
}

Result ReadNamed(zip_t* archive, const std::string& entryName, std::uint64_t limit)
{
    const zip_int64_t index = zip_name_locate(archive, entryName.c_str(), 0);
    if (index < 0)
        return Missing();
    return ZipEntryReader::ReadIndex(archive, static_cast<std::uint64_t>(index), limit);
}

// The answer through the archive's cached name index, or nothing when the archive library must decide:
// the index does not cover the archive, or the entry did not read cleanly.
std::optional<Result> ReadIndexed(const std::shared_ptr<const ZipIndex>& index, const std::string& entryName,
                                  std::uint64_t limit, const ZipIndex::ReadAt& read)
{
    if (!index || !index->Usable())
        return std::nullopt;
    const ZipIndex::Entry* entry = index->Find(entryName);
    // A usable index has the last word on absence, so a missing name does not reach libzip. A
    // failed read below does, and libzip then reads the entry afresh and supplies the error text.
    if (!entry)
        return Missing();
    if (entry->size > limit)
        return Failed(Failure::TooLarge, TooLargeText(entryName, entry->size, limit), Bytes());
    ZipIndex::Read got = index->ReadEntry(*entry, entryName, read);
    if (!got.error.empty())
        return std::nullopt;
    Result result;
    result.bytes = std::move(got.bytes);
    return result;
}

// Goes by the error text, not the failure kind: a missing entry has no text, so it passes without
// a log line.
std::optional<Bytes> LogAndReturn(Result result)
{
    if (!result.error.empty())
        Log::Error(result.error);
    return std::move(result.bytes);
}

} // namespace

Result ZipEntryReader::ReadIndex(zip_t* archive, std::uint64_t index, std::uint64_t limit)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return Failed(Failure::Damaged, fmt::format("zip entry {}: {}", index, zip_strerror(archive)));
    const char* name = stat.valid & ZIP_STAT_NAME ? stat.name : "";
    // An unknown size counts as 0, so any data in such an entry ends in the "longer than its
    // declared" error.
    const std::uint64_t declared = stat.valid & ZIP_STAT_SIZE ? stat.size : 0;
    if (declared > limit)
        return Failed(Failure::TooLarge, TooLargeText(name, declared, limit), Bytes());
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return Failed(Failure::Damaged, fmt::format("zip entry {}: {}", name, zip_strerror(archive)),
                      Bytes());
    Result result;
    result.bytes.emplace();
    Bytes& bytes = *result.bytes;
    // Grow with the data that really arrives, so a false declared size cannot reserve the memory.
    bytes.resize(static_cast<size_t>(std::min<std::uint64_t>(declared, 1u << 20)));
    std::uint64_t filled = 0;
    while (true)
    {
        if (filled == bytes.size())
        {
            if (filled >= declared)
            {
                // Read one byte more to tell an honest end from an entry longer than it says.
                char extra;
                // Reading up to the end also makes libzip compare the checksum, so a mismatch can
                // come back here as a negative count although all declared bytes arrived.
                const zip_int64_t more = zip_fread(file, &extra, 1);
                if (more > 0)
                    result.error =
                        fmt::format("zip entry {} is longer than its declared {} bytes", name, declared);
                else if (more < 0)
                    result.error = fmt::format("zip entry {}: {}", name, zip_file_strerror(file));
                break;
            }
            // Doubles up to the declared size: an entry of 3145728 bytes gets 1048576, then
            // 2097153, then 3145728. As filled is below declared here, the buffer always gains
            // room.
            bytes.resize(static_cast<size_t>(std::min<std::uint64_t>(declared, bytes.size() * 2 + 1)));
        }
        const zip_int64_t got = zip_fread(file, bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
        {
            result.error = fmt::format("zip entry {}: {}", name, zip_file_strerror(file));
            break;
        }
        if (got == 0)
        {
            if (filled < declared)
                result.error =
                    fmt::format("zip entry {} ends after {} of its {} bytes", name, filled, declared);
            break;
        }
        filled += static_cast<std::uint64_t>(got);
    }
    zip_fclose(file);
    // Cuts the buffer to what arrived: an entry that declares 100 bytes and ends after 10 keeps
    // those 10, with the failure set beside them.
    bytes.resize(static_cast<size_t>(filled));
    if (!result.error.empty())
        result.failure = Failure::Damaged;
    return result;
}

Result ZipEntryReader::Read(const std::string& archivePath, const std::string& entryName, std::uint64_t limit)
{
    // Opened once, without blocking, and checked on the open file, so a FIFO put in the archive's
    // place cannot hold the caller; the index and the archive library both read this descriptor.
    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed(Failure::NoArchive,
                      fmt::format("cannot open archive {}: {}", archivePath, std::strerror(errno)));
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return Failed(Failure::NoArchive,
                      fmt::format("cannot open archive {}: not a regular file", archivePath));
    }
    // The index route leaves the descriptor with this function, so it is closed here; if there is
    // no answer it must stay open for libzip.
    if (std::optional<Result> fast =
            ReadIndexed(ZipIndex::OfFile(archivePath, fd), entryName, limit, ZipIndex::FileReader(fd)))
    {
        ::close(fd);
        return std::move(*fast);
    }
    int code = 0;
    // Takes the descriptor over when it opens the archive.
    ArchivePtr archive(zip_fdopen(fd, 0, &code));
    // On failure the descriptor is still ours to close; on success the archive owns it, and
    // closing it here too would close it twice.
    if (!archive)
    {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Result result = Failed(Failure::NoArchive, fmt::format("cannot open archive {}: {}", archivePath,
                                                               zip_error_strerror(&error)));
        zip_error_fini(&error);
        return result;
    }
    return ReadNamed(archive.get(), entryName, limit);
}

Result ZipEntryReader::Read(const Bytes& data, const std::string& entryName, std::uint64_t limit)
{
    const ZipIndex::ReadAt read = [&data](std::uint64_t offset, void* out, size_t length)
    {
        // Comparing the length with what is left avoids a sum that could overflow: with 100 bytes
        // and offset 90, a length of 20 is refused because only 10 remain.
        if (offset > data.size() || length > data.size() - offset)
            return false;
        std::memcpy(out, data.data() + offset, length);
        return true;
    };
    if (std::optional<Result> fast = ReadIndexed(ZipIndex::Build(data.size(), read), entryName, limit, read))
        return std::move(*fast);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which it uses without copying, so `data` must
    // outlive the archive; the archive is gone when this call returns.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    zip_t* raw = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!raw)
    {
        // The archive takes over the source only when it opens, so a failed open leaves it to be
        // freed here.
        if (source)
            zip_source_free(source);
        Result result =
            Failed(Failure::NoArchive, fmt::format("cannot open archive: {}", zip_error_strerror(&error)));
        // The message is formatted before this, because its text may belong to the error object.
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);
    ArchivePtr archive(raw);
    return ReadNamed(archive.get(), entryName, limit);
}

std::optional<Bytes> ZipEntryReader::ReadLogged(const std::string& archivePath, const std::string& entryName)
{
    return LogAndReturn(Read(archivePath, entryName));
}

std::optional<Bytes> ZipEntryReader::ReadLogged(const Bytes& archive, const std::string& entryName)
{
    return LogAndReturn(Read(archive, entryName));
}

} // namespace engine
