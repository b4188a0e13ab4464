#include "UiWidgetFixture.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "ui/KvToggle.h"
#include "ui/KvToggleGroup.h"

#include <stdexcept>

namespace game::testing
{
namespace
{

using engine::Graphic;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

class KvToggleTest : public UiWidgetFixture
{
protected:
    // A toggle at x with a mark subtree: the mark's root image and an image below it.
    KvToggle* MakeToggle(const std::string& name, float x, KvToggleGroup* group)
    {
        SceneObject* o = Element(name, canvasObject, {x, 0}, {100, 100});
        SceneObject* mark = Element(name + "Mark", o, {0, 0}, {60, 60});
        Element(name + "Tick", mark, {0, 0}, {30, 30});
        auto* t = o->AddComponent<KvToggle>();
        t->graphic = engine::Handle<RectTransform>(RectTransform::Of(mark->GetTransform()));
        t->toggleTransition = KvToggle::ToggleTransition::None;
        if (group)
            t->SetGroup(group);
        t->onValueChanged.AddListener([this, name](bool on)
                                      { changes.push_back(name + (on ? ":on" : ":off")); });
        return t;
    }
    std::vector<std::string> changes;
};

TEST_F(KvToggleTest, ATableOfTapsKeepsExactlyOneToggleOnInAGroup)
{
    auto* group = w.Create("Group")->AddComponent<KvToggleGroup>();
    // Three toggles at screen x 440, 640, 840; the first starts on.
    KvToggle* toggles[] = {MakeToggle("A", -200, group), MakeToggle("B", 0, group),
                           MakeToggle("C", 200, group)};
    toggles[0]->SetIsOn(true);
    changes.clear();
    struct Tap
    {
        int toggle;
        int expectedOn;
        std::vector<std::string> events;
    };
    const Tap taps[] = {
        {1, 1, {"A:off", "B:on"}}, // the old member's event comes first
        {1, 1, {}},                // tapping the on member of a group that forbids switching off
        {2, 2, {"B:off", "C:on"}},
        {0, 0, {"C:off", "A:on"}},
        {0, 0, {}},
    };
    std::string feed;
    int frame = 1;
    for (const Tap& tap : taps)
    {
        const int x = 440 + 200 * tap.toggle;
        feed += "frame " + std::to_string(frame) + "\npress 0 " + std::to_string(x) + " 360\n";
        feed += "frame " + std::to_string(frame + 1) + "\nrelease 0 " + std::to_string(x) + " 360\n";
        frame += 2;
    }
    Feed(feed);
    for (const Tap& tap : taps)
    {
        changes.clear();
        w.Step(2);
        EXPECT_EQ(changes, tap.events) << "tap on " << tap.toggle;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(toggles[i]->GetIsOn(), i == tap.expectedOn)
                << "tap on " << tap.toggle << ", toggle " << i;
    }
}

TEST_F(KvToggleTest, StateChangesAndGroupMembership)
{
    auto* group = w.Create("Group")->AddComponent<KvToggleGroup>();
    KvToggle* a = MakeToggle("A", -200, group);
    KvToggle* b = MakeToggle("B", 0, group);
    a->SetIsOn(true);
    changes.clear();
    a->SetIsOn(true); // its current value: nothing at all
    EXPECT_TRUE(changes.empty());
    // A script may still turn the on member off, leaving the group with none on.
    a->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    // A disabled toggle leaves the member list and keeps its state through the group's changes.
    a->SetIsOn(true);
    a->SetEnabled(false);
    EXPECT_EQ(group->Toggles(), std::vector<KvToggle*>{b});
    b->SetIsOn(true);
    EXPECT_TRUE(a->GetIsOn());
    a->SetEnabled(true); // rejoins the group it still points at, behind b, both on
    EXPECT_EQ(group->Toggles(), (std::vector<KvToggle*>{b, a}));
    // The on members, looked at lazily: one turned off before the walk reaches it is skipped.
    std::vector<KvToggle*> seen;
    for (KvToggle* t : group->ActiveToggles())
    {
        seen.push_back(t);
        a->SetIsOn(false);
    }
    EXPECT_EQ(seen, std::vector<KvToggle*>{b});
    a->SetIsOn(true);
    EXPECT_FALSE(b->GetIsOn());
    // Moving an on toggle into a group turns that group's other members off.
    auto* other = w.Create("Other")->AddComponent<KvToggleGroup>();
    KvToggle* c = MakeToggle("C", 200, other);
    c->SetIsOn(true);
    a->SetGroup(other);
    EXPECT_FALSE(c->GetIsOn());
    EXPECT_TRUE(a->GetIsOn());
    group->SetAllTogglesOff();
    // Only members may be announced.
    try
    {
        group->NotifyToggleOn(c);
        FAIL() << "no error for a toggle outside the group";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_NE(std::string(e.what()).find("C"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Group"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("not part of"), std::string::npos);
    }
}

TEST_F(KvToggleTest, TheMarkSubtreeFadesInRealTimeOrSwitchesAtOnce)
{
    KvToggle* t = MakeToggle("A", 0, nullptr);
    SceneObject* hidden = Element("Hidden", t->graphic.Get()->GetSceneObject(), {0, 0}, {10, 10});
    hidden->SetActive(false);
    w.Step(1);
    auto* mark = t->graphic.Get()->GetSceneObject()->GetComponent<Graphic>();
    auto* tick = mark->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<Graphic>();
    EXPECT_EQ(mark->GetAlpha(), 0.0f);
    EXPECT_EQ(tick->GetAlpha(), 0.0f);
    // None: the same frame.
    t->SetIsOn(true);
    EXPECT_EQ(mark->GetAlpha(), 1.0f);
    EXPECT_EQ(tick->GetAlpha(), 1.0f);
    // Fade: 0.1 s of real time, even with the game paused.
    t->toggleTransition = KvToggle::ToggleTransition::Fade;
    engine::Time::scale = 0.0f;
    t->SetIsOn(false);
    w.Step(1); // one frame of 1/30 s
    EXPECT_GT(tick->GetAlpha(), 0.0f);
    EXPECT_LT(tick->GetAlpha(), 1.0f);
    w.Step(3);
    EXPECT_EQ(mark->GetAlpha(), 0.0f);
    EXPECT_EQ(tick->GetAlpha(), 0.0f);
    EXPECT_EQ(hidden->GetComponent<Graphic>()->GetAlpha(), 1.0f); // inactive: not part of the mark
    engine::Time::scale = 1.0f;
}

TEST_F(KvToggleTest, SubmitTogglesTheSelectedToggleButOtherButtonsDoNot)
{
    KvToggle* t = MakeToggle("A", 0, nullptr);
    Feed("frame 1\npress 1 640 360\nframe 2\nrelease 1 640 360\n" // right button: ignored
         "frame 3\nkey return down\nframe 4\nkey return up\n");
    w.Step(2);
    EXPECT_FALSE(t->GetIsOn());
    t->Select();
    w.Step(2);
    EXPECT_TRUE(t->GetIsOn());
    // Not interactable: neither click nor submit change it.
    t->SetInteractable(false);
    Feed("frame 5\nkey return down\nframe 6\npress 0 640 360\nframe 7\nrelease 0 640 360\n");
    w.Step(3);
    EXPECT_TRUE(t->GetIsOn());
}

TEST_F(KvToggleTest, ScriptsSetTheStateAndListenToIt)
{
    KvToggle* t = MakeToggle("A", 0, nullptr);
    lua.State().SetGlobal("toggle", static_cast<engine::Object*>(t));
    ASSERT_TRUE(lua.Run("seen = {}\n"
                        "toggle:AddValueChangedListener(function(on) seen[#seen + 1] = tostring(on) end)\n"
                        "toggle.isOn = true\n"
                        "toggle.isOn = true\n"
                        "toggle.isOn = false\n"));
    EXPECT_EQ(Strings("seen"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(lua.Number("KvToggle.ToggleTransition.Fade"), 1.0);
}

} // namespace
} // namespace game::testing
