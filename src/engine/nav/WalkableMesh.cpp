/*
 * Registers WalkableMesh and its walkable switch with reflection, as a Component.
 */
#include "engine/nav/WalkableMesh.h"

namespace engine
{

TESSARY_REFLECT(WalkableMesh)
{
    using namespace engine::reflect;
    Register<WalkableMesh>("WalkableMesh").Base<Component>().Field("walkable", &WalkableMesh::walkable);
}

} // namespace engine
