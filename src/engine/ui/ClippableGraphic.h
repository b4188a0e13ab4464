// A graphic that builds its own mesh through the mesh hook (legacy generation off) and that a
// mask may clip. Invisible ray-cast targets derive from it and leave the mesh empty.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine
{

class ClippableGraphic : public Graphic
{
public:
    ClippableGraphic();

    // Whether a mask above may clip this graphic.
    bool maskable = true;
};

} // namespace engine
