// A controller that places its children: a layout rebuild marked anywhere under a chain of groups
// starts at the topmost group, so the group sees its children's sizes before placing them.
#pragma once

#include "engine/ui/LayoutController.h"

namespace engine
{

class LayoutGroup : public LayoutController
{
};

} // namespace engine
