// Sees files change under a content source tree (inotify, no thread): the player asks between
// frames which files were written, created or moved in since it last asked.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Tessary
{

class SourceWatcher
{
public:
    SourceWatcher() = default;
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;
    ~SourceWatcher();

    // Watches `root` and every folder below it, and folders made later. False with the reason.
    bool Open(const std::string& root, std::string& error);
    // Files changed since the last call, "/"-separated below the root, each once, in the order
    // first seen. Hidden files and editors' temporary files are left out.
    std::vector<std::string> Changed();

private:
    void WatchTree(const std::string& relative);

    int m_Fd = -1;
    std::string m_Root;
    std::map<int, std::string> m_Folders; // watch -> folder below the root ("" for the root)
};

} // namespace Tessary
