/*
 * Reads a whole bundle file into memory once and then serves script texts from it by asset name.
 * The bundle belongs to this object and is not entered in the AssetBundleManager's counts. A
 * constructed object has a bundle, because both failures throw, so ReadText uses it unchecked.
 */
#include "framework/AssetScriptBundle.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <fstream>
#include <iterator>

namespace Tessary
{

AssetScriptBundle::AssetScriptBundle(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw engine::Error("cannot read " + path);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    m_Bundle = engine::AssetBundle::ReadFromMemory(bytes, path);
    if (!m_Bundle)
        throw engine::Error(path + " is not an asset bundle");
}

// Defined here because the header only forward-declares AssetBundle, and unique_ptr needs the full
// type to delete it.
AssetScriptBundle::~AssetScriptBundle() = default;

std::optional<std::string> AssetScriptBundle::ReadText(const std::string& assetName) const
{
    auto* text = dynamic_cast<engine::TextAsset*>(
        m_Bundle->LoadAsset(assetName, engine::reflect::ClassOf<engine::TextAsset>()));
    if (!text)
        return std::nullopt;
    return text->text();
}

} // namespace Tessary
