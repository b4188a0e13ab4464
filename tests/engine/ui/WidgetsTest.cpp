/*
 * Exercises toggles, a text field, a slider, images, text and immediate labels on the fixture's
 * overlay canvas, where one canvas unit is one pixel and position {0, 0} is pixel (640, 360). Some
 * tests call setters and read the result at once; others load an input feed and play it with
 * w.Step, one feed frame per step. Listeners append events to vectors, so their order is checked
 * along with their values. Mesh checks call Canvas::ForceUpdateCanvases to rebuild geometry
 * without running a frame.
 */
#include "UiFixture.h"

#include "engine/text/Font.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/ClippableGraphic.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <stdexcept>

namespace engine::testing
{
namespace
{

class WidgetsTest : public UiFixture
{
protected:
    // The listener goes on last, so whatever this toggle does while being set up is not recorded.
    // Toggles built earlier already have theirs and would report being turned off by a new one.
    Toggle* MakeToggle(const std::string& name, ToggleGroup* group, bool on)
    {
        SceneObject* o = Element(name, canvasObject, {0, 0}, {50, 50});
        // Element adds a Graphic by default: the one on the toggle lets it be hit, the one on the
        // mark is what the toggle shows and hides.
        SceneObject* mark = Element(name + "Mark", o, {0, 0}, {20, 20});
        auto* t = o->AddComponent<Toggle>();
        t->SetGraphic(mark->GetComponent<Graphic>());
        t->SetIsOnWithoutNotify(on);
        t->SetGroup(group);
        // The name is captured by copy because the parameter is gone by the time the event fires.
        t->onValueChanged.AddListener([this, name](bool v)
                                      { changes.push_back(name + (v ? ":on" : ":off")); });
        return t;
    }
    // One list for all toggles of a test, so the order between different toggles can be checked
    // too.
    std::vector<std::string> changes;
};

TEST_F(WidgetsTest, GroupKeepsOneToggleOnAndReportsTheOldOneFirst)
{
    auto* group = w.Create("Group")->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", group, true);
    Toggle* b = MakeToggle("B", group, false);
    Toggle* c = MakeToggle("C", group, false);
    b->SetIsOn(true);
    // Listeners of A run before those of B, so a handler for the new choice comes after the old
    // one has been reported off.
    EXPECT_EQ(changes, (std::vector<std::string>{"A:off", "B:on"}));
    EXPECT_FALSE(a->GetIsOn());
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{b});
    changes.clear();
    b->SetIsOn(true); // no change, no event
    EXPECT_TRUE(changes.empty());

    // The player cannot switch the on member off; a script can.
    PointerEvent click(EventSystem::Current());
    b->OnPointerClick(click);
    EXPECT_TRUE(b->GetIsOn());
    // Leaves the group with nothing on, which a click could not do.
    b->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());

    // A disabled member is no longer turned off by the group.
    c->SetIsOn(true);
    c->SetEnabled(false);
    // Two toggles are now on together, a and the disabled c.
    a->SetIsOn(true);
    EXPECT_TRUE(c->GetIsOn());
    // Disabling took c out of the group, and the group refuses notice from a toggle that is not a
    // member.
    EXPECT_THROW(group->NotifyToggleOn(c), std::invalid_argument);
}

TEST_F(WidgetsTest, AssigningAGroupToAnOnToggleTurnsTheOthersOff)
{
    auto* group = w.Create("Group")->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", group, true);
    // B has no group yet, so A and B can both be on.
    Toggle* b = MakeToggle("B", nullptr, true);
    changes.clear();
    b->SetGroup(group);
    EXPECT_FALSE(a->GetIsOn());
    // The newcomer wins. B reports nothing because its own value did not change.
    EXPECT_EQ(changes, std::vector<std::string>{"A:off"});
}

TEST_F(WidgetsTest, ToggleMarkFadesInRealTimeOrSwitchesAtOnce)
{
    Toggle* t = MakeToggle("T", nullptr, false);
    Graphic* mark = t->GetGraphic();
    EXPECT_FLOAT_EQ(mark->GetAlpha(), 0.0f);
    // A stopped game clock shows that the fade runs on unscaled time, as a paused menu needs.
    Time::SetScale(0.0f);
    t->SetIsOn(true);
    w.Step(2);
    EXPECT_GT(mark->GetAlpha(), 0.0f);
    EXPECT_LT(mark->GetAlpha(), 1.0f);
    // At 1/30 s a step, two steps are about 0.067 s and three are 0.1 s: the fade is still under
    // way after the first span and finished after the second.
    w.Step(1);
    EXPECT_FLOAT_EQ(mark->GetAlpha(), 1.0f);
    // The scale is static state, so it is put back before going on.
    Time::SetScale(1.0f);
    t->toggleTransition = Toggle::ToggleTransition::None;
    t->SetIsOn(false);
    // No step lies between the call and this check: without a transition the alpha changes inside
    // SetIsOn.
    EXPECT_FLOAT_EQ(mark->GetAlpha(), 0.0f);
}

TEST_F(WidgetsTest, ClickOnToggleThroughTheFeedFlipsIt)
{
    Toggle* t = MakeToggle("T", nullptr, false);
    // The toggle covers 615..665 x 335..385. Its mark covers the pressed pixel too, and the click
    // must still reach the toggle.
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\n");
    w.Step(2);
    EXPECT_TRUE(t->GetIsOn());
    EXPECT_EQ(changes, std::vector<std::string>{"T:on"});
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextAtItsCaretWhileSelected)
{
    // The field covers 490..790 x 340..380; its label shows the text, the composition and the caret.
    SceneObject* o = Element("Name", canvasObject, {0, 0}, {300, 40});
    auto* field = o->AddComponent<InputField>();
    // Made without the default Graphic, since Text is the element's graphic.
    auto* label = Element("Label", o, {0, 0}, {300, 40}, false)->AddComponent<Text>();
    field->SetTextComponent(label);
    std::vector<std::string> submitted;
    field->onSubmit.AddListener([&](const std::string& t) { submitted.push_back(t); });
    // Removes only the caret, so the comparison does not depend on the blink phase while composed
    // text stays visible.
    auto shown = [&]
    {
        std::string t = label->GetText();
        std::erase(t, '|'); // the caret blinks
        return t;
    };
    // The steps below must keep pace with these frames: each w.Step plays the next one, and the
    // checks after it describe the state at that point.
    Feed("frame 1\npress 0 640 360\nrelease 0 640 360\n"
         "frame 2\ntext h\u00e9llo\n"
         "frame 3\nkey backspace down\nkey backspace up\nkey left down\nkey left up\ntext X\n"
         "frame 4\ncompose \u304b\u306a 1\n"
         "frame 5\ntext \u6f22\n"
         "frame 6\nkey right down\nkey return down\n"
         "frame 7\nkey right up\nkey return up\npress 0 100 100\nrelease 0 100 100\n"
         "frame 8\ntext Q\n");
    w.Step(2);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "h\u00e9llo");
    // The caret counts characters: the text is 5 characters but 6 bytes in UTF-8.
    EXPECT_EQ(field->GetCaretPosition(), 5);
    w.Step();
    // Backspace leaves 4 characters with the caret at 4, left moves it to 3, and X goes in there,
    // taking the caret to 4.
    EXPECT_EQ(field->GetText(), "h\u00e9lXl");
    EXPECT_EQ(field->GetCaretPosition(), 4);
    w.Step();
    EXPECT_EQ(shown(), "h\u00e9lX\u304b\u306al"); // composing at the caret, not yet typed
    EXPECT_EQ(field->GetText(), "h\u00e9lXl");
    w.Step();
    // The typed character takes the place of the composition, which is gone from the label as
    // well.
    EXPECT_EQ(field->GetText(), "h\u00e9lX\u6f22l");
    EXPECT_EQ(shown(), field->GetText());
    w.Step();
    // Right moved the caret, not the selection; Return submitted.
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetCaretPosition(), 6);
    EXPECT_EQ(submitted, std::vector<std::string>{"h\u00e9lX\u6f22l"});
    w.Step(2);
    // Pressed elsewhere: no longer selected, and typing goes nowhere; no caret shown.
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "h\u00e9lX\u6f22l");
    // Compared without stripping, so a leftover caret would fail here.
    EXPECT_EQ(label->GetText(), field->GetText());

    // A limit in characters, not bytes; set text drops line breaks and goes to the end.
    field->SetCharacterLimit(4);
    // Lowering the limit cuts the present text at once, from 6 characters to 4.
    EXPECT_EQ(field->GetText(), "h\u00e9lX");
    field->SetText("a\nb\u6f22cdef");
    // The line break goes before the cut: cutting first would keep only three visible characters.
    EXPECT_EQ(field->GetText(), "ab\u6f22c");
    EXPECT_EQ(field->GetCaretPosition(), 4);
    field->Select();
    Feed("frame 9\ntext Z\n");
    w.Step();
    // A full field drops further typing and keeps what it has.
    EXPECT_EQ(field->GetText(), "ab\u6f22c");
}

TEST_F(WidgetsTest, SliderClampsRoundsAndFollowsThePointer)
{
    SceneObject* o = Element("Slider", canvasObject, {0, 0}, {200, 20});
    auto* s = o->AddComponent<Slider>();
    SceneObject* fill = Element("Fill", o, {0, 0}, {0, 0});
    s->SetFillRect(RectTransform::Of(fill->GetTransform()));
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    s->SetMaxValue(10.0f);
    s->SetValue(2.5f);
    s->SetValue(42.0f);
    EXPECT_FLOAT_EQ(s->GetValue(), 10.0f);
    // The fill follows the value through its right anchor: 10 of 10 puts it at 1.
    EXPECT_FLOAT_EQ(RectTransform::Of(fill->GetTransform())->GetAnchorMax().x, 1.0f);
    s->SetWholeNumbers(true);
    s->SetValue(3.4f);
    EXPECT_FLOAT_EQ(s->GetValue(), 3.0f);
    // Listeners get the stored value, after clamping and rounding: 42 arrives as 10 and 3.4 as 3.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10.0f, 3.0f}));
    // The slider covers pixels 540..740; a press at 590 is a quarter of the way.
    Feed("frame 1\npress 0 590 360\nframe 2\nmove 700 360\nframe 3\nrelease 0 700 360\n");
    w.Step(1);
    EXPECT_FLOAT_EQ(s->GetValue(), 3.0f); // 2.5, rounded half away from zero
    w.Step(1);
    // Dragging to 700 gives (700 - 540) / 200 = 0.8 of the range, which is 8.
    EXPECT_FLOAT_EQ(s->GetValue(), 8.0f);
}

TEST_F(WidgetsTest, ImageNativeSizeAndSpriteUvs)
{
    Texture texture(256, 128);
    Sprite sprite;
    sprite.Set(&texture, Rect(64, 32, 64, 32), {0.5f, 0.5f});
    SceneObject* o = Element("Icon", canvasObject, {0, 0}, {10, 10}, false);
    auto* image = o->AddComponent<Image>();
    image->SetSprite(&sprite);
    image->SetNativeSize();
    // The size comes from the sprite's rectangle, not from the whole 256 x 128 texture.
    EXPECT_EQ(RectTransform::Of(o->GetTransform())->GetSizeDelta(), Vector2(64, 32));
    Canvas::ForceUpdateCanvases();
    ASSERT_EQ(image->Mesh().VertexCount(), 4);
    // Corner 0 is the bottom left: 64 / 256 and 32 / 128 are both 0.25. Corner 2 is the top right:
    // 128 / 256 and 64 / 128 are both 0.5.
    EXPECT_EQ(image->Mesh().Vertices()[0].uv, Vector2(0.25f, 0.25f));
    EXPECT_EQ(image->Mesh().Vertices()[2].uv, Vector2(0.5f, 0.5f));
    EXPECT_EQ(image->Mesh().Vertices()[2].position, Vector3(32, 16, 0));
}

// An invisible pointer target: legacy generation off and an empty mesh, yet still hit.
struct Empty4Raycast : ClippableGraphic
{
    void OnPopulateMesh(UiMesh& mesh) override { mesh.Clear(); }
};

TEST_F(WidgetsTest, EmptyMeshGraphicIsDrawnAsNothingButStillCatchesPresses)
{
    SceneObject* o = Element("Catcher", canvasObject, {0, 0}, {100, 100}, false);
    auto* g = o->AddComponent<Empty4Raycast>();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->Mesh().VertexCount(), 0);
    // The hit is decided by the element's rectangle, so having no vertices does not matter.
    EXPECT_EQ(EventSystem::Current()->RaycastTop({640, 360}).object, o);
    // The base graphic keeps legacy generation on: a quad whatever its hook would do.
    SceneObject* plain = Element("Plain", canvasObject, {300, 0}, {100, 100});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(plain->GetComponent<Graphic>()->Mesh().VertexCount(), 4);
}

TEST_F(WidgetsTest, TextSizesAndAlignsItsGlyphs)
{
    SceneObject* o = Element("Label", canvasObject, {0, 0}, {200, 100}, false);
    auto* text = o->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("ab c\nde");
    Font* font = Font::Default();
    const float lineStep = std::round(font->Metrics(20).lineHeight);
    const Vector2 preferred = text->PreferredSize();
    EXPECT_EQ(preferred.y, 2 * lineStep);
    // The wider line, "ab c", has four characters. Bounds of three and five advances avoid tying
    // the check to exact font widths.
    EXPECT_GT(preferred.x, 3 * font->GetGlyph('a', 20).advance);
    EXPECT_LT(preferred.x, 5 * font->GetGlyph('a', 20).advance);
    text->alignment = TextAnchor::UpperLeft;
    // Alignment is a plain field, so assigning it does not request a rebuild; this call does.
    text->SetAllDirty();
    Canvas::ForceUpdateCanvases();
    const auto& v = text->Mesh().Vertices();
    ASSERT_EQ(v.size(), 5u * 4); // spaces draw nothing
    // Glyph boxes: inside the rectangle from its top-left, the second line below the first.
    for (const UiVertex& p : v)
    {
        EXPECT_GE(p.position.x, -100.0f);
        EXPECT_LE(p.position.y, 50.0f);
    }
    EXPECT_NEAR(v[0].position.x, -100.0f + float(font->GetGlyph('a', 20).x0), 0.01f);
    // The space adds no quad, so a, b and c take vertices 0..11 and index 13 is a top corner of
    // 'd'.
    EXPECT_LT(v[4 * 3 + 1].position.y, v[0].position.y); // 'd' tops out below 'a'
    // Lower-right: the last glyph ends at the right edge, the last line at the bottom.
    text->alignment = TextAnchor::LowerRight;
    text->SetAllDirty();
    Canvas::ForceUpdateCanvases();
    float right = -1e9f, bottom = 1e9f;
    for (const UiVertex& p : text->Mesh().Vertices())
        right = std::max(right, p.position.x), bottom = std::min(bottom, p.position.y);
    // The tolerance allows for ink that ends a little before or after the glyph's advance.
    EXPECT_NEAR(right, 100.0f, 2.0f);
    EXPECT_GE(bottom, -50.0f);
    EXPECT_LT(bottom, -50.0f + lineStep);
}

// Labels are recorded in call order, so "FPS" is entry 0 and "mem" entry 1.
struct FpsLabel : Component
{
    void OnImmediateGui() override
    {
        ImmediateGui::color = Color::Red();
        GuiStyle style;
        style.fontSize = 20;
        style.textColor = Color::Red();
        ImmediateGui::Label(Rect(0, 0, 400, 100), "FPS:30.00", style);
        ImmediateGui::Label(Rect(0, 50, 400, 100), "mem:1", style);
    }
};

TEST_F(WidgetsTest, ImmediateLabelsAreRecordedAfreshEachFrame)
{
    ImmediateGui::Use(w.world());
    auto* label = w.Create("Fps")->AddComponent<FpsLabel>();
    w.Step(1);
    ASSERT_EQ(ImmediateGui::Labels().size(), 2u);
    EXPECT_EQ(ImmediateGui::Labels()[1].text, "mem:1");
    EXPECT_EQ(ImmediateGui::Labels()[1].position, Rect(0, 50, 400, 100));
    EXPECT_EQ(ImmediateGui::Labels()[0].fontSize, 20);
    EXPECT_EQ(ImmediateGui::Labels()[0].color, Color::Red());
    w.Step(1);
    // Still two, not four: the previous frame's labels were dropped first.
    EXPECT_EQ(ImmediateGui::Labels().size(), 2u);
    label->SetEnabled(false);
    w.Step(1);
    // The list empties even though nothing calls Label in this frame.
    EXPECT_TRUE(ImmediateGui::Labels().empty());
}

} // namespace
} // namespace engine::testing
