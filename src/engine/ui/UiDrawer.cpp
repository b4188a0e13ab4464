#include "engine/ui/UiDrawer.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
struct Vertex
{
    Vector2 p;
    Color c;
    Vector2 uv;
};

void Blend(Texture& target, int x, int y, const Color& c)
{
    if (c.a <= 0.0f)
        return;
    Color d = target.GetPixel(x, y);
    float a = std::min(c.a, 1.0f);
    target.SetPixel(
        x, y,
        Color(c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)));
}

// How one fragment is coloured: by the vertex colour times a sprite's texture, or a glyph mask.
struct Shading
{
    const Texture* texture = nullptr;
    bool glyphs = false;
    float alpha = 1.0f;

    Color At(const Color& c, const Vector2& uv) const
    {
        Color out = c;
        out.a *= alpha;
        if (texture)
            out = out * texture->Sample(uv.x, uv.y);
        else if (glyphs)
        {
            // The quad's u runs over the character code's unit; the cell holds 6 x 8 font pixels
            // (the glyph plus a spacing column and row).
            float code = std::floor(uv.x);
            int col = static_cast<int>((uv.x - code) * 6.0f);
            int row = static_cast<int>((1.0f - uv.y) * 8.0f);
            if (!BitmapFont::Pixel(static_cast<unsigned char>(code), col, row))
                out.a = 0.0f;
        }
        return out;
    }
};

void FillTriangle(Texture& target, const Vertex& a, const Vertex& b, const Vertex& c, const Shading& shading)
{
    float area = (b.p.x - a.p.x) * (c.p.y - a.p.y) - (b.p.y - a.p.y) * (c.p.x - a.p.x);
    if (std::abs(area) < 1e-8f)
        return;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.x, b.p.x, c.p.x}))));
    int x1 = std::min(target.width() - 1, static_cast<int>(std::ceil(std::max({a.p.x, b.p.x, c.p.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.y, b.p.y, c.p.y}))));
    int y1 = std::min(target.height() - 1, static_cast<int>(std::ceil(std::max({a.p.y, b.p.y, c.p.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            float w0 = ((b.p.x - p.x) * (c.p.y - p.y) - (b.p.y - p.y) * (c.p.x - p.x)) / area;
            float w1 = ((c.p.x - p.x) * (a.p.y - p.y) - (c.p.y - p.y) * (a.p.x - p.x)) / area;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
                continue;
            Color col = a.c * w0 + b.c * w1 + c.c * w2;
            Vector2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
            Blend(target, x, y, shading.At(col, uv));
        }
}

void DrawGraphic(Texture& target, Graphic& g, const ScreenView& view)
{
    const UiMesh& mesh = g.Mesh();
    if (mesh.VertexCount() == 0 || g.GetAlpha() <= 0.0f)
        return;
    Shading shading;
    shading.alpha = g.GetAlpha();
    if (auto* image = dynamic_cast<Image*>(&g))
        if (Sprite* s = image->GetSprite())
            shading.texture = s->texture();
    shading.glyphs = dynamic_cast<Text*>(&g) != nullptr;
    const Matrix4x4& m = g.GetTransform()->LocalToWorldMatrix();
    std::vector<Vertex> screen;
    screen.reserve(mesh.Vertices().size());
    for (const UiVertex& v : mesh.Vertices())
    {
        Vector3 world = Vector3(m * Vector4(v.position, 1.0f));
        Vector3 s = view.WorldToScreenPoint(world);
        if (view.hasCamera && s.z <= 0.0f)
            return; // behind the camera: not drawn
        screen.push_back({Vector2(s), v.color, v.uv});
    }
    const auto& idx = mesh.Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        FillTriangle(target, screen[idx[i]], screen[idx[i + 1]], screen[idx[i + 2]], shading);
}

void DrawLabel(Texture& target, const GuiLabel& label)
{
    float fs = static_cast<float>(label.fontSize);
    if (fs <= 0.0f)
        return;
    float cellW = fs * 0.6f, cellH = fs;
    float left = label.position.x;
    float top = static_cast<float>(target.height()) - label.position.y; // the label's y runs down
    int line = 0, column = 0;
    for (char ch : label.text)
    {
        if (ch == '\n')
        {
            ++line;
            column = 0;
            continue;
        }
        float x = left + static_cast<float>(column++) * cellW;
        float y = top - static_cast<float>(line + 1) * cellH;
        if (x + cellW > label.position.x + label.position.width + 0.01f)
            continue; // clipped at the rectangle's right edge
        UiMesh quad;
        quad.AddQuad(Rect(x, y, cellW, cellH), label.color,
                     Rect(static_cast<float>(static_cast<unsigned char>(ch)), 0, 1, 1));
        Shading shading;
        shading.glyphs = true;
        const auto& v = quad.Vertices();
        Vertex s[4];
        for (int i = 0; i < 4; ++i)
            s[i] = {Vector2(v[i].position), v[i].color, v[i].uv};
        FillTriangle(target, s[0], s[1], s[2], shading);
        FillTriangle(target, s[2], s[3], s[0], shading);
    }
}
} // namespace

void UiDrawer::DrawCanvases(World& world, Texture& target)
{
    auto& registry = world.GetSystem<CanvasUpdateRegistry>();
    for (Canvas* canvas : std::vector<Canvas*>(registry.CanvasesInDrawingOrder()))
    {
        if (!canvas->IsActive())
            continue;
        ScreenView view = ScreenView::Of(canvas->EventCamera());
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !view.hasCamera)
            continue;
        for (Graphic* g : canvas->GraphicsInOrder())
            DrawGraphic(target, *g, view);
    }
    for (const GuiLabel& label : ImmediateGui::Labels())
        DrawLabel(target, label);
}

} // namespace engine
