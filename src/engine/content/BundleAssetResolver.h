// Finds the assets that scene and template files in bundles name: in the loaded bundles, by bundle
// and asset name, of the class the field holds.
#pragma once

#include "engine/serial/AssetResolver.h"

namespace engine
{

class AssetBundle;

class BundleAssetResolver : public AssetResolver
{
public:
    // `home` is searched when the bundle name is its own; it may not be among the loaded ones yet.
    explicit BundleAssetResolver(AssetBundle* home = nullptr) : m_Home(home) {}
    engine::Object* ResolveAsset(std::string_view bundle, std::string_view name,
                                 const reflect::ClassInfo* expected, std::string& error) override;

private:
    AssetBundle* m_Home;
};

} // namespace engine
