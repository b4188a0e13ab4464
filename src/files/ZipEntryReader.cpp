/*
 * Reads one archive entry into memory, from an archive file or from archive bytes. A lookup
 * through a name index is tried first, and libzip takes over when the index cannot be used or the
 * entry does not read without error. Results keep bytes and error apart: neither is set for a
 * missing entry, and both can be set when reading breaks off midway. The ReadZipBytes forms log
 * the error and pass on whatever bytes there are.
 */
#include "files/ZipEntryReader.h"

#include "engine/core/Log.h"
#include "files/ZipIndex.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <memory>
#include <unistd.h>

namespace Tessary
{
namespace
{

// The archives are only read here, so discarding is enough and there is nothing to commit.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// A name that is not found gives a result with neither bytes nor error, which is how callers tell
// it from a failure.
ZipEntryReader::Result ReadNamed(zip_t* archive, const std::string& entryName)
{
    const zip_int64_t index = zip_name_locate(archive, entryName.c_str(), 0);
    if (index < 0)
        return {};
    return ZipEntryReader::ReadIndex(archive, static_cast<std::uint64_t>(index));
}

// The answer through the archive's cached name index, or nothing when the archive library must decide:
// the index does not cover the archive, or the entry did not read cleanly.
std::optional<ZipEntryReader::Result> ReadIndexed(const std::shared_ptr<const ZipIndex>& index,
                                                  const std::string& entryName, const ZipIndex::ReadAt& read)
{
    if (!index || !index->Usable())
        return std::nullopt;
    const ZipIndex::Entry* entry = index->Find(entryName);
    // A usable index is trusted to be complete, so a miss is a final answer and libzip is not
    // asked.
    if (!entry)
        return ZipEntryReader::Result{};
    ZipIndex::Read got = index->ReadEntry(*entry, entryName, read);
    // The index's error is dropped; libzip reads the entry again and its outcome is the one
    // reported.
    if (!got.error.empty())
        return std::nullopt;
    ZipEntryReader::Result result;
    result.bytes = std::move(got.bytes);
    return result;
}

// An error does not empty the answer: an entry that broke off midway is logged and its partial
// bytes are still returned. A missing entry gives nothing and logs nothing.
std::optional<Bytes> LogAndReturn(ZipEntryReader::Result result)
{
    if (!result.error.empty())
        engine::Log::Error(result.error);
    return std::move(result.bytes);
}

} // namespace

ZipEntryReader::Result ZipEntryReader::ReadIndex(zip_t* archive, std::uint64_t index)
{
    Result result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
    {
        result.error = fmt::format("zip entry {}: {}", index, zip_strerror(archive));
        return result;
    }
    const char* name = stat.valid & ZIP_STAT_NAME ? stat.name : "";
    // Fields not marked valid hold no usable value, so an unknown size counts as 0.
    const std::uint64_t declared = stat.valid & ZIP_STAT_SIZE ? stat.size : 0;
    // From here on the entry is known to exist, so bytes is set even if it stays empty.
    result.bytes.emplace();
    if (declared > MAX_ENTRY_BYTES)
    {
        result.error =
            fmt::format("zip entry {} declares {} bytes, more than can be read into memory", name, declared);
        return result;
    }
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
    {
        result.error = fmt::format("zip entry {}: {}", name, zip_strerror(archive));
        return result;
    }
    Bytes& bytes = *result.bytes;
    // Grow with the data that really arrives, so a false declared size cannot reserve the memory.
    bytes.resize(static_cast<size_t>(std::min<std::uint64_t>(declared, 1u << 20)));
    std::uint64_t filled = 0;
    // The buffer grows only when full. For 3,000,000 declared bytes it goes from 1,048,576 to
    // 2,097,153 and then to 3,000,000, as the declared size caps it. With 0 declared, the first
    // pass goes straight to the end check.
    while (true)
    {
        if (filled == bytes.size())
        {
            if (filled >= declared)
            {
                // Read one byte more to tell an honest end from an entry longer than it says.
                char extra;
                // Reading at the end also lets libzip compare the checksum, and a mismatch arrives
                // as a negative count.
                const zip_int64_t more = zip_fread(file, &extra, 1);
                if (more > 0)
                    result.error =
                        fmt::format("zip entry {} is longer than its declared {} bytes", name, declared);
                else if (more < 0)
                    result.error = fmt::format("zip entry {}: {}", name, zip_file_strerror(file));
                break;
            }
            bytes.resize(static_cast<size_t>(std::min<std::uint64_t>(declared, bytes.size() * 2 + 1)));
        }
        const zip_int64_t got = zip_fread(file, bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
        {
            result.error = fmt::format("zip entry {}: {}", name, zip_file_strerror(file));
            break;
        }
        // The request was for at least one byte, so zero means the data has ended before the
        // buffer was full.
        if (got == 0)
        {
            if (filled < declared)
                result.error =
                    fmt::format("zip entry {} ends after {} of its {} bytes", name, filled, declared);
            break;
        }
        filled += static_cast<std::uint64_t>(got);
    }
    // Closed only after the loop, because the error texts above are taken from the open file.
    zip_fclose(file);
    // Cuts off the part of the buffer that was never filled, also after an error.
    bytes.resize(static_cast<size_t>(filled));
    return result;
}

ZipEntryReader::Result ZipEntryReader::Read(const std::string& archivePath, const std::string& entryName)
{
    {
        // A failed open is not reported here; the libzip path below tries again and supplies the
        // error text.
        const int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            const ZipIndex::ReadAt read = [fd](std::uint64_t offset, void* out, size_t length)
            {
                size_t done = 0;
                while (done < length)
                {
                    // pread may deliver less than asked, so the loop continues from done. It takes
                    // an explicit offset and leaves the descriptor's position alone.
                    const ssize_t got = ::pread(fd, static_cast<char*>(out) + done, length - done,
                                                static_cast<off_t>(offset + done));
                    // Zero is the end of the file: a range that cannot be filled completely counts
                    // as a failed read.
                    if (got <= 0)
                        return false;
                    done += static_cast<size_t>(got);
                }
                return true;
            };
            // The index and the reads share one descriptor, so it must stay open until this call
            // returns.
            std::optional<Result> fast = ReadIndexed(ZipIndex::OfFile(archivePath, fd), entryName, read);
            ::close(fd);
            if (fast)
                return std::move(*fast);
        }
    }
    int code = 0;
    ArchivePtr archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!archive)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Result result;
        result.error = fmt::format("cannot open archive {}: {}", archivePath, zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    return ReadNamed(archive.get(), entryName);
}

ZipEntryReader::Result ZipEntryReader::Read(const Bytes& data, const std::string& entryName)
{
    const ZipIndex::ReadAt read = [&data](std::uint64_t offset, void* out, size_t length)
    {
        // Compares against the remaining space, since offset + length could wrap around. With 100
        // bytes, offset 90 and length 20 fail because only 10 remain.
        if (offset > data.size() || length > data.size() - offset)
            return false;
        std::memcpy(out, data.data() + offset, length);
        return true;
    };
    if (std::optional<Result> fast = ReadIndexed(ZipIndex::Build(data.size(), read), entryName, read))
        return std::move(*fast);
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is borrowed, not copied; data outlives the archive, which is gone when this
    // function returns.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    zip_t* raw = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!raw)
    {
        // A failed open does not take over the source, so it is freed here.
        if (source)
            zip_source_free(source);
        Result result;
        result.error = fmt::format("cannot open archive: {}", zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);
    // Owned from here on, so the archive is discarded once the entry has been read into its own
    // buffer.
    ArchivePtr archive(raw);
    return ReadNamed(archive.get(), entryName);
}

std::optional<Bytes> ZipEntryReader::ReadZipBytes(const std::string& pathRoot,
                                                  const std::string& relativeFileName)
{
    return LogAndReturn(Read(pathRoot, relativeFileName));
}

std::optional<Bytes> ZipEntryReader::ReadZipBytes(const Bytes& archive, const std::string& relativeFileName)
{
    return LogAndReturn(Read(archive, relativeFileName));
}

} // namespace Tessary
