// The player's outputs at paths a person named (--profile, --sheet, --audio-out). A regular file, or
// none yet, is written whole or not at all (a temporary name beside it, then a rename); a FIFO or a
// character device the person named (a pipe to another program, /dev/null) is written in place and
// never replaced; anything else there (a folder, a socket, a block device, a link) is refused.
#pragma once

#include <cstddef>
#include <string>

namespace engine
{

class OutputFile
{
public:
    // engine::Error with the path and the reason, also when the write itself fails (a full device,
    // a FIFO nobody reads).
    static void Write(const std::string& path, const void* data, size_t size);
    // Puts the finished file `temp` (beside `path`) in place by the same rules: renamed over a
    // regular file, copied into a FIFO or character device and then removed. The temporary is gone
    // afterwards either way; engine::Error on failure.
    static void Commit(const std::string& temp, const std::string& path);
};

} // namespace engine
