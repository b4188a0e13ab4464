// A picture cut from a texture: the texture, the pixel rectangle in it, a pivot and a name.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

namespace engine
{

class Texture;

class Sprite : public Object
{
public:
    Sprite() = default;
    // The rectangle is clamped into the texture; the pivot is a fraction of the rectangle.
    static Sprite* Create(Texture* texture, const Rect& rect, const Vector2& pivot = {0.5f, 0.5f},
                          std::string name = "");

    Texture* texture() const { return m_Texture.Get(); }
    const Rect& rect() const { return m_Rect; }
    const Vector2& pivot() const { return m_Pivot; }
    const std::string& name() const { return GetName(); }
    // Size in pixels.
    Vector2 size() const { return m_Rect.size(); }
    void Set(Texture* texture, const Rect& rect, const Vector2& pivot);

private:
    Handle<Texture> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot{0.5f, 0.5f};
};

} // namespace engine
