// A bundle load operation that ends with an asset.
#pragma once

#include "engine/content/AssetBundleLoadOperation.h"
#include "engine/reflect/Registry.h"

namespace engine
{

class AssetBundleLoadAssetOperation : public AssetBundleLoadOperation
{
public:
    // The loaded asset when it is of class `type` (or derives from it); null otherwise or not yet.
    virtual Object* GetAsset(const reflect::ClassInfo* type) const = 0;
    template <typename T> T* GetAsset() const { return dynamic_cast<T*>(GetAsset(reflect::ClassOf<T>())); }
};

} // namespace engine
