/*
 * Walks an open archive's entries in order and maps each name to a path under one root folder.
 * ExtractAll creates the root and resolves its real path first, because the free-space check and
 * the link check both use it. Each entry then passes the link-entry test, SafeRelativeName and
 * EnsureFolder before WriteEntry copies its bytes. A refused entry is counted and skipped, while a
 * failure to create, read or write throws and ends the run. The checked folders and both counters
 * carry over between calls on one object.
 */
#include "files/ZipExtractor.h"

#include "engine/core/Log.h"
#include "files/TempFile.h"

#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Tessary
{
namespace
{

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Compares whole path components, so with root "/data/app" the path "/data/app/x" passes, but
// "/data/application" fails because the character after the prefix is "l". A root of "/" already
// ends in the separator and needs no second one. Both arguments must be resolved paths.
bool IsInside(const std::string& path, const std::string& root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

} // namespace

ZipExtractor::ZipExtractor(std::string root, size_t blockSize)
    : m_Root(std::move(root)), m_BlockSize(blockSize)
{
    // A lone "/" is kept, as an empty root would make IsInside read the back of an empty string.
    while (m_Root.size() > 1 && m_Root.back() == '/')
        m_Root.pop_back();
}

// Resolves the name as text, without looking at the disk, by keeping a stack of components.
// "a/./b/../c" gives "a/c"; "a/../../b" is refused, because the second ".." finds the stack empty.
// A name such as "./" yields an empty string, which means the root itself and differs from
// nothing.
std::optional<std::string> ZipExtractor::SafeRelativeName(std::string_view entryName)
{
    std::string name(entryName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    // A drive letter makes the name absolute on the systems that use them.
    if (name.size() >= 2 && name[1] == ':')
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
        {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
    {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

void ZipExtractor::Skip(std::string_view why, std::string_view name)
{
    ++m_Skipped;
    engine::Log::Warning("decompress skipped {}: {}", why, name);
}

// Adds up the declared uncompressed sizes; an entry without one counts as nothing here. The sum
// stops at UINT64_MAX instead of wrapping, so huge declared sizes can't add up to a small total.
// If the file system can't be queried, extraction goes on without this check.
void ZipExtractor::CheckDiskSpace(zip_t* archive) const
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE))
            total = stat.size > UINT64_MAX - total ? UINT64_MAX : total + stat.size;
    }
    struct statvfs fs;
    if (::statvfs(m_RootReal.c_str(), &fs) != 0)
        return;
    const std::uint64_t avail = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (total > avail)
        throw engine::Error("the archive declares {} bytes, more than the {} bytes free in {}", total, avail,
                            m_Root);
}

// Works from the outermost parent inwards by recursion: "a/b/c" checks "a", then "a/b", then
// itself, so a link is caught at whichever level it stands. Accepted folders are remembered, which
// spares later entries the system calls.
bool ZipExtractor::EnsureFolder(const std::string& relative)
{
    if (relative.empty() || m_Folders.count(relative))
        return true;
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos && !EnsureFolder(relative.substr(0, slash)))
        return false;
    const std::string full = m_Root + "/" + relative;
    struct stat st;
    // lstat looks at the link itself; stat would follow it and hide that the path leaves the root.
    if (::lstat(full.c_str(), &st) != 0)
    {
        if (errno != ENOENT)
            throw engine::Error(SystemError(full));
        // EEXIST is accepted because something else may create the folder between the two calls;
        // the second lstat then decides what is really there.
        if (::mkdir(full.c_str(), 0777) != 0 && errno != EEXIST)
            throw engine::Error(SystemError("cannot create folder " + full));
        if (::lstat(full.c_str(), &st) != 0)
            throw engine::Error(SystemError(full));
    }
    if (S_ISLNK(st.st_mode))
    {
        // A dangling link has no real path, so it counts as leading outside and the entry is
        // skipped. A link that stays inside but points to a file throws instead.
        char* real = ::realpath(full.c_str(), nullptr);
        const bool inside = real && IsInside(real, m_RootReal);
        const bool folder = real && ::stat(real, &st) == 0 && S_ISDIR(st.st_mode);
        std::free(real);
        if (!inside)
            return false;
        if (!folder)
            throw engine::Error("{} is not a folder", full);
    }
    else if (!S_ISDIR(st.st_mode))
        throw engine::Error("{} is a file, not a folder", full);
    m_Folders.insert(relative);
    return true;
}

// Copies one entry into a temporary file beside its target and renames it at the end, so a failure
// halfway leaves an existing target untouched. The parent folder must already have passed
// EnsureFolder.
void ZipExtractor::WriteEntry(zip_t* archive, std::uint64_t index, const std::string& relative)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw engine::Error("{}: {}", m_CurrentPath, zip_strerror(archive));
    // Without a declared size the limit is zero, so only an empty entry gets through.
    const std::uint64_t declared = stat.valid & ZIP_STAT_SIZE ? stat.size : 0;

    struct stat st;
    if (::lstat(m_CurrentPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw engine::Error("{} is a folder, not a file", m_CurrentPath);

    const size_t slash = relative.rfind('/');
    std::string temp;
    // The temporary file shares the target's folder because rename can't move a file across file
    // systems.
    const int fd =
        TempFile::Create(m_Root + (slash == std::string::npos ? "" : "/" + relative.substr(0, slash)), temp);
    if (fd < 0)
        throw engine::Error(SystemError("cannot create " + m_CurrentPath));
    // Runs on every exit, including a throw: closes the descriptor if it is still open and removes
    // the temporary file unless the rename succeeded.
    struct Cleanup
    {
        int fd;
        const std::string& temp;
        bool done = false;
        ~Cleanup()
        {
            if (fd >= 0)
                ::close(fd);
            if (!done)
                ::unlink(temp.c_str());
        }
    } cleanup{fd, temp};

    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw engine::Error("{}: {}", m_CurrentPath, zip_strerror(archive));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    std::unique_ptr<char[]> buffer(new char[m_BlockSize]);
    std::uint64_t total = 0;
    while (true)
    {
        const zip_int64_t got = zip_fread(file, buffer.get(), m_BlockSize);
        if (got < 0)
            throw engine::Error("{}: {}", m_CurrentPath, zip_file_strerror(file));
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        // Checked before the chunk is written, so surplus bytes never reach the disk.
        if (total > declared)
            throw engine::Error("{}: the entry is longer than its declared {} bytes", m_CurrentPath,
                                declared);
        for (zip_int64_t off = 0; off < got;)
        {
            // write may take fewer bytes than asked, so the loop resumes at the first unwritten
            // one.
            const ssize_t put = ::write(fd, buffer.get() + off, static_cast<size_t>(got - off));
            if (put < 0)
            {
                if (errno == EINTR)
                    continue;
                throw engine::Error(SystemError("cannot write " + m_CurrentPath));
            }
            off += put;
        }
    }
    if (total != declared)
        throw engine::Error("{}: the entry ends after {} of its {} bytes", m_CurrentPath, total, declared);
    if (stat.valid & ZIP_STAT_MTIME)
    {
        const timespec times[2] = {{stat.mtime, 0}, {stat.mtime, 0}};
        ::futimens(fd, times);
    }
    if (::close(fd) != 0)
    {
        // The descriptor is given up even when close fails; closing it again could hit one reused
        // elsewhere.
        cleanup.fd = -1;
        throw engine::Error(SystemError("cannot write " + m_CurrentPath));
    }
    cleanup.fd = -1;
    // Replaces an existing file, or a link of that name rather than what it points to. With
    // duplicate names the later entry wins, and both are counted.
    if (::rename(temp.c_str(), m_CurrentPath.c_str()) != 0)
        throw engine::Error(SystemError("cannot create " + m_CurrentPath));
    cleanup.done = true;
    ++m_Written;
}

void ZipExtractor::ExtractAll(zip_t* archive)
{
    std::error_code ec;
    std::filesystem::create_directories(m_Root, ec);
    if (ec)
        throw engine::Error("cannot create folder {}: {}", m_Root, ec.message());
    m_RootReal = std::filesystem::canonical(m_Root, ec).string();
    if (ec)
        throw engine::Error("cannot open folder {}: {}", m_Root, ec.message());
    CheckDiskSpace(archive);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw engine::Error("entry {}: {}", i, zip_strerror(archive));
        const std::string_view name(rawName);
        // Taken from the raw name, because SafeRelativeName drops the trailing separator.
        const bool isFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifts to
        // 0xA1FF, whose type bits 0xA000 are S_IFLNK.
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        {
            Skip("a symbolic link entry", name);
            continue;
        }
        const std::optional<std::string> relative = SafeRelativeName(name);
        if (!relative)
        {
            Skip("an entry outside the target folder", name);
            continue;
        }
        if (relative->empty())
            continue;
        // Set before the folder check, so CurrentPath() already names this entry if EnsureFolder
        // throws.
        m_CurrentPath = m_Root + "/" + *relative;
        const size_t slash = relative->rfind('/');
        const std::string folder = isFolder                     ? *relative
                                   : slash == std::string::npos ? ""
                                                                : relative->substr(0, slash);
        if (!EnsureFolder(folder))
        {
            Skip("an entry through a symbolic link out of the target folder", name);
            continue;
        }
        if (!isFolder)
            WriteEntry(archive, index, *relative);
    }
}

} // namespace Tessary
