/*
 * Registers CutsceneTarget with reflection as a component without own fields.
 */
#include "cutscene/CutsceneTarget.h"

namespace game
{

TESSARY_REFLECT(CutsceneTarget)
{
    using namespace engine::reflect;
    Register<CutsceneTarget>("CutsceneTarget").Base<engine::Component>();
}

} // namespace game
