/*
 * Switches legacy mesh generation off, so the mesh hook of a derived graphic decides its geometry,
 * and registers the maskable flag for reflection.
 */
#include "engine/ui/MaskableGraphic.h"

namespace engine
{

MaskableGraphic::MaskableGraphic()
{
    SetName("MaskableGraphic");
    useLegacyMeshGeneration = false;
}

} // namespace engine

TESSARY_REFLECT(MaskableGraphic)
{
    using namespace engine::reflect;
    Register<engine::MaskableGraphic>("MaskableGraphic")
        .Base<engine::Graphic>()
        .Field("maskable", &engine::MaskableGraphic::maskable);
}
