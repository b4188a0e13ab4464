// One graphic under the pointer, with what orders it against the other hits.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

class Canvas;
class Graphic;
class SceneObject;

struct GraphicHit
{
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    // Position of the canvas in the drawing order (higher draws later), and of the graphic in it.
    int canvasIndex = 0;
    int depth = 0;
    Vector2 screenPosition{0.0f};

    bool IsValid() const { return object != nullptr; }
};

} // namespace engine
