/*
 * Splits the list text into lines and each line into a path and a digest, sorting the lines into
 * items and rejected by the path check. Items keep the order of the text, and duplicates are kept.
 */
#include "startup/FilesList.h"

#include "startup/KorvaneArchive.h"

namespace Tessary
{

std::string_view FilesList::Trim(std::string_view s)
{
    auto space = [](char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool FilesList::IsSafePath(std::string_view path)
{
    return KorvaneArchive::IsSafeName(path);
}

FilesList FilesList::Parse(std::string_view text)
{
    FilesList list;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // The last line counts even without a line end.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (Trim(line).empty())
            continue;
        size_t bar = line.find('|');
        // Without a bar, find gives npos and substr takes the whole line as the path.
        std::string_view path = Trim(line.substr(0, bar));
        std::string_view digest;
        if (bar != std::string_view::npos)
        {
            std::string_view rest = line.substr(bar + 1);
            // Fields after the second bar are ignored: "a/b.lua | 12ab | 900" gives "a/b.lua" and
            // "12ab".
            digest = Trim(rest.substr(0, rest.find('|')));
        }
        if (!IsSafePath(path))
        {
            list.rejected.emplace_back(Trim(line));
            continue;
        }
        list.items.push_back(Item{std::string(path), std::string(digest)});
    }
    return list;
}

} // namespace Tessary
