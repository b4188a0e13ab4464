/*
 * Advances the HTTP reads under way once at each frame start.
 */
#include "engine/content/UrlReadSystem.h"

#include "engine/content/UrlRead.h"

namespace engine
{

void UrlReadSystem::BeginFrame()
{
    UrlRead::PumpAll();
}

} // namespace engine
