/*
 * Finds the panels' parent on demand and keeps a handle to it, so the tag search runs again only
 * while that handle gives nothing.
 */
#include "scripting/PanelManager.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessary
{

engine::Transform* PanelManager::Parent()
{
    if (!parent.Get())
        if (engine::SceneObject* camera = engine::SceneObject::FindWithTag("GuiCamera"))
            parent = camera->GetTransform();
    return parent.Get();
}

TESSARY_REFLECT(PanelManager)
{
    using namespace engine::reflect;
    Register<PanelManager>("PanelManager").Base<Manager>().Property("Parent", &PanelManager::Parent);
}

} // namespace Tessary
