/*
 * Delivers output to a path, either from a memory buffer or from a finished temporary file. Both
 * entry points classify the path first: a missing or regular file goes through a whole-file write
 * or a rename, while a FIFO or character device is opened as it stands and fed the bytes. Any
 * other kind of target is refused, and failures are thrown as Error.
 */
#include "engine/content/OutputFile.h"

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

enum class Target
{
    Missing,
    Regular,
    InPlace, // a FIFO or a character device
};

Target Classify(const std::string& path)
{
    struct stat st
    {
    };
    // lstat examines a symbolic link itself, so even a dangling link is refused below and not
    // taken for a missing file.
    if (::lstat(path.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            return Target::Missing;
        throw Error("cannot write {}: {}", path, std::strerror(errno));
    }
    if (S_ISREG(st.st_mode))
        return Target::Regular;
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return Target::InPlace;
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISLNK(st.st_mode)  ? "a symbolic link"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                                              : "not a regular file";
    throw Error("will not write {}: it is {}, not a regular file, a FIFO or a character device", path, kind);
}

// Opens the FIFO or character device for writing without creating, truncating or replacing it. A
// FIFO nobody reads is an error at once, not a wait for ever.
int OpenInPlace(const std::string& path)
{
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO, and O_NOFOLLOW refuses a link put
    // there since Classify looked.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        throw Error("cannot write {}: {}", path,
                    errno == ENXIO ? "no program reads this FIFO" : std::strerror(errno));
    struct stat st
    {
    };
    // Asks the open descriptor, because the path may have been replaced between the lstat and the
    // open.
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
    {
        ::close(fd);
        throw Error("will not write {}: it changed while being opened", path);
    }
    // Blocking from here: a reader that is slower than we are is waited for.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void WriteAll(int fd, const std::string& path, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;)
    {
        // A write may take only part: if 60 of 100 bytes go, the next round sends 40 from offset
        // 60.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO is reported and the loop cannot spin.
        if (n <= 0)
            throw Error("cannot write {}: {}", path, std::strerror(n < 0 ? errno : EIO));
        done += size_t(n);
    }
}

void CloseChecked(int fd, const std::string& path)
{
    if (::close(fd) != 0 && errno != EINTR)
        throw Error("cannot write {}: {}", path, std::strerror(errno));
}

} // namespace

void OutputFile::Write(const std::string& path, const void* data, size_t size)
{
    if (Classify(path) == Target::InPlace)
    {
        const int fd = OpenInPlace(path);
        try
        {
            WriteAll(fd, path, data, size);
        }
        catch (...)
        {
            ::close(fd);
            throw;
        }
        // Outside the try, so a throw from here does not close the descriptor twice.
        CloseChecked(fd, path);
        return;
    }
    // Made absolute so that a bare name like "out.png" still has a parent folder.
    const std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
    ConfinedFolder(target.parent_path().string()).WriteWhole(target.filename().string(), data, size);
}

void OutputFile::Commit(const std::string& temp, const std::string& path)
{
    // Removes the temporary file on every way out, a throw from Classify included; after a
    // successful rename there is nothing left to remove.
    struct RemoveTemp
    {
        const std::string& temp;
        ~RemoveTemp()
        {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
        }
    } removeTemp{temp};
    if (Classify(path) != Target::InPlace)
    {
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (ec)
            throw Error("cannot write {}: {}", path, ec.message());
        return;
    }
    int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Error("cannot read {}: {}", temp, std::strerror(errno));
    int out = -1;
    try
    {
        out = OpenInPlace(path);
        char buffer[1 << 16];
        for (;;)
        {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw Error("cannot read {}: {}", temp, std::strerror(errno));
            if (n == 0)
                break;
            WriteAll(out, path, buffer, size_t(n));
        }
        ::close(in);
        in = -1;
        // Clears `out` before closing, so the catch block cannot close the same number again if
        // CloseChecked throws.
        const int done = out;
        out = -1;
        CloseChecked(done, path);
    }
    catch (...)
    {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        throw;
    }
}

} // namespace engine
