#include "UiFixture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectangleMask.h"

namespace engine::testing
{
namespace
{

// Two masks one inside the other, overlapping in x 600..700 (screen), and a large red image
// inside both; a green image that opts out of masking beside it.
class RectangleMaskTest : public UiFixture
{
protected:
    RectangleMaskTest()
    {
        outer = Element("Outer", canvasObject, {0, 0}, {200, 200}, false); // x 540..740, y 260..460
        outer->AddComponent<RectangleMask>();
        inner = Element("Inner", outer, {110, 0}, {200, 100}, false); // x 650..850, y 310..410
        inner->AddComponent<RectangleMask>();
        SceneObject* red = Element("Red", inner, {-60, 0}, {400, 400}, false);
        red->AddComponent<Image>()->SetColor(Color::Red());
        SceneObject* green = Element("Green", inner, {-60, -160}, {40, 40}, false); // x 670..710, y 180..220
        auto* g = green->AddComponent<Image>();
        g->SetColor(Color::Green());
        g->maskable = false;
    }
    Color32 At(int x, int y)
    {
        if (!m_Drawn)
        {
            w.Step();
            w->GetSystem<RenderSystem>().RenderFrame(m_Image);
            m_Drawn = true;
        }
        return m_Image.GetPixel32(x, y);
    }
    std::string HitAt(float x, float y)
    {
        GraphicHit hit = EventSystem::Current()->RaycastTop({x, y});
        return hit.IsValid() ? hit.object->GetName() : std::string("nothing");
    }
    SceneObject* outer = nullptr;
    SceneObject* inner = nullptr;
    RenderTexture m_Image;
    bool m_Drawn = false;
};

TEST_F(RectangleMaskTest, NestedMasksClipDrawingAndHitsToTheirIntersection)
{
    const Color32 red = Color32::From(Color::Red());
    struct Point
    {
        int x, y;
        bool shown;
    };
    const Point points[] = {
        {700, 360, true},  // inside both
        {655, 315, true},  // inner's bottom-left corner region
        {645, 360, false}, // inside the outer only
        {745, 360, false}, // inside the inner only
        {700, 300, false}, // below the inner
        {500, 360, false}, // outside both
    };
    for (const Point& p : points)
    {
        EXPECT_EQ(At(p.x, p.y) == red, p.shown) << p.x << ", " << p.y;
        EXPECT_EQ(HitAt(float(p.x), float(p.y)) == "Red", p.shown) << p.x << ", " << p.y;
    }
    // A graphic that is not maskable is drawn and hit wherever it is.
    EXPECT_EQ(At(690, 200), Color32::From(Color::Green()));
    EXPECT_EQ(HitAt(690, 200), "Green");
}

TEST_F(RectangleMaskTest, ACanvasInsideAMaskIsClippedByIt)
{
    SceneObject* nested = Element("Nested", inner, {0, 0}, {10, 10}, false);
    nested->AddComponent<Canvas>();
    SceneObject* blue = Element("Blue", nested, {0, 200}, {600, 600}, false);
    blue->AddComponent<Image>()->SetColor(Color::Blue());
    const Color32 b = Color32::From(Color::Blue());
    EXPECT_EQ(At(700, 360), b);
    EXPECT_NE(At(500, 360), b);
    EXPECT_EQ(HitAt(700, 360), "Blue");
    EXPECT_EQ(HitAt(500, 360), "nothing");
}

TEST_F(RectangleMaskTest, ADisabledMaskClipsNothing)
{
    inner->GetComponent<RectangleMask>()->SetEnabled(false);
    outer->GetComponent<RectangleMask>()->SetEnabled(false);
    EXPECT_EQ(At(500, 360), Color32::From(Color::Red()));
    EXPECT_EQ(HitAt(500, 360), "Red");
}

} // namespace
} // namespace engine::testing
