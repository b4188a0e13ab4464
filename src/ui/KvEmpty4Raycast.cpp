#include "ui/KvEmpty4Raycast.h"

#include "engine/reflect/Registry.h"

namespace game
{

KvEmpty4Raycast::KvEmpty4Raycast()
{
    SetName("KvEmpty4Raycast");
    // The hook decides the mesh (an empty one), not the plain rectangle.
    useLegacyMeshGeneration = false;
}

} // namespace game

TESSARY_REFLECT(KvEmpty4Raycast)
{
    using namespace engine::reflect;
    Register<game::KvEmpty4Raycast>("KvEmpty4Raycast").Base<engine::ClippableGraphic>();
}
