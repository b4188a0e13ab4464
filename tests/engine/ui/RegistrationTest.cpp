#include "UiFixture.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::testing
{
namespace
{

// Scene files and scripts reach the UI classes by name: each is registered, can be added to an
// object by its class record, and has the members the screens' data and scripts use.
TEST(UiRegistrationTest, ClassesAndTheirMembersAreFoundByName)
{
    struct Expect
    {
        const char* cls;
        std::vector<const char*> fields;
    };
    const Expect expected[] = {
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition", "rect"}},
        {"Canvas", {"renderMode", "sortingOrder", "scaleFactor", "planeDistance", "worldCamera"}},
        {"Graphic", {"color", "raycastTarget", "alpha"}},
        {"Image", {"sprite", "color"}},
        {"Text", {"text", "fontSize", "alignment", "color"}},
        {"Slider", {"value", "minValue", "maxValue", "interactable"}},
        {"Button", {"interactable", "targetGraphic"}},
        {"Toggle", {"isOn", "graphic", "group", "toggleTransition"}},
        {"ToggleGroup", {"allowSwitchOff"}},
        {"UiEventReceiver", {}},
    };
    TestWorld w;
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.cls);
        const reflect::ClassInfo* cls = reflect::FindClass(e.cls);
        ASSERT_NE(cls, nullptr);
        for (const char* f : e.fields)
            EXPECT_NE(cls->FindField(f), nullptr) << f;
        SceneObject* o = w.Create(e.cls);
        EXPECT_NE(o->AddComponent(cls), nullptr);
    }
    EXPECT_NE(reflect::FindClass("Canvas")->FindMethod("ForceUpdateCanvases"), nullptr);
    EXPECT_NE(reflect::FindClass("Graphic")->FindMethod("CrossFadeAlpha"), nullptr);
}

} // namespace
} // namespace engine::testing
