/*
 * Makes new files with names built from the process id, a random number per process and a counter
 * shared by all threads.
 */
#include "files/TempFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace Tessary
{

int TempFile::Create(const std::string& folder, std::string& path)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    const std::string prefix = (folder.empty() ? std::string(".") : folder) + "/.tmp-" +
                               std::to_string(::getpid()) + "-" + std::to_string(salt) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        path = prefix + std::to_string(counter.fetch_add(1));
        // Created with 0666 so the mask decides the permissions, as for any new file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try with the next counter value; other errors
        // return at once with errno kept.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace Tessary
