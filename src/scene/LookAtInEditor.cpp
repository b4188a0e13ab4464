/*
 * Registers the target under its field name with scene access, and contains no other code.
 */
#include "scene/LookAtInEditor.h"

namespace game
{

TESSARY_REFLECT(LookAtInEditor)
{
    using namespace engine::reflect;
    Register<LookAtInEditor>("LookAtInEditor")
        .Base<engine::Component>()
        .Field("target", &LookAtInEditor::target, Access::Scene);
}

} // namespace game
