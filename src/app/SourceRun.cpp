/*
 * Packs a content source tree into a fresh temporary folder. Pack fixes the source, platform and
 * folder, then hands over to Repack, which reads only those fields, so Pack has to come first.
 */
#include "app/SourceRun.h"

#include "packer/Packer.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace Tessary
{

namespace fs = std::filesystem;

SourceRun::~SourceRun()
{
    if (!m_Folder.empty())
    {
        std::error_code ec;
        fs::remove_all(m_Folder, ec);
    }
}

bool SourceRun::IsSourceTree(const std::string& folder)
{
    std::error_code ec;
    // A platform record rules the folder out even when it has lua/ or bundles/.
    if (!fs::is_directory(folder, ec) || fs::exists(fs::path(folder) / PLATFORM_RECORD, ec))
        return false;
    return fs::is_directory(fs::path(folder) / "lua", ec) ||
           fs::is_directory(fs::path(folder) / "bundles", ec);
}

bool SourceRun::Pack(const std::string& source, const std::string& platform, std::string& error)
{
    m_Source = fs::absolute(source).lexically_normal().string();
    m_Platform = platform;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "tessary-run-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place. m_Folder is set only after it succeeds,
    // so the destructor has nothing to remove after a failure.
    if (!::mkdtemp(pattern.data()))
    {
        error = "cannot make a folder to play " + source + " from: " + pattern;
        return false;
    }
    m_Folder = pattern;
    m_AppFolder = m_Folder + "/app";
    return Repack(error);
}

bool SourceRun::Repack(std::string& error)
{
    PackOptions pack;
    pack.source = m_Source;
    pack.output = m_AppFolder;
    pack.platform = m_Platform;
    pack.serverFolder = m_Folder + "/server";
    return Tessary::Pack(pack, error);
}

} // namespace Tessary
