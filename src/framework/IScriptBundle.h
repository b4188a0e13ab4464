// A bundle of scripts as text assets: what the script loader reads in bundle mode (AssetScriptBundle
// reads the asset bundle format).
#pragma once

#include <optional>
#include <string>

namespace Tessary
{

class IScriptBundle
{
public:
    virtual ~IScriptBundle() = default;
    // The text of the asset named `assetName` ("Main.lua.bytes"), or nothing when absent.
    virtual std::optional<std::string> ReadText(const std::string& assetName) const = 0;
};

} // namespace Tessary
