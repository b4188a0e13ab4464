// Finds script text by script name: from the script bundle in bundle mode (the name with "/" turned
// into "_", ".lua" appended unless present, then ".bytes"), else as plain files in the search folders.
// DoFile and require both read through it.
#pragma once

#include "framework/IScriptBundle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessary
{

class ScriptLoader
{
public:
    using BundleOpener = std::function<std::unique_ptr<IScriptBundle>(const std::string& path)>;

    struct Script
    {
        std::string text;
        std::string chunkName; // "@" + SourceName(name), from a folder or from the bundle alike
    };

    static std::string BundleAssetName(const std::string& name);
    // The script's path in the game's source tree: "game/Broken" -> "lua/game/Broken.lua".
    static std::string SourceName(const std::string& name);
    // Replaces the reader of bundle files (default: AssetScriptBundle, the asset bundle format).
    static void SetBundleOpener(BundleOpener opener);
    static const BundleOpener& GetBundleOpener();

    void AddSearchPath(const std::string& folder);
    const std::vector<std::string>& SearchPaths() const { return m_SearchPaths; }
    void Clear();

    // Opens the bundle at `path`; false (and logged) when it cannot be read.
    bool OpenBundle(const std::string& path);
    void SetBundle(std::unique_ptr<IScriptBundle> bundle) { m_Bundle = std::move(bundle); }
    bool HasBundle() const { return m_Bundle != nullptr; }
    void SetBundleMode(bool on) { m_BundleMode = on; }
    bool BundleMode() const { return m_BundleMode; }

    std::optional<Script> Read(const std::string& name) const;

    // The text an author saved since the game started ("game/Spinner", without ".lua"): read in
    // place of the bundle's or the folders' copy from now on, across restarts of the interpreter.
    void SetOverride(const std::string& name, std::string text);

private:
    std::vector<std::string> m_SearchPaths;
    std::unique_ptr<IScriptBundle> m_Bundle;
    bool m_BundleMode = false;
    std::map<std::string, std::string> m_Overrides;
};

} // namespace Tessary
