/*
 * Drops a dying element from the queues of every live registry.
 */
#include "engine/ui/CanvasElement.h"

#include "engine/ui/CanvasUpdateRegistry.h"

namespace engine
{

CanvasElement::~CanvasElement()
{
    CanvasUpdateRegistry::ForgetEverywhere(this);
}

} // namespace engine
