// Sits on a character's body renderer and, in every frame the renderer is seen by no camera, asks
// the pointer panel for an arrow toward the character.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class GShowPointer : public engine::Component
{
public:
    bool isRendering = false;

    void OnBecameVisible() override { isRendering = true; }
    void OnBecameInvisible() override { isRendering = false; }
    void Update() override;
};

} // namespace game
