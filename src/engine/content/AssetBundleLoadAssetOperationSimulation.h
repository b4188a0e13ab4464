// A bundle load operation holding an object that is ready at once: what the simulation of bundles in
// an editor hands out (the simulation is off on devices).
#pragma once

#include "engine/content/AssetBundleLoadAssetOperation.h"
#include "engine/scene/Handle.h"

namespace engine
{

class AssetBundleLoadAssetOperationSimulation : public AssetBundleLoadAssetOperation
{
public:
    explicit AssetBundleLoadAssetOperationSimulation(Object* simulatedObject);
    bool Update() override { return false; }
    bool IsDone() const override { return true; }
    using AssetBundleLoadAssetOperation::GetAsset;
    Object* GetAsset(const reflect::ClassInfo* type) const override;

private:
    Handle<Object> m_SimulatedObject;
};

} // namespace engine
