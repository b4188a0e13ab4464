#include "engine/content/AssetBundleLoadAssetOperationSimulation.h"

namespace engine
{

AssetBundleLoadAssetOperationSimulation::AssetBundleLoadAssetOperationSimulation(Object* simulatedObject)
    : m_SimulatedObject(simulatedObject)
{
}

Object* AssetBundleLoadAssetOperationSimulation::GetAsset(const reflect::ClassInfo* type) const
{
    Object* object = m_SimulatedObject.Get();
    // Every engine object is an Object, registered as its base or not.
    if (!object || !type || type == reflect::ClassOf<Object>())
        return object;
    const reflect::ClassInfo* cls = reflect::FindClassByType(typeid(*object));
    return cls && cls->IsA(type) ? object : nullptr;
}

} // namespace engine
