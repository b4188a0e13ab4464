/*
 * Projects the graphics of the active canvases to screen pixels and appends them to a draw list,
 * followed by the immediate GUI labels. Canvases and their graphics are visited in drawing order,
 * so the order of appending carries the layering. Each graphic is tested against its mask
 * rectangle and is dropped, added whole or added with a scissor. Scratch vectors are passed down
 * and refilled for each graphic.
 */
#include "engine/ui/UiDrawer.h"

#include "engine/render/Screen.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"

#include <limits>
#include <optional>
#include <vector>

namespace engine
{

namespace
{

void AddGraphic(ScreenDrawList& list, Graphic& g, const ScreenView& view, const Rect* clip,
                std::vector<ScreenVertex>& screen, std::vector<uint32_t>& indices)
{
    // A null clip means no mask applies; an empty one means the masks have no common area.
    if (clip && (clip->width <= 0.0f || clip->height <= 0.0f))
        return; // its masks leave nothing visible
    auto* text = dynamic_cast<Text*>(&g);
    // Must come before the mesh is read, or the quads would sample the atlas at old places.
    if (text && text->AtlasStale())
        text->UpdateGeometry(); // its glyphs moved in the atlas since the mesh was made
    const UiMesh& mesh = g.Mesh();
    const float alpha = g.GetAlpha();
    if (mesh.VertexCount() == 0 || alpha <= 0.0f)
        return;
    // Stays null for an image without a sprite and for graphics that are neither image nor text.
    const Texture* texture = nullptr;
    if (auto* image = dynamic_cast<Image*>(&g))
        if (Sprite* s = image->GetSprite())
            texture = s->texture();
    if (text)
        texture = &text->ResolvedFont()->Atlas();
    const Matrix4x4& m = g.GetTransform()->LocalToWorldMatrix();
    screen.clear();
    screen.reserve(mesh.Vertices().size());
    // The box starts inside out, so the first vertex sets both corners.
    Vector2 lo(std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest());
    for (const UiVertex& v : mesh.Vertices())
    {
        const Vector3 world = Vector3(m * Vector4(v.position, 1.0f));
        const Vector3 s = view.WorldToScreenPoint(world);
        // One vertex at or behind the camera drops the whole graphic; nothing has reached the list
        // yet. The overlay has no camera distance to test.
        if (view.hasCamera && s.z <= 0.0f)
            return; // behind the camera: not drawn
        Color c = v.color;
        // Applied to the copy, so a fade leaves the mesh untouched: vertex alpha 0.5 at graphic
        // alpha 0.5 draws at 0.25.
        c.a *= alpha;
        screen.push_back({Vector2(s), c, v.uv});
        lo = glm::min(lo, Vector2(s));
        hi = glm::max(hi, Vector2(s));
    }
    if (clip &&
        (hi.x <= clip->xMin() || lo.x >= clip->xMax() || hi.y <= clip->yMin() || lo.y >= clip->yMax()))
        return; // wholly outside its masks: not drawn at all
    indices.assign(mesh.Indices().begin(), mesh.Indices().end());
    // A graphic wholly inside its clip needs none, and keeps batching with unclipped neighbours.
    std::optional<Rect> scissor;
    // With a clip from x 100 to 300, a graphic at 150 to 250 needs no scissor, one at 250 to 350
    // gets it, and one at 300 to 400 was dropped above because touching the edge counts as
    // outside.
    if (clip && (lo.x < clip->xMin() || lo.y < clip->yMin() || hi.x > clip->xMax() || hi.y > clip->yMax()))
        scissor = *clip;
    list.AddTriangles(screen, indices, texture, nullptr, scissor);
}

// Flips the rectangle first: on a screen 1080 high, a label at y 10 with height 30 gets its bottom
// edge at 1040. The text wraps at the label's width.
void AddLabel(ScreenDrawList& list, const GuiLabel& label, float screenHeight)
{
    if (label.fontSize <= 0 || label.text.empty())
        return;
    // The label's rectangle counts y down from the top; the screen's pixels count up.
    const Rect r(label.position.x, screenHeight - label.position.y - label.position.height,
                 label.position.width, label.position.height);
    TextSettings settings;
    settings.fontSize = label.fontSize;
    settings.wrap = true;
    thread_local TextLayoutResult layout;
    TextLayout::Layout(label.text, settings, r, layout);
    const Texture* atlas = &Font::Default()->Atlas();
    const Color untinted(1.0f, 1.0f, 1.0f, label.color.a);
    for (const GlyphQuad& q : layout.quads)
        list.AddQuad(q.position, q.color ? untinted : label.color, atlas, q.uv);
}

} // namespace

void UiDrawer::AddCanvases(World& world, ScreenDrawList& list)
{
    auto& registry = world.GetSystem<LayoutRebuildRegistry>();
    // Scratch kept between frames, so drawing the UI allocates nothing once it has grown.
    thread_local std::vector<ScreenVertex> screen;
    thread_local std::vector<uint32_t> indices;
    thread_local std::vector<Canvas*> canvases;
    canvases = registry.CanvasesInDrawingOrder();
    for (Canvas* canvas : canvases)
    {
        if (!canvas->IsActive())
            continue;
        ScreenView view = ScreenView::Of(canvas->EventCamera());
        // Without a camera the view falls back to the overlay mapping, which would draw world
        // units as pixels. The root canvas's mode decides, also for nested canvases.
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !view.hasCamera)
            continue;
        const std::vector<Graphic*>& graphics = canvas->GraphicsInOrder();
        // Must precede ClipOf, which is asked by the graphic's index in this same order.
        canvas->UpdateClips(view);
        for (size_t i = 0; i < graphics.size(); ++i)
            AddGraphic(list, *graphics[i], view, canvas->ClipOf(i), screen, indices);
    }
    // Labels are added after all canvases.
    const float height = static_cast<float>(Screen::height());
    for (const GuiLabel& label : ImmediateGui::Labels())
        AddLabel(list, label, height);
}

} // namespace engine
