/*
 * Registers the pool settings for reflection, so that scene data and scripts can reach the fields
 * by these names.
 */
#include "scripting/PoolInfo.h"

#include "engine/reflect/Registry.h"

TESSARY_REFLECT(PoolInfo)
{
    using namespace engine::reflect;
    using Tessary::PoolInfo;
    Register<PoolInfo>("PoolInfo")
        .Field("poolName", &PoolInfo::poolName)
        .Field("prefab", &PoolInfo::prefab)
        .Field("poolSize", &PoolInfo::poolSize)
        .Field("fixedSize", &PoolInfo::fixedSize);
}
