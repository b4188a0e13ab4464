// The script bundle ("lua.quenta3d") read as an asset bundle: each script is a text asset.
#pragma once

#include "framework/IScriptBundle.h"

#include <memory>
#include <string>

namespace engine
{
class AssetBundle;
}

namespace Tessary
{

class AssetScriptBundle : public IScriptBundle
{
public:
    // Reads the bundle file; throws engine::Error when it cannot be read or is not a bundle.
    explicit AssetScriptBundle(const std::string& path);
    ~AssetScriptBundle() override;

    std::optional<std::string> ReadText(const std::string& assetName) const override;

private:
    std::unique_ptr<engine::AssetBundle> m_Bundle;
};

} // namespace Tessary
