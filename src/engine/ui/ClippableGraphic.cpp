/*
 * Provides graphics that Canvas leaves unclipped when their reflected maskable flag is off.
 */
#include "engine/ui/ClippableGraphic.h"

namespace engine
{

ClippableGraphic::ClippableGraphic()
{
    SetName("ClippableGraphic");
    // Graphic::UpdateGeometry tests this flag and calls OnPopulateMesh when it is false.
    useLegacyMeshGeneration = false;
}

} // namespace engine

TESSARY_REFLECT(ClippableGraphic)
{
    using namespace engine::reflect;
    Register<engine::ClippableGraphic>("ClippableGraphic")
        .Base<engine::Graphic>()
        .Field("maskable", &engine::ClippableGraphic::maskable);
}
