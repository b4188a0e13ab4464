/*
 * Opens a local file or a package entry and hands out its bytes in order. Open picks the source by
 * the URL's prefix and leaves either m_Fd or m_Entry with m_Package set; Read branches on m_Entry,
 * and the destructor releases whichever handles are held. PackageEntries stands apart: it opens
 * the package for itself, lists names and closes it again.
 */
#include "engine/content/ContentStream.h"

#include "engine/content/UrlRead.h"
#include "engine/core/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace engine
{

std::unique_ptr<ContentStream> ContentStream::Open(std::string_view url)
{
    // Handles are stored in the stream as soon as they are open, so a later throw in this function
    // releases them through the destructor.
    std::unique_ptr<ContentStream> stream(new ContentStream());
    stream->m_Url = std::string(url);
    constexpr std::string_view JAR = "jar:file://";
    if (url.substr(0, JAR.size()) == JAR)
    {
        std::string package, entry;
        if (!UrlRead::SplitPackageUrl(url.substr(JAR.size()), package, entry))
            throw Error("a package URL needs '!' before the entry: " + std::string(url));
        // Opened without blocking and checked on the open file, as plain files are below.
        const int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st
        {
        };
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        {
            if (fd >= 0)
                ::close(fd);
            throw Error("cannot open package: " + package);
        }
        int err = 0;
        // On success the archive takes over the descriptor and closes it itself; only on failure
        // does it remain ours to close.
        zip_t* archive = zip_fdopen(fd, 0, &err);
        if (!archive)
        {
            ::close(fd);
            throw Error("cannot open package: " + package);
        }
        stream->m_Package = archive;
        zip_stat_t entryStat;
        zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
        // An entry whose size the package does not state is treated as not found, because Size()
        // would have nothing to report.
        if (index < 0 || zip_stat_index(archive, zip_uint64_t(index), 0, &entryStat) != 0 ||
            !(entryStat.valid & ZIP_STAT_SIZE))
            throw Error("file not found in package: " + entry + " in " + package);
        stream->m_Size = entryStat.size;
        stream->m_Entry = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!stream->m_Entry)
            throw Error("cannot read " + entry + " in package " + package + ": " + zip_strerror(archive));
        return stream;
    }
    const std::string path = UrlRead::FilePathOf(url);
    if (path.empty())
        throw Error("unsupported URL for a content stream: " + std::string(url));
    stream->m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (stream->m_Fd < 0)
        throw Error("cannot open " + path + ": " + std::strerror(errno));
    // The type is checked on the open descriptor rather than on the path, so the file examined is
    // the one that will be read.
    struct stat st
    {
    };
    if (::fstat(stream->m_Fd, &st) != 0)
        throw Error("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw Error("cannot read " + path + ": not a regular file");
    stream->m_Size = uint64_t(st.st_size);
    ::posix_fadvise(stream->m_Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return stream;
}

std::vector<std::string> ContentStream::PackageEntries(const std::string& package, std::string_view prefix)
{
    std::vector<std::string> names;
    int err = 0;
    // The names keep the full entry path, prefix included; an empty prefix matches all entries
    // that have a name.
    zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &err);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
            name && std::string_view(name).substr(0, prefix.size()) == prefix)
            names.emplace_back(name);
    // Discard closes the archive without writing anything back. The names were copied into strings
    // above because libzip's pointers end with the archive.
    zip_discard(archive);
    return names;
}

ContentStream::~ContentStream()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    // The entry is closed before the archive it reads from.
    if (m_Entry)
        zip_fclose(static_cast<zip_file_t*>(m_Entry));
    if (m_Package)
        zip_discard(static_cast<zip_t*>(m_Package));
}

size_t ContentStream::Read(void* buffer, size_t size)
{
    if (m_Entry)
    {
        zip_int64_t got = zip_fread(static_cast<zip_file_t*>(m_Entry), buffer, size);
        if (got < 0)
            throw Error("cannot read " + m_Url + ": " + zip_file_strerror(static_cast<zip_file_t*>(m_Entry)));
        return size_t(got);
    }
    // A read interrupted by a signal is repeated. Otherwise the result is returned as it came, so
    // it may be shorter than `size` before the end; callers should loop until 0.
    for (;;)
    {
        ssize_t got = ::read(m_Fd, buffer, size);
        if (got >= 0)
            return size_t(got);
        if (errno != EINTR)
            throw Error("cannot read " + m_Url + ": " + std::strerror(errno));
    }
}

} // namespace engine
