/*
 * Gives libzip an archive through a callback over one file descriptor. Open checks the file,
 * records its size and time in a heap-allocated Source and hands that to the library, which then
 * drives Callback with commands. The Source owns the descriptor, and both live until the library
 * sends ZIP_SOURCE_FREE, normally when the archive is closed.
 */
#include "files/ZipFileSource.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary
{
namespace
{

struct Source
{
    int fd = -1;
    zip_uint64_t size = 0;
    time_t mtime = 0;
    zip_uint64_t offset = 0;
    zip_error_t error;
};

// Stores the error where ZIP_SOURCE_ERROR later fetches it; the -1 only tells the library to ask.
zip_int64_t Fail(Source& s, int zipCode, int systemCode)
{
    zip_error_set(&s.error, zipCode, systemCode);
    return -1;
}

zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    Source& s = *static_cast<Source*>(userdata);
    switch (command)
    {
    case ZIP_SOURCE_OPEN:
        s.offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
    {
        if (s.offset >= s.size)
            return 0;
        // Clamps the request to what is left: at offset 90 of 100, a request for 64 bytes reads
        // 10. The test above keeps the subtraction from wrapping.
        const zip_uint64_t want = length < s.size - s.offset ? length : s.size - s.offset;
        ssize_t got;
        // pread takes its position from the Source, so the descriptor's own file position plays no
        // part. A read interrupted by a signal is repeated.
        do
            got = ::pread(s.fd, data, static_cast<size_t>(want), static_cast<off_t>(s.offset));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return Fail(s, ZIP_ER_READ, errno);
        s.offset += static_cast<zip_uint64_t>(got);
        return got;
    }
    // The descriptor stays open, since the library may open the source again after closing it.
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
    {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = s.size;
        stat->mtime = s.mtime;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, length);
    case ZIP_SOURCE_FREE:
        ::close(s.fd);
        zip_error_fini(&s.error);
        delete &s;
        return 0;
    case ZIP_SOURCE_SEEK:
    {
        // Handles the start, current and end origins and refuses a target outside the file,
        // leaving the offset unchanged.
        const zip_int64_t to = zip_source_seek_compute_offset(s.offset, s.size, data, length, &s.error);
        if (to < 0)
            return -1;
        s.offset = static_cast<zip_uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s.offset);
    // Announces seeking but no write commands, so the library treats the source as seekable and
    // read-only. The -1 ends the argument list.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        return Fail(s, ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace

zip_t* ZipFileSource::Open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = errno == ENOENT ? "No such file" : std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        error = S_ISDIR(st.st_mode) ? "Is a folder, not an archive" : "Not a regular file";
        ::close(fd);
        return nullptr;
    }
    auto* source = new Source;
    source->fd = fd;
    source->size = static_cast<zip_uint64_t>(st.st_size);
    source->mtime = st.st_mtime;
    zip_error_init(&source->error);

    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* zsource = zip_source_function_create(Callback, source, &zerror);
    if (!zsource)
    {
        error = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        // No library source exists yet to own the Source, so the free command is sent by hand to
        // close the descriptor and delete it.
        Callback(source, nullptr, 0, ZIP_SOURCE_FREE);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(zsource, ZIP_RDONLY, &zerror);
    if (!archive)
    {
        error = zip_error_strerror(&zerror);
        // A failed open leaves the source with the caller; freeing it reaches ZIP_SOURCE_FREE.
        // After a successful open the archive owns it, so it must not be freed here.
        zip_source_free(zsource);
    }
    zip_error_fini(&zerror);
    return archive;
}

} // namespace Tessary
