/*
 * Takes a dying element out of the rebuild registry's queues.
 */
#include "engine/ui/CanvasElement.h"

#include "engine/ui/LayoutRebuildRegistry.h"

namespace engine
{

CanvasElement::~CanvasElement()
{
    LayoutRebuildRegistry::ForgetEverywhere(this);
}

} // namespace engine
