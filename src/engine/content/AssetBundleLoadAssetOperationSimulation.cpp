#include "engine/content/AssetBundleLoadAssetOperation.h"

namespace engine
{

AssetBundleLoadAssetOperationSimulation::AssetBundleLoadAssetOperationSimulation(Object* simulatedObject)
    : m_SimulatedObject(simulatedObject)
{
}

Object* AssetBundleLoadAssetOperationSimulation::GetAsset(const reflect::ClassInfo* type) const
{
    Object* object = m_SimulatedObject.Get();
    if (!object || !type)
        return object;
    const reflect::ClassInfo* cls = reflect::FindClassByType(typeid(*object));
    return cls && cls->IsA(type) ? object : nullptr;
}

} // namespace engine
