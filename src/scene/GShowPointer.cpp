/*
 * In each frame the visibility callbacks have left the flag false, the object's position is read
 * afresh and handed to the pointer panel's static call.
 */
#include "scene/GShowPointer.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/Transform.h"
#include "scene/GMPointer.h"

namespace game
{

void GShowPointer::Update()
{
    if (!isRendering)
        GMPointer::PointTo(GetTransform()->GetPosition());
}

TESSARY_REFLECT(GShowPointer)
{
    using namespace engine::reflect;
    Register<GShowPointer>("GShowPointer")
        .Base<engine::Component>()
        .Field("isRendering", &GShowPointer::isRendering, Access::Scene);
}

} // namespace game
