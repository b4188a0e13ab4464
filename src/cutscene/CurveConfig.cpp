/*
 * Registers CurveConfig with the reflection registry, binding each setting to a text name, so that
 * code working through reflection can reach the members of a configured movement by those names.
 */
#include "cutscene/CurveConfig.h"

#include "cutscene/Curve.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Transform.h"

namespace game
{

TESSARY_REFLECT(CurveConfig)
{
    using namespace engine::reflect;
    using C = CurveConfig;
    Register<CurveConfig>("CurveConfig")
        .Field("curve", &C::curve)
        .Field("animCurve", &C::animCurve)
        .Field("time", &C::time)
        .Field("lookAtTarget", &C::lookAtTarget)
        .Field("lookAtDirection", &C::lookAtDirection)
        .Field("softLook", &C::softLook)
        .Field("lookStrength", &C::lookStrength);
}

} // namespace game
