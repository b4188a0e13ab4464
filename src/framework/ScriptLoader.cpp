/*
 * Turns a script name into its text and a chunk name for error messages. Read tries three sources
 * in order: saved overrides, then the bundle when bundle mode is on and one is open, then the
 * search folders. The bundle opener is shared by every loader, while folders, bundle and overrides
 * belong to one instance.
 */
#include "framework/ScriptLoader.h"

#include "engine/core/Log.h"
#include "framework/AssetScriptBundle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Tessary
{

namespace
{
ScriptLoader::BundleOpener& Opener()
{
    // A function-local static is built on first use, so an opener can be set during static
    // initialisation.
    static ScriptLoader::BundleOpener opener;
    return opener;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    // The error_code overload makes a failed file check count as "not a file" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

std::string ScriptLoader::BundleAssetName(const std::string& name)
{
    // "game/Broken" becomes "game_Broken.lua.bytes"; a name already ending in ".lua" gets only
    // ".bytes".
    std::string asset = name;
    std::replace(asset.begin(), asset.end(), '/', '_');
    if (!EndsWith(asset, ".lua"))
        asset += ".lua";
    return asset + ".bytes";
}

void ScriptLoader::SetBundleOpener(BundleOpener opener)
{
    Opener() = std::move(opener);
}

const ScriptLoader::BundleOpener& ScriptLoader::GetBundleOpener()
{
    return Opener();
}

void ScriptLoader::AddSearchPath(const std::string& folder)
{
    if (std::find(m_SearchPaths.begin(), m_SearchPaths.end(), folder) == m_SearchPaths.end())
        m_SearchPaths.push_back(folder);
}

void ScriptLoader::Clear()
{
    // Overrides and the bundle mode flag are kept.
    m_SearchPaths.clear();
    m_Bundle.reset();
}

bool ScriptLoader::OpenBundle(const std::string& path)
{
    try
    {
        if (Opener())
            m_Bundle = Opener()(path);
        else
            m_Bundle = std::make_unique<AssetScriptBundle>(path);
    }
    catch (const std::exception& e)
    {
        // A throwing opener ends here as a logged failure and leaves no bundle, even if one was
        // open before.
        engine::Log::Error("LuaManager: cannot open the script bundle {}: {}", path, e.what());
        m_Bundle.reset();
    }
    return m_Bundle != nullptr;
}

void ScriptLoader::SetOverride(const std::string& name, std::string text)
{
    m_Overrides[name] = std::move(text);
}

std::string ScriptLoader::SourceName(const std::string& name)
{
    return "lua/" + (EndsWith(name, ".lua") ? name : name + ".lua");
}

std::optional<ScriptLoader::Script> ScriptLoader::Read(const std::string& name) const
{
    // Errors name the file as the author wrote it in the source tree, wherever it was read from.
    if (!m_Overrides.empty())
        if (auto saved = m_Overrides.find(EndsWith(name, ".lua") ? name.substr(0, name.size() - 4) : name);
            saved != m_Overrides.end())
            return Script{saved->second, "@" + SourceName(name)};
    if (m_BundleMode && m_Bundle)
    {
        if (auto text = m_Bundle->ReadText(BundleAssetName(name)))
            return Script{std::move(*text), "@" + SourceName(name)};
        // An open bundle is final: a script missing from it is not looked for in the folders.
        return std::nullopt;
    }
    const std::string file = EndsWith(name, ".lua") ? name : name + ".lua";
    // Folders are tried in the order they were added, and the first readable file wins.
    for (const std::string& folder : m_SearchPaths)
    {
        const std::filesystem::path path = std::filesystem::path(folder) / file;
        if (auto text = ReadFile(path))
            return Script{std::move(*text), "@" + SourceName(name)};
    }
    return std::nullopt;
}

} // namespace Tessary
