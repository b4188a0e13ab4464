/*
 * Registers CurvePoint with reflection as a component without own fields.
 */
#include "cutscene/CurvePoint.h"

namespace game
{

TESSARY_REFLECT(CurvePoint)
{
    using namespace engine::reflect;
    Register<CurvePoint>("CurvePoint").Base<engine::Component>();
}

} // namespace game
