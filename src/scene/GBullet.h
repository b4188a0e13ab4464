// A projectile: the scripted object base with one addition, putting its rotation back to none.
#pragma once

#include "scene/GBehaviour.h"

namespace game
{

class GBullet : public GBehaviour
{
public:
    void ResetRotation();
};

} // namespace game
