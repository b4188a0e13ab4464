/*
 * Draws one quad over the element's rectangle, textured with a sprite's part of its texture, or
 * with the full 0 to 1 range when there is no usable texture. Setters mark the graphic dirty, and
 * the mesh hook reads the sprite at the next rebuild.
 */
#include "engine/ui/Image.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine
{

Image::Image()
{
    SetName("Image");
}

Sprite* Image::GetSprite() const
{
    return static_cast<Sprite*>(m_Sprite.Get());
}

void Image::SetSprite(Sprite* sprite)
{
    if (sprite == GetSprite())
        return;
    m_Sprite = Handle<Object>(sprite);
    SetAllDirty();
}

void Image::SetNativeSize()
{
    Sprite* s = GetSprite();
    if (!s)
        return;
    // The anchors are brought to one point first, so the size delta is the whole size and not an
    // addition to a stretched span.
    RectTransform* r = rectTransform();
    r->SetAnchorMax(r->GetAnchorMin());
    r->SetSizeDelta(s->size());
    SetAllDirty();
}

void Image::OnPopulateMesh(UiMesh& mesh)
{
    Rect uv(0, 0, 1, 1);
    if (Sprite* s = GetSprite())
        if (Texture* t = s->texture(); t && t->width() > 0 && t->height() > 0)
        {
            // Pixels become fractions of the texture: a 32x32 rect at (64, 0) in a 128x64 texture
            // gives (0.5, 0, 0.25, 0.5).
            const Rect& r = s->rect();
            float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
            uv = Rect(r.x / tw, r.y / th, r.width / tw, r.height / th);
        }
    mesh.AddQuad(rectTransform()->GetRect(), VertexColor(), uv);
}

} // namespace engine

TESSARY_REFLECT(Image)
{
    using namespace engine::reflect;
    using engine::Image;
    Register<Image>("Image")
        .Base<engine::ClippableGraphic>()
        .Property("sprite", &Image::GetSprite, &Image::SetSprite, Access::All)
        .Method("SetNativeSize", &Image::SetNativeSize);
}
