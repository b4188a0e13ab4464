// The panel manager ("PanelManager"): the parent transform of the panels, the transform of the
// scene object tagged "GuiCamera", looked up until it exists.
#pragma once

#include "engine/scene/Handle.h"
#include "framework/Manager.h"

namespace engine
{
class Transform;
}

namespace Tessary
{

class PanelManager : public Manager
{
public:
    engine::Handle<engine::Transform> parent;

    engine::Transform* Parent();
};

} // namespace Tessary
