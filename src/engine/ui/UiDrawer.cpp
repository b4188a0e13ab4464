#include "engine/ui/UiDrawer.h"

#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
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

// How one fragment is coloured: by the vertex colour, times a texture (a sprite's, or a font's
// glyph atlas) when there is one.
struct Shading
{
    const Texture* texture = nullptr;
    float alpha = 1.0f;

    Color At(const Color& c, const Vector2& uv) const
    {
        Color out = c;
        out.a *= alpha;
        if (texture)
            out = out * texture->Sample(uv.x, uv.y);
        return out;
    }
};

// A glyph quad that lands on the screen unrotated and unscaled (an overlay canvas, or a camera
// canvas at one pixel per unit) is a straight copy of its atlas texels, blended: the common case of
// every label, so it skips the triangle setup and the per-pixel sampling.
bool BlitQuad(Texture& target, const Vertex* v, const Texture& atlas, float alpha)
{
    constexpr float EPS = 1e-3f;
    if (std::abs(v[0].p.x - v[1].p.x) > EPS || std::abs(v[2].p.x - v[3].p.x) > EPS ||
        std::abs(v[0].p.y - v[3].p.y) > EPS || std::abs(v[1].p.y - v[2].p.y) > EPS)
        return false;
    const float w = v[2].p.x - v[0].p.x, h = v[1].p.y - v[0].p.y;
    const float aw = static_cast<float>(atlas.width()), ah = static_cast<float>(atlas.height());
    const float tw = (v[2].uv.x - v[0].uv.x) * aw, th = (v[1].uv.y - v[0].uv.y) * ah;
    if (w <= 0.0f || h <= 0.0f || std::abs(w - tw) > 0.01f || std::abs(h - th) > 0.01f)
        return false;
    if (!(v[0].c == v[1].c && v[0].c == v[2].c && v[0].c == v[3].c))
        return false;
    const int x0 = static_cast<int>(std::lround(v[0].p.x)), y0 = static_cast<int>(std::lround(v[0].p.y));
    const int tx0 = static_cast<int>(std::lround(v[0].uv.x * aw)),
              ty0 = static_cast<int>(std::lround(v[0].uv.y * ah));
    const int width = static_cast<int>(std::lround(w)), height = static_cast<int>(std::lround(h));
    const Color c = v[0].c;
    const float a = std::clamp(c.a * alpha, 0.0f, 1.0f);
    if (a <= 0.0f)
        return true;
    auto& dst = target.Pixels();
    const auto& src = atlas.Pixels();
    const int tWidth = target.width(), tHeight = target.height(), atlasWidth = atlas.width();
    const int yStart = std::max(0, -y0), yEnd = std::min(height, tHeight - y0);
    const int xStart = std::max(0, -x0), xEnd = std::min(width, tWidth - x0);
    const float cr = std::clamp(c.r, 0.0f, 1.0f) * 255.0f, cg = std::clamp(c.g, 0.0f, 1.0f) * 255.0f,
                cb = std::clamp(c.b, 0.0f, 1.0f) * 255.0f;
    for (int y = yStart; y < yEnd; ++y)
    {
        const Color32* texel = &src[size_t(ty0 + y) * atlasWidth + tx0];
        Color32* pixel = &dst[size_t(y0 + y) * tWidth + x0];
        for (int x = xStart; x < xEnd; ++x)
        {
            const uint8_t coverage = texel[x].a;
            if (coverage == 0)
                continue;
            const float k = a * static_cast<float>(coverage) * (1.0f / 255.0f), keep = 1.0f - k;
            Color32& d = pixel[x];
            d.r = static_cast<uint8_t>(cr * k + static_cast<float>(d.r) * keep + 0.5f);
            d.g = static_cast<uint8_t>(cg * k + static_cast<float>(d.g) * keep + 0.5f);
            d.b = static_cast<uint8_t>(cb * k + static_cast<float>(d.b) * keep + 0.5f);
            d.a = static_cast<uint8_t>(255.0f * k + static_cast<float>(d.a) * keep + 0.5f);
        }
    }
    return true;
}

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
    if (auto* text = dynamic_cast<Text*>(&g); text && text->AtlasStale())
        text->UpdateGeometry(); // its glyphs moved in the atlas since the mesh was made
    const UiMesh& mesh = g.Mesh();
    if (mesh.VertexCount() == 0 || g.GetAlpha() <= 0.0f)
        return;
    bool glyphs = false;
    Shading shading;
    shading.alpha = g.GetAlpha();
    if (auto* image = dynamic_cast<Image*>(&g))
    {
        if (Sprite* s = image->GetSprite())
            shading.texture = s->texture();
    }
    else if (auto* text = dynamic_cast<Text*>(&g))
    {
        shading.texture = &text->ResolvedFont()->Atlas();
        glyphs = true;
    }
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
    if (glyphs)
    {
        // Text meshes are quads in order (four vertices, six indices each).
        for (size_t q = 0; q + 3 < screen.size(); q += 4)
            if (!BlitQuad(target, &screen[q], *shading.texture, shading.alpha))
            {
                FillTriangle(target, screen[q], screen[q + 1], screen[q + 2], shading);
                FillTriangle(target, screen[q + 2], screen[q + 3], screen[q], shading);
            }
        return;
    }
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        FillTriangle(target, screen[idx[i]], screen[idx[i + 1]], screen[idx[i + 2]], shading);
}

void DrawLabel(Texture& target, const GuiLabel& label)
{
    if (label.fontSize <= 0 || label.text.empty())
        return;
    // The label's rectangle counts y down from the top; the image's rows count up.
    const Rect r(label.position.x,
                 static_cast<float>(target.height()) - label.position.y - label.position.height,
                 label.position.width, label.position.height);
    TextSettings settings;
    settings.fontSize = label.fontSize;
    settings.wrap = true;
    thread_local TextLayoutResult layout;
    TextLayout::Layout(label.text, settings, r, layout);
    const Texture& atlas = Font::Default()->Atlas();
    UiMesh quads;
    for (const GlyphQuad& q : layout.quads)
        quads.AddQuad(q.position, label.color, q.uv);
    const auto& v = quads.Vertices();
    Shading shading;
    shading.texture = &atlas;
    for (size_t q = 0; q + 3 < v.size(); q += 4)
    {
        Vertex s[4];
        for (int i = 0; i < 4; ++i)
            s[i] = {Vector2(v[q + i].position), v[q + i].color, v[q + i].uv};
        if (!BlitQuad(target, s, atlas, 1.0f))
        {
            FillTriangle(target, s[0], s[1], s[2], shading);
            FillTriangle(target, s[2], s[3], s[0], shading);
        }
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
