#include "engine/ui/UiDrawer.h"

#include "engine/render/Screen.h"
#include "engine/render/ScreenDrawList.h"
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

#include <vector>

namespace engine
{

namespace
{

// The atlas spans 256 cells; a text quad's u runs over its character code's unit.
constexpr float ATLAS_CELLS = 256.0f;

void AddGraphic(ScreenDrawList& list, Graphic& g, const ScreenView& view, std::vector<ScreenVertex>& screen,
                std::vector<uint32_t>& indices)
{
    const UiMesh& mesh = g.Mesh();
    const float alpha = g.GetAlpha();
    if (mesh.VertexCount() == 0 || alpha <= 0.0f)
        return;
    const Texture* texture = nullptr;
    if (auto* image = dynamic_cast<Image*>(&g))
        if (Sprite* s = image->GetSprite())
            texture = s->texture();
    const bool glyphs = dynamic_cast<Text*>(&g) != nullptr;
    if (glyphs)
        texture = &BitmapFont::Atlas();
    const Matrix4x4& m = g.GetTransform()->LocalToWorldMatrix();
    screen.clear();
    screen.reserve(mesh.Vertices().size());
    for (const UiVertex& v : mesh.Vertices())
    {
        const Vector3 world = Vector3(m * Vector4(v.position, 1.0f));
        const Vector3 s = view.WorldToScreenPoint(world);
        if (view.hasCamera && s.z <= 0.0f)
            return; // behind the camera: not drawn
        Color c = v.color;
        c.a *= alpha;
        const Vector2 uv = glyphs ? Vector2(v.uv.x / ATLAS_CELLS, v.uv.y) : v.uv;
        screen.push_back({Vector2(s), c, uv});
    }
    indices.assign(mesh.Indices().begin(), mesh.Indices().end());
    list.AddTriangles(screen, indices, texture);
}

void AddLabel(ScreenDrawList& list, const GuiLabel& label, float screenHeight)
{
    const float fs = static_cast<float>(label.fontSize);
    if (fs <= 0.0f)
        return;
    const float cellW = fs * 0.6f, cellH = fs;
    const float left = label.position.x;
    const float top = screenHeight - label.position.y; // the label's y runs down
    int line = 0, column = 0;
    for (char ch : label.text)
    {
        if (ch == '\n')
        {
            ++line;
            column = 0;
            continue;
        }
        const float x = left + static_cast<float>(column++) * cellW;
        const float y = top - static_cast<float>(line + 1) * cellH;
        if (x + cellW > label.position.x + label.position.width + 0.01f)
            continue; // clipped at the rectangle's right edge
        const float code = static_cast<float>(static_cast<unsigned char>(ch));
        list.AddQuad(Rect(x, y, cellW, cellH), label.color, &BitmapFont::Atlas(),
                     Rect(code / ATLAS_CELLS, 0, 1 / ATLAS_CELLS, 1));
    }
}

} // namespace

void UiDrawer::AddCanvases(World& world, ScreenDrawList& list)
{
    auto& registry = world.GetSystem<CanvasUpdateRegistry>();
    std::vector<ScreenVertex> screen;
    std::vector<uint32_t> indices;
    for (Canvas* canvas : std::vector<Canvas*>(registry.CanvasesInDrawingOrder()))
    {
        if (!canvas->IsActive())
            continue;
        ScreenView view = ScreenView::Of(canvas->EventCamera());
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !view.hasCamera)
            continue;
        for (Graphic* g : canvas->GraphicsInOrder())
            AddGraphic(list, *g, view, screen, indices);
    }
    const float height = static_cast<float>(Screen::height());
    for (const GuiLabel& label : ImmediateGui::Labels())
        AddLabel(list, label, height);
}

} // namespace engine
