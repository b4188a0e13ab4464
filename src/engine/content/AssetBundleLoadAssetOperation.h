// A bundle load operation that ends with an asset.
#pragma once

#include "engine/content/AssetBundleLoadOperation.h"
#include "engine/scene/Handle.h"
#include "engine/reflect/Registry.h"

namespace engine
{

class AssetBundleLoadAssetOperation : public AssetBundleLoadOperation
{
public:
    // The loaded asset when it is of class `type` (or derives from it); null otherwise or not yet.
    virtual Object* GetAsset(const reflect::ClassInfo* type) const = 0;
    template <typename T>
    T* GetAsset() const
    {
        return dynamic_cast<T*>(GetAsset(reflect::ClassOf<T>()));
    }
};

// The same for an object that is ready at once (the simulation of bundles in an editor, which is off
// on devices).
class AssetBundleLoadAssetOperationSimulation : public AssetBundleLoadAssetOperation
{
public:
    explicit AssetBundleLoadAssetOperationSimulation(Object* simulatedObject);
    bool Update() override { return false; }
    bool IsDone() const override { return true; }
    Object* GetAsset(const reflect::ClassInfo* type) const override;

private:
    Handle<Object> m_SimulatedObject;
};

} // namespace engine
