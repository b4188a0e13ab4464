// Text at scale: 2,000 labels of 20 characters on a 1280 x 720 overlay, laid out and drawn each
// frame, against the floor of blending the same glyph bitmaps into an image with plain copies; a
// frame with a cold glyph cache against one with a warm cache; and the cold layout of a
// 200-character Arabic paragraph (bidi, runs, shaping, line breaks, placing) against HarfBuzz
// shaping the same text in-process, as its own hb-shape does. Runs alternate, and the median of
// the pairs' ratios is printed with their spread.
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/PairedRuns.h"

#include <hb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;

namespace
{

constexpr int LABELS = 2000;
constexpr int CHARS = 20;
constexpr int PAIRS = 15;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using tessary::bench::Median;

// UTF-8 of one codepoint.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    else
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    return out;
}

// Labels of the game's kind: Latin words and numbers, or Chinese. `cjk` draws the Chinese ones from
// a wide pool, so a cold cache has thousands of glyphs to make.
std::string LabelText(int i, bool cjk)
{
    std::string s;
    for (int k = 0; k < CHARS; ++k)
    {
        if (cjk && i % 2 == 1)
            s += Utf8(char32_t(0x4E00 + (i * 37 + k * 131) % 3000));
        else
            s += char(k % 7 == 6 ? ' ' : 'A' + (i * 7 + k * 3) % 58);
    }
    return s;
}

struct TextScene
{
    World world;
    std::vector<Text*> texts;
    explicit TextScene(bool cjk)
    {
        Log::SetConsoleEnabled(false);
        Screen::SetResolution(1280, 720);
        SceneObject* co = world.CreateObject("Canvas");
        co->AddComponent<Canvas>()->UpdateScreenRect();
        for (int i = 0; i < LABELS; ++i)
        {
            SceneObject* o = world.CreateObject("Label", co->GetTransform());
            auto* r = RectTransform::Ensure(o);
            r->SetSizeDelta({340, 18});
            r->SetAnchoredPosition({-470.0f + float(i % 4) * 320.0f, -350.0f + float(i / 4 % 40) * 18.0f});
            auto* t = o->AddComponent<Text>();
            t->SetFontSize(16);
            t->SetText(LabelText(i, cjk));
            texts.push_back(t);
        }
        world.Step();
    }
    // Lays every label out again and draws the frame.
    void LayoutAndDraw(RenderTexture& image)
    {
        for (Text* t : texts)
            t->SetVerticesDirty();
        LayoutRebuildRegistry::Instance()->PerformUpdate();
        world.GetSystem<RenderSystem>().RenderFrame(image);
    }
    void Layout()
    {
        for (Text* t : texts)
            t->SetVerticesDirty();
        LayoutRebuildRegistry::Instance()->PerformUpdate();
    }
};

// The floor: the glyph bitmaps of the same quads, blended into an image with plain loops (the
// placement taken from the meshes as they stand, the layout already done).
void PlainCopies(const TextScene& scene, std::vector<Color32>& image)
{
    const Texture& atlas = Font::Default()->Atlas();
    const auto& src = atlas.Pixels();
    std::fill(image.begin(), image.end(), Color32{0, 0, 0, 255});
    for (const Text* t : scene.texts)
    {
        const Vector3 origin = t->GetTransform()->GetPosition();
        const auto& v = t->Mesh().Vertices();
        for (size_t q = 0; q + 3 < v.size(); q += 4)
        {
            const int x0 = int(origin.x + v[q].position.x), y0 = int(origin.y + v[q].position.y);
            const int w = int(v[q + 2].position.x - v[q].position.x),
                      h = int(v[q + 1].position.y - v[q].position.y);
            const int tx = int(v[q].uv.x * float(atlas.width()) + 0.5f),
                      ty = int(v[q].uv.y * float(atlas.height()) + 0.5f);
            for (int y = std::max(0, -y0); y < h && y0 + y < 720; ++y)
                for (int x = std::max(0, -x0); x < w && x0 + x < 1280; ++x)
                {
                    const uint8_t a = src[size_t(ty + y) * atlas.width() + tx + x].a;
                    Color32& d = image[size_t(y0 + y) * 1280 + x0 + x];
                    d.r = uint8_t((255 * a + d.r * (255 - a)) / 255);
                    d.g = uint8_t((255 * a + d.g * (255 - a)) / 255);
                    d.b = uint8_t((255 * a + d.b * (255 - a)) / 255);
                }
        }
    }
}

} // namespace

// `bench_ui_text arabic` runs only the Arabic paragraph (for a profiler).
int main(int argc, char** argv)
{
    RenderTexture image;
    std::vector<Color32> plain(size_t(1280) * 720);
    const bool arabicOnly = argc > 1 && std::string(argv[1]) == "arabic";

    // Warm cache: the whole frame against the plain copies of its glyphs.
    if (!arabicOnly)
    {
        TextScene scene(false);
        scene.LayoutAndDraw(image); // warms the cache
        const auto r = tessary::bench::MedianOfPairs(
            PAIRS, [&] { scene.LayoutAndDraw(image); }, [&] { PlainCopies(scene, plain); });
        tessary::bench::PrintPaired("lay out and draw 2000 labels / plain glyph copies", r, "target <= 1.4x");
    }

    // Cold layout of an Arabic paragraph against HarfBuzz alone. The floor is its own minimal
    // program: the font file's blob, a face and font of its own, one buffer reused, the text added,
    // its segment guessed and shaped, as hb-shape does for one line.
    {
        const std::string path = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
        std::string paragraph;
        const char* words[] = {"مرحبا", "بالعالم", "هذه", "لعبة", "جديدة", "للجميع", "اضغط", "للبدء", "الآن"};
        for (size_t w = 0; paragraph.size() < 2 * 200; ++w)
            paragraph += std::string(paragraph.empty() ? "" : " ") + words[w % 9];
        size_t chars = 0;
        for (size_t at = 0; at < paragraph.size();)
            DecodeUtf8(paragraph, at), ++chars;
        hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* hbFont = hb_font_create(face);
        hb_buffer_t* buffer = hb_buffer_create();
        constexpr int REPEAT = 50;
        unsigned glyphs = 0;
        auto harfbuzz = [&]
        {
            for (int i = 0; i < REPEAT; ++i)
            {
                hb_buffer_clear_contents(buffer);
                hb_buffer_add_utf8(buffer, paragraph.data(), int(paragraph.size()), 0, int(paragraph.size()));
                hb_buffer_guess_segment_properties(buffer);
                hb_shape(hbFont, buffer, nullptr, 0);
                glyphs = hb_buffer_get_length(buffer);
            }
        };
        Font* font = Font::Default();
        TextSettings settings;
        settings.fontSize = 18;
        settings.wrap = true;
        settings.horizontal = 2;
        TextLayoutResult layout;
        auto ours = [&]
        {
            for (int i = 0; i < REPEAT; ++i)
            {
                font->ClearShapeCache();
                TextLayout::Layout(paragraph, settings, Rect(0, 0, 600, 400), layout);
            }
        };
        ShapedText shapedOnly;
        auto shapeOnly = [&]
        {
            for (int i = 0; i < REPEAT; ++i)
                TextShaper::ShapeInto(*font, paragraph, shapedOnly);
        };
        tessary::bench::PrintPaired("shaping alone (bidi, runs, faces, break chances) / hb_shape",
                                    tessary::bench::MedianOfPairs(31, shapeOnly, harfbuzz), "reported");
        const auto r = tessary::bench::MedianOfPairs(31, ours, harfbuzz);
        std::printf("arabic paragraph: %zu characters, %u glyphs, %d lines\n", chars, glyphs, layout.lines);
        tessary::bench::PrintPaired("cold layout of a 200-character Arabic paragraph / hb_shape", r,
                                    "target <= 1.3x");
        hb_buffer_destroy(buffer);
        hb_font_destroy(hbFont);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    if (arabicOnly)
        return 0;
    // Cold against warm: the same frame after the cache is emptied, with Chinese labels from a
    // pool of 3,000 characters among the Latin ones.
    {
        TextScene scene(true);
        std::vector<double> frameRatios, layoutRatios;
        for (int p = 0; p < PAIRS; ++p)
        {
            Font::Default()->ClearGlyphCache();
            double t0 = Now();
            scene.LayoutAndDraw(image);
            double t1 = Now();
            scene.LayoutAndDraw(image);
            double t2 = Now();
            frameRatios.push_back((t1 - t0) / (t2 - t1));
            Font::Default()->ClearGlyphCache();
            t0 = Now();
            scene.Layout();
            t1 = Now();
            scene.Layout();
            t2 = Now();
            layoutRatios.push_back((t1 - t0) / (t2 - t1));
        }
        std::printf("glyphs cached: %zu\n", Font::Default()->CachedGlyphCount());
        std::printf("ratio %-62s %8.2fx  (target >= 10x)\n",
                    "first frame / second frame, layout (cold / warm cache)", Median(layoutRatios));
        std::printf("ratio %-62s %8.2fx  (reported)\n", "first frame / second frame, layout and draw",
                    Median(frameRatios));
    }
    return 0;
}
