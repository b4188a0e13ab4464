// Opens an archive file for reading through positioned reads of one descriptor whose size is taken
// once; the library's own file source asks the system for the file's status once per entry, which makes
// opening a large archive cost thousands of system calls.
#pragma once

#include <string>

typedef struct zip zip_t;

namespace Tessary
{

class ZipFileSource
{
public:
    // The open archive (close it with zip_discard), or null with `error` set.
    static zip_t* Open(const std::string& path, std::string& error);
};

} // namespace Tessary
