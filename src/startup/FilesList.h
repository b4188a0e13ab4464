// The content server's files list "files.txt": one "path|md5[|...]" line per file, LF or CR LF line
// ends, empty lines skipped. Paths that would leave the data folder are set aside, not listed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Tessary
{

class FilesList
{
public:
    struct Item
    {
        std::string path;   // relative, trimmed
        std::string digest; // trimmed; empty when the line has none (the file is then always fetched)
    };

    std::vector<Item> items;
    // The lines set aside, as they stood (trimmed), for the log.
    std::vector<std::string> rejected;

    static FilesList Parse(std::string_view text);
    // A relative path with no empty, "." or ".." part, no backslash, NUL or drive letter.
    static bool IsSafePath(std::string_view path);
    static std::string_view Trim(std::string_view s);
};

} // namespace Tessary
