/*
 * Writes a buffer to a temporary file and renames it over the target once all bytes are written
 * and the descriptor has closed without error. A failure after the open removes the temporary file
 * before the exception leaves.
 */
#include "startup/ContentFiles.h"

#include "engine/core/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace Tessary
{

void ContentFiles::WriteWhole(const std::string& path, const void* data, size_t size)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec))
    {
        fs::create_directories(folder, ec);
        if (ec)
            throw engine::Error("cannot create the folder " + folder.string() + ": " + ec.message());
    }
    std::string temp = TempPathOf(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw engine::Error("cannot write " + path + ": " + std::strerror(errno));
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0)
    {
        ssize_t n = ::write(fd, p, left);
        // A signal may interrupt the write before any byte is taken, so the same piece is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The error is saved first because close and unlink may overwrite errno. A write that
            // returns 0 sets no errno, so it is reported as a full disk.
            int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            throw engine::Error("cannot write " + path + ": " + std::strerror(e));
        }
        p += n;
        left -= size_t(n);
    }
    // Some file systems report a failed write only at close, so this must succeed before the
    // rename.
    if (::close(fd) != 0)
    {
        int e = errno;
        ::unlink(temp.c_str());
        throw engine::Error("cannot write " + path + ": " + std::strerror(e));
    }
    Commit(temp, path);
}

void ContentFiles::Commit(const std::string& tempPath, const std::string& path)
{
    if (std::rename(tempPath.c_str(), path.c_str()) != 0)
    {
        int e = errno;
        ::unlink(tempPath.c_str());
        throw engine::Error("cannot replace " + path + ": " + std::strerror(e));
    }
}

} // namespace Tessary
