// `tessary run SRC` on a content source tree: packs it, the way `tessary pack` would, into a
// folder of the run's own, so the game plays by the same rules as a packed one (bundle names,
// require, the data folder's layout) without a package step. The folder goes when the run ends.
#pragma once

#include <string>

namespace Tessary
{

class SourceRun
{
public:
    SourceRun() = default;
    SourceRun(const SourceRun&) = delete;
    SourceRun& operator=(const SourceRun&) = delete;
    ~SourceRun();

    // A folder holding lua/ or bundles/ and no platform record: what `tessary pack` takes, not what
    // it writes.
    static bool IsSourceTree(const std::string& folder);

    // Packs `source` for `platform` into a new temporary folder. False with the packer's reason.
    bool Pack(const std::string& source, const std::string& platform, std::string& error);
    // Packs again into the same folder, after the source changed.
    bool Repack(std::string& error);

    const std::string& Source() const { return m_Source; }
    const std::string& AppFolder() const { return m_AppFolder; }

private:
    std::string m_Source;
    std::string m_Platform;
    std::string m_Folder;    // the temporary folder, removed at the end
    std::string m_AppFolder; // the application inside it
};

} // namespace Tessary
