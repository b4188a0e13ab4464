/*
 * Builds sprites and registers their values for reflection. Create names the new object and leaves
 * the rest to Set, so first setup and later changes go through the same clamping.
 */
#include "engine/render/Sprite.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine
{

Sprite* Sprite::Create(Texture* texture, const Rect& rect, const Vector2& pivot, std::string name)
{
    auto* sprite = new Sprite();
    sprite->SetName(name.empty() && texture ? texture->GetName() : std::move(name));
    sprite->Set(texture, rect, pivot);
    return sprite;
}

void Sprite::Set(Texture* texture, const Rect& rect, const Vector2& pivot)
{
    m_Texture = Handle<Texture>(texture);
    m_Pivot = pivot;
    if (!texture)
    {
        // With no texture there are no bounds to clamp to, so the rectangle is kept as given.
        m_Rect = rect;
        return;
    }
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    // In a 64 wide texture, x 50 with width 30 gives x0 50 and x1 64, so width 14. The far edge is
    // clamped from x0 up, so the size can't go negative.
    const float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
    const float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
    m_Rect = Rect::MinMax(x0, y0, x1, y1);
}

TESSARY_REFLECT(Sprite)
{
    using namespace engine::reflect;
    Register<Sprite>("Sprite")
        .Base<Object>()
        .Property("texture", &Sprite::texture)
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot)
        .Property("name", &Sprite::name);
}

} // namespace engine
