/*
 * Writes files below a root folder by holding folder descriptors and naming each thing relative to
 * the one above it. Create checks the name, has OpenBelow walk or reuse the folders, makes a
 * temporary file there and hands out a File; Write fills it and Commit renames it into place,
 * while a File dropped earlier removes its temporary. Copies of a ConfinedFolder share the root
 * and the last folder through one record guarded by a mutex, and a File keeps its own folder open
 * until it is committed or abandoned.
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
    struct stat st
    {
    };
    // ENOTDIR can mean either a link or a plain file where a folder was expected, because the
    // folders are opened with O_DIRECTORY and O_NOFOLLOW together; the entry is looked at, without
    // following it, to pick the right message.
    if ((error == ELOOP || error == ENOTDIR || error == EEXIST) &&
        ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        throw Error("refusing to write through the link " + shown);
    if (error == ENOTDIR)
        throw Error("cannot write " + shown + ": a part of the path is not a folder");
    throw Error("cannot write " + shown + ": " + Reason(error));
}

} // namespace

OpenFolder::~OpenFolder()
{
    if (fd >= 0)
        ::close(fd);
}

ConfinedFolder::File::File(File&& other) noexcept
    : m_Dir(std::move(other.m_Dir)), m_Fd(other.m_Fd), m_Leaf(std::move(other.m_Leaf)),
      m_Path(std::move(other.m_Path)), m_Written(other.m_Written)
{
    // The descriptor is the mark of ownership: the source is set to -1 so that its destructor
    // neither closes the file nor removes the temporary.
    other.m_Fd = -1;
}

ConfinedFolder::File& ConfinedFolder::File::operator=(File&& other) noexcept
{
    if (this != &other)
    {
        // This file's own unfinished temporary is closed and removed before the other's members
        // are taken, or its descriptor would be lost.
        Abandon();
        m_Dir = std::move(other.m_Dir);
        m_Fd = other.m_Fd;
        m_Leaf = std::move(other.m_Leaf);
        m_Path = std::move(other.m_Path);
        m_Written = other.m_Written;
        other.m_Fd = -1;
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
    // The system may take fewer bytes than asked, so the loop goes on from where it stopped: of
    // 10000 bytes with 4096 taken, the next call gets 5904. A size of zero writes nothing.
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t n = ::write(m_Fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // errno is saved first because closing and unlinking in Abandon may change it; a write
            // that takes nothing without an error is reported as a full disk.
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
    const int dir = m_Dir->fd;
    int fd = m_Fd;
    // Cleared before the checks below can throw, so the destructor will not close the descriptor
    // twice; from here each failing path removes the temporary itself.
    m_Fd = -1;
    const std::string temp = m_Leaf + TEMP_SUFFIX;
    // Some file systems report a failed write only at close, so its result decides whether the
    // bytes may replace the target.
    if (::close(fd) != 0)
    {
        int e = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        m_Dir.reset();
        throw Error("cannot write " + m_Path + ": " + Reason(e));
    }
    // A rename replaces a link itself and never writes through it, but a link planted at the
    // target is refused rather than silently replaced; this is the one look at the target.
    struct stat st
    {
    };
    if (::fstatat(dir, m_Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    {
        ::unlinkat(dir, temp.c_str(), 0);
        m_Dir.reset();
        if (S_ISLNK(st.st_mode))
            throw Error("refusing to write through the link " + m_Path);
        if (S_ISDIR(st.st_mode))
            throw Error("cannot write " + m_Path + ": a folder has that name");
        throw Error("cannot write " + m_Path + ": something other than a file has that name");
    }
    // Both names are relative to the same open folder, so the target is swapped in one step and
    // the path is not walked again.
    if (::renameat(dir, temp.c_str(), dir, m_Leaf.c_str()) != 0)
    {
        int e = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        m_Dir.reset();
        throw Error("cannot replace " + m_Path + ": " + Reason(e));
    }
    m_Dir.reset();
}

void ConfinedFolder::File::Abandon()
{
    // Nothing is closed or removed when the file is already committed, abandoned or moved from,
    // which lets the destructor, the move assignment and a failing Write all call this.
    if (m_Fd >= 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
        ::unlinkat(m_Dir->fd, (m_Leaf + TEMP_SUFFIX).c_str(), 0);
    }
    m_Dir.reset();
}

ConfinedFolder::ConfinedFolder(std::string root) : m_Root(std::move(root))
{
    // An empty root means the current folder; adding only the slash would make it the root of the
    // file system.
    if (m_Root.empty())
        m_Root = "./";
    if (m_Root.back() != '/')
        m_Root.push_back('/');
}

ConfinedFolder::ConfinedFolder(std::string trusted, std::string_view below)
    : ConfinedFolder(std::move(trusted))
{
    m_Trusted = m_Root;
    std::string rest(below);
    // Leading slashes are dropped and one trailing slash is allowed: with "/data" and "/game/" the
    // root becomes "/data/game/" and the trusted part "/data/".
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    if (!rest.empty() && !IsPlainRelative(rest.back() == '/' ? rest.substr(0, rest.size() - 1) : rest))
        throw Error("not a plain folder inside " + m_Trusted + ": " + rest);
    m_Root += rest;
    if (m_Root.back() != '/')
        m_Root.push_back('/');
}

void ConfinedFolder::OpenRoot() const
{
    OpenBelow({}, m_Root);
}

std::string_view ConfinedFolder::RelativeOf(std::string_view path) const
{
    // Compares text only, with no folding of "..", and gives empty for the root itself; the result
    // still has to pass the check in Create.
    if (path.size() > m_Root.size() && path.compare(0, m_Root.size(), m_Root) == 0)
        return path.substr(m_Root.size());
    return {};
}

std::shared_ptr<const OpenFolder> ConfinedFolder::OpenParts(std::shared_ptr<const OpenFolder> dir,
                                                            std::string_view folder, const std::string& base)
{
    // Walks `folder` one name at a time, each opened in the folder before it; assigning the new
    // holder releases the previous one unless someone else shares it. Empty parts are skipped, so
    // the trailing slash of the root does not matter.
    size_t start = 0;
    while (start < folder.size())
    {
        size_t slash = folder.find('/', start);
        if (slash == std::string_view::npos)
            slash = folder.size();
        const std::string part(folder.substr(start, slash - start));
        start = slash + 1;
        if (part.empty())
            continue;
        const std::string partShown = base + std::string(folder.substr(0, slash));
        int next = ::openat(dir->fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT)
        {
            // EEXIST means something else made the entry in between; the second open then decides
            // whether what is there can be used.
            if (::mkdirat(dir->fd, part.c_str(), 0755) != 0 && errno != EEXIST)
                throw Error("cannot create the folder " + partShown + ": " + Reason(errno));
            next = ::openat(dir->fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            Refuse(dir->fd, part, partShown, errno);
        dir = std::make_shared<const OpenFolder>(next);
    }
    return dir;
}

std::shared_ptr<const OpenFolder> ConfinedFolder::OpenBelow(std::string_view folder,
                                                            const std::string& shown) const
{
    Opened& opened = *m_Opened;
    // Held for the whole walk, so two threads writing through copies cannot pair one's folder name
    // with the other's descriptor.
    std::lock_guard lock(opened.mutex);
    if (opened.last && opened.folder == folder)
        return opened.last;
    if (!opened.root)
    {
        // The host's part of the path may hold links (a home folder on another disk); our own part
        // below it is walked as every folder inside is.
        const std::string& top = m_Trusted.empty() ? m_Root : m_Trusted;
        std::error_code ec;
        std::filesystem::create_directories(top, ec);
        const int root = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            throw Error("cannot write " + shown + ": cannot open the folder " + top + ": " + Reason(errno));
        auto dir = std::make_shared<const OpenFolder>(root);
        if (!m_Trusted.empty())
            dir = OpenParts(dir, std::string_view(m_Root).substr(m_Trusted.size()), m_Trusted);
        opened.root = dir;
    }
    std::shared_ptr<const OpenFolder> dir = OpenParts(opened.root, folder, m_Root);
    // Held until a file goes to another folder: an archive fills its folders one after another, so
    // most files find theirs open, and no more than one folder below the root is ever held.
    opened.folder = std::string(folder);
    opened.last = dir;
    return dir;
}

ConfinedFolder::File ConfinedFolder::Create(std::string_view relative) const
{
    const std::string shown = m_Root + std::string(relative);
    if (!IsPlainRelative(relative))
        throw Error("cannot write " + shown + ": the name is not a plain path inside " + m_Root);
    const size_t slash = relative.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    std::shared_ptr<const OpenFolder> dir = OpenBelow(folder, shown);

    const std::string leaf(relative.substr(slash == std::string_view::npos ? 0 : slash + 1));
    const std::string temp = leaf + TEMP_SUFFIX;
    // O_EXCL with O_NOFOLLOW guarantees the file written is the one just made. A temporary left by
    // an earlier run (or planted as a link) is removed and the file made again.
    int fd = ::openat(dir->fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
    {
        ::unlinkat(dir->fd, temp.c_str(), 0);
        fd = ::openat(dir->fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        Refuse(dir->fd, temp, shown + TEMP_SUFFIX, errno);
    File file;
    file.m_Dir = std::move(dir);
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
    // Running up to and including the end catches a trailing slash: "a/" gives the part "a" and
    // then an empty one, which is refused, while "a/b" ends after its second part.
    size_t start = 0;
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
