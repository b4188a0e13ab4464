/*
 * Writes files below a root folder by walking descriptors instead of resolving whole paths. Create
 * checks the name, opens the folders one by one and returns a File that owns two descriptors: the
 * target's folder and the temporary file in it. Write fills the temporary, and Commit renames it
 * over the target; Abandon, which the destructor also calls, removes it. Failures are thrown as
 * Error, with errno saved before any cleanup that could change it.
 */
#include "engine/content/ConfinedFolder.h"

#include "engine/core/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine
{

namespace
{

std::string Reason(int error)
{
    return std::strerror(error);
}

// Why opening `name` in `dir` without following links failed, in words that name the path.
[[noreturn]] void Refuse(int dir, const std::string& name, const std::string& shown, int error)
{
    // The error number alone does not tell a link from an ordinary obstacle: opening a link with
    // O_NOFOLLOW can give ELOOP or ENOTDIR, and O_EXCL gives EEXIST for one. The name is therefore
    // examined again, without following it, to choose the message. The number comes in as an
    // argument because fstatat may overwrite errno.
    struct stat st
    {
    };
    if ((error == ELOOP || error == ENOTDIR || error == EEXIST) &&
        ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        throw Error("refusing to write through the link " + shown);
    if (error == ENOTDIR)
        throw Error("cannot write " + shown + ": a part of the path is not a folder");
    throw Error("cannot write " + shown + ": " + Reason(error));
}

// Owns one descriptor during the walk in Create, so that an exception on the way closes the folder
// reached so far. A negative value means it owns nothing.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_Fd(fd) {}
    ~Fd()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_Fd; }
    // Gives up ownership without closing; the caller must close the descriptor from then on.
    int Release()
    {
        int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }
    void Reset(int fd)
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = fd;
    }

private:
    int m_Fd;
};

} // namespace

ConfinedFolder::File::File(File&& other) noexcept
    : m_Dir(other.m_Dir), m_Fd(other.m_Fd), m_Leaf(std::move(other.m_Leaf)), m_Path(std::move(other.m_Path)),
      m_Written(other.m_Written)
{
    // The moved-from File must own nothing, or its destructor would close these descriptors and
    // delete the temporary file that now belongs to this one.
    other.m_Dir = other.m_Fd = -1;
}

ConfinedFolder::File& ConfinedFolder::File::operator=(File&& other) noexcept
{
    if (this != &other)
    {
        // The write this object had in progress is dropped first, temporary file included;
        // otherwise its descriptors would leak when overwritten below.
        Abandon();
        m_Dir = other.m_Dir;
        m_Fd = other.m_Fd;
        m_Leaf = std::move(other.m_Leaf);
        m_Path = std::move(other.m_Path);
        m_Written = other.m_Written;
        other.m_Dir = other.m_Fd = -1;
    }
    return *this;
}

ConfinedFolder::File::~File()
{
    Abandon();
}

void ConfinedFolder::File::Write(const void* data, size_t size)
{
    if (m_Fd < 0)
        throw Error("cannot write " + m_Path + ": the file is not open");
    const char* p = static_cast<const char*>(data);
    // The system may accept fewer bytes than asked, so the pointer and the remaining size advance
    // by what was taken: with 10 bytes and a first write of 4, the next one starts at offset 4
    // with 6 left.
    while (size > 0)
    {
        ssize_t n = ::write(m_Fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Size is above zero here, so a result of 0 means no progress; it is reported as a full
        // disk rather than retried forever. After a failure the File is closed, and a further
        // Write or Commit throws.
        if (n <= 0)
        {
            int e = n < 0 ? errno : ENOSPC;
            Abandon();
            throw Error("cannot write " + m_Path + ": " + Reason(e));
        }
        p += n;
        size -= size_t(n);
        m_Written += uint64_t(n);
    }
}

void ConfinedFolder::File::Commit()
{
    if (m_Fd < 0)
        throw Error("cannot write " + m_Path + ": the file is not open");
    // The descriptor is given up before close so that it cannot be closed twice. Abandon removes
    // the temporary only while m_Fd is open, which is why the failure paths below unlink it
    // themselves and use Abandon just to close the folder.
    int fd = m_Fd;
    m_Fd = -1;
    const std::string temp = m_Leaf + TEMP_SUFFIX;
    if (::close(fd) != 0)
    {
        int e = errno;
        ::unlinkat(m_Dir, temp.c_str(), 0);
        Abandon();
        throw Error("cannot write " + m_Path + ": " + Reason(e));
    }
    // The target may have become a link since it was opened; a rename replaces the link itself and
    // never writes through it, but a planted link is refused rather than silently replaced.
    struct stat st
    {
    };
    if (::fstatat(m_Dir, m_Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    {
        ::unlinkat(m_Dir, temp.c_str(), 0);
        Abandon();
        throw Error("refusing to write through the link " + m_Path);
    }
    // Both names are relative to the same open folder, so the rename stays within one file system
    // and replaces the target in a single step; a reader sees the old file or the new one.
    if (::renameat(m_Dir, temp.c_str(), m_Dir, m_Leaf.c_str()) != 0)
    {
        int e = errno;
        ::unlinkat(m_Dir, temp.c_str(), 0);
        Abandon();
        throw Error("cannot replace " + m_Path + ": " + Reason(e));
    }
    ::close(m_Dir);
    // With both descriptors at -1 the destructor has nothing left to undo, and a second Commit
    // throws.
    m_Dir = -1;
}

void ConfinedFolder::File::Abandon()
{
    // The temporary must be removed before m_Dir is closed, since its name is relative to that
    // folder. Repeated calls do nothing because both members are set to -1.
    if (m_Fd >= 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
        ::unlinkat(m_Dir, (m_Leaf + TEMP_SUFFIX).c_str(), 0);
    }
    if (m_Dir >= 0)
    {
        ::close(m_Dir);
        m_Dir = -1;
    }
}

ConfinedFolder::ConfinedFolder(std::string root) : m_Root(std::move(root))
{
    // An empty root means the current folder. The closing slash is what lets RelativeOf compare
    // plain prefixes: "data" becomes "data/", so "database/x" does not count as being below it.
    if (m_Root.empty())
        m_Root = "./";
    if (m_Root.back() != '/')
        m_Root.push_back('/');
}

std::string_view ConfinedFolder::RelativeOf(std::string_view path) const
{
    // The comparison is textual, with no normalizing, and a path equal to the root gives an empty
    // result. The returned view points into the caller's `path`.
    if (path.size() > m_Root.size() && path.compare(0, m_Root.size(), m_Root) == 0)
        return path.substr(m_Root.size());
    return {};
}

ConfinedFolder::File ConfinedFolder::Create(std::string_view relative) const
{
    const std::string shown = m_Root + std::string(relative);
    if (!IsPlainRelative(relative))
        throw Error("cannot write " + shown + ": the name is not a plain path inside " + m_Root);
    std::error_code ec;
    // The error code is not examined here; if the folder could not be made, the open below fails
    // and reports it.
    std::filesystem::create_directories(m_Root, ec);
    Fd dir(::open(m_Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        throw Error("cannot write " + shown + ": cannot open the folder " + m_Root + ": " + Reason(errno));

    size_t start = 0;
    // For "a/b/c.txt" the loop opens "a", then "b" relative to "a", and ends with start at 4,
    // leaving "c.txt" as the leaf. `dir` holds the deepest folder reached so far.
    for (;;)
    {
        size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            break;
        const std::string part(relative.substr(start, slash - start));
        const std::string partShown = m_Root + std::string(relative.substr(0, slash));
        int next = ::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT)
        {
            // EEXIST is accepted because something else may have made the name since the failed
            // open. The second open still refuses a link or a non-folder put there.
            if (::mkdirat(dir.Get(), part.c_str(), 0755) != 0 && errno != EEXIST)
                throw Error("cannot create the folder " + partShown + ": " + Reason(errno));
            next = ::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            Refuse(dir.Get(), part, partShown, errno);
        dir.Reset(next);
        start = slash + 1;
    }

    const std::string leaf(relative.substr(start));
    struct stat st
    {
    };
    // A failed lookup, usually because the target does not exist yet, is not an error; an existing
    // regular file passes and is replaced at Commit.
    if (::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(st.st_mode))
            throw Error("refusing to write through the link " + shown);
        if (S_ISDIR(st.st_mode))
            throw Error("cannot write " + shown + ": a folder has that name");
    }
    const std::string temp = leaf + TEMP_SUFFIX;
    // A temporary left by an earlier run (or planted as a link) is removed first; O_NOFOLLOW with
    // O_EXCL then guarantees the file written is the one just made.
    ::unlinkat(dir.Get(), temp.c_str(), 0);
    int fd = ::openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        Refuse(dir.Get(), temp, shown + TEMP_SUFFIX, errno);
    File file;
    // The File keeps the folder open, so Commit and Abandon act in this same folder even if its
    // path is renamed meanwhile.
    file.m_Dir = dir.Release();
    file.m_Fd = fd;
    file.m_Leaf = leaf;
    file.m_Path = shown;
    return file;
}

void ConfinedFolder::WriteWhole(std::string_view relative, const void* data, size_t size) const
{
    File file = Create(relative);
    file.Write(data, size);
    file.Commit();
}

bool ConfinedFolder::IsPlainRelative(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: "a/b/" has size 4, start
    // reaches 4, and the last part is empty, so the name is refused. For "a/b" start goes from 2
    // to 4, past the size of 3, and the loop ends.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part)
            if (c == '\\' || c == '\0')
                return false;
        start = end + 1;
    }
    return true;
}

} // namespace engine
