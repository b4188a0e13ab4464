// Plays the tween on its own object forward or backward with one call (panels sliding in and out).
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class KvGameAnimator : public engine::Component
{
public:
    KvGameAnimator();

    void PlayTween(bool forward);
};

} // namespace game
