/*
 * Reports which files changed under a folder tree, using Linux inotify without blocking. An
 * inotify watch covers one folder and not those below it, so WatchTree adds one per folder and
 * m_Folders maps each watch back to its relative path. Open sets up the tree, and Changed drains
 * the queued events, turns them into paths and extends the tree when folders appear.
 */
#include "devtools/SourceWatcher.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace Tessary
{
namespace fs = std::filesystem;

namespace
{

// Names editors write beside a file before it takes its place, and files nobody plays.
bool Ignored(const std::string& name)
{
    // The empty test comes first because name[0] and back() need a character. WatchTree uses this
    // for folders too, so a hidden folder is not entered.
    return name.empty() || name[0] == '.' || name.back() == '~' || name.ends_with(".swp") ||
           name.ends_with(".swx") || name.ends_with(".tmp") || name[0] == '#' || name == "4913";
}

// IN_MOVED_TO catches editors that save by renaming a finished file into place; IN_CREATE is
// needed for new folders.
constexpr uint32_t FOLDER_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF;

} // namespace

SourceWatcher::~SourceWatcher()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool SourceWatcher::Open(const std::string& root, std::string& error)
{
    m_Root = fs::absolute(root).lexically_normal().string();
    m_Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_Fd < 0)
    {
        error = std::string("--watch: cannot watch files: ") + std::strerror(errno);
        return false;
    }
    WatchTree("");
    // WatchTree only logs its failures, so an empty map is the sign that the root itself could not
    // be watched.
    if (m_Folders.empty())
    {
        error = "--watch: cannot watch " + m_Root;
        return false;
    }
    return true;
}

void SourceWatcher::WatchTree(const std::string& relative)
{
    const fs::path folder = relative.empty() ? fs::path(m_Root) : fs::path(m_Root) / relative;
    const int wd = ::inotify_add_watch(m_Fd, folder.c_str(), FOLDER_EVENTS | IN_ONLYDIR);
    if (wd < 0)
    {
        engine::Log::Warning("reload: cannot watch {}: {}", folder.string(), std::strerror(errno));
        return;
    }
    // inotify returns the same number for a folder already watched, so a repeat visit replaces the
    // entry instead of doubling it.
    m_Folders[wd] = relative;
    std::error_code ec;
    // Links to folders are skipped, which keeps a link that points upwards from causing endless
    // recursion.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec) && !Ignored(entry.path().filename().string()))
            WatchTree(relative.empty() ? entry.path().filename().string()
                                       : relative + "/" + entry.path().filename().string());
}

std::vector<std::string> SourceWatcher::Changed()
{
    std::vector<std::string> changed;
    if (m_Fd < 0)
        return changed;
    alignas(inotify_event) char buffer[16384];
    while (true)
    {
        const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
        // With IN_NONBLOCK an empty queue makes read fail at once, which ends the loop.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in size: len counts the name with its zero padding. A 16-byte header
            // with len 16 moves on by 32.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Tested before the folder lookup, since an overflow event belongs to no watch and
            // would be dropped unseen.
            if (event->mask & IN_Q_OVERFLOW)
            {
                engine::Log::Warning("reload: too many changes at once; some were missed (save again)");
                continue;
            }
            auto folder = m_Folders.find(event->wd);
            if (folder == m_Folders.end())
                continue;
            // A deleted folder sends IN_DELETE_SELF and then IN_IGNORED. The first erases the
            // entry, so the second finds no folder above and is skipped.
            if (event->mask & (IN_DELETE_SELF | IN_IGNORED))
            {
                m_Folders.erase(folder);
                continue;
            }
            const std::string name = event->len ? std::string(event->name) : std::string();
            if (Ignored(name))
                continue;
            const std::string path = folder->second.empty() ? name : folder->second + "/" + name;
            if (event->mask & IN_ISDIR)
            {
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    WatchTree(path);
                continue;
            }
            // A file made empty and written later comes again with its close.
            if ((event->mask & IN_CREATE) && !(event->mask & IN_MOVED_TO))
                continue;
            if (std::find(changed.begin(), changed.end(), path) == changed.end())
                changed.push_back(path);
        }
    }
    return changed;
}

} // namespace Tessary
