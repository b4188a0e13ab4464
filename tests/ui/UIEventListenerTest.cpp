/*
 * Checks that UIEventListener turns pointer, wheel and key input into calls on Lua functions. Each
 * test attaches the listener from script to the shared icon, feeds scripted input by frame number,
 * steps the world that many frames, and compares the Lua list "calls" with the expected order.
 * Callbacks must be assigned before the steps run, since that is when events are raised.
 */
#include "UiWidgetFixture.h"

#include "ui/UIEventListener.h"

namespace game::testing
{
namespace
{

using engine::LogLevel;
using engine::SceneObject;

class UIEventListenerTest : public UiWidgetFixture
{
protected:
    void SetUp() override
    {
        target = Element("Icon", canvasObject, {0, 0}, {200, 200}); // screen 540..740 x 260..460
        lua.State().SetGlobal("icon", static_cast<engine::Object*>(target));
        // record builds a callback that remembers its event name, so each entry reads like
        // "onDown:Icon".
        ASSERT_TRUE(lua.Run("calls = {}\n"
                            "function record(name)\n"
                            "  return function(go, e) calls[#calls + 1] = name .. ':' .. go.name end\n"
                            "end\n"));
    }
    SceneObject* target = nullptr;
};

TEST_F(UIEventListenerTest, AFedTapDragAndScrollRaiseTheCallbacksInOrder)
{
    ASSERT_TRUE(
        lua.Run("local l = UIEventListener.Get(icon)\n"
                "for _, name in ipairs({'onClick', 'onDown', 'onUp', 'onEnter', 'onExit', 'onSelect',\n"
                "    'onCancel', 'onScroll', 'onBeginDrag', 'onDrag', 'onEndDrag'}) do\n"
                "  l[name] = record(name)\n"
                "end\n"
                "l.onDrag = function(go, e)\n"
                "  calls[#calls + 1] = 'onDrag:' .. go.name .. ':' .. tostring(e.dragging)\n"
                "end\n"));
    // The 30 pixel move starts a drag but ends at x 670, still over the icon, so the release
    // counts as a click too. The last move, to 1000, 700, leaves the icon and raises onExit.
    Feed("frame 1\nmove 640 360\n"
         "frame 2\npress 0 640 360\n"
         "frame 3\nmove 670 360\n"
         "frame 4\nrelease 0 670 360\n"
         "frame 5\nwheel 0 1\n"
         "frame 6\nkey escape down\n"
         "frame 7\nmove 1000 700\n");
    w.Step(7);
    // A plain listener takes no selection, so the escape key has no one to cancel.
    const std::vector<std::string> expected = {"onEnter:Icon",     "onDown:Icon",   "onBeginDrag:Icon",
                                               "onDrag:Icon:true", "onUp:Icon",     "onClick:Icon",
                                               "onEndDrag:Icon",   "onScroll:Icon", "onExit:Icon"};
    EXPECT_EQ(Strings("calls"), expected);
    EXPECT_EQ(lua.Log().Count(LogLevel::Error), 0u);
}

TEST_F(UIEventListenerTest, GetReusesTheListenerAndUnsetCallbacksIgnoreTheirEvents)
{
    ASSERT_TRUE(lua.Run("first = UIEventListener.Get(icon)\n"
                        "second = UIEventListener.Get(icon)\n"
                        "first.onDown = function(go, e) calls[#calls + 1] = 'down:' .. e.button end\n"));
    // The second Get must hand back the existing listener; the component count below confirms that
    // no duplicate was added.
    EXPECT_TRUE(lua.Bool("first == second"));
    EXPECT_EQ(target->GetComponents<UIEventListener>().size(), 1u);
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\n");
    w.Step(2);
    // The release and the click have no callback set and must pass silently, leaving the press of
    // button 0 as the sole entry.
    EXPECT_EQ(Strings("calls"), std::vector<std::string>{"down:0"});
}

TEST_F(UIEventListenerTest, ARaisingCallbackIsLoggedAndEventsGoOn)
{
    // onDown throws on the press, while onUp and onClick show that the later release is still
    // delivered. onClick also stores its event in a global, to be used after the callback has
    // returned.
    ASSERT_TRUE(lua.Run("local l = UIEventListener.Get(icon)\n"
                        "l.onDown = function(go, e) error('boom in down') end\n"
                        "l.onUp = record('onUp')\n"
                        "l.onClick = function(go, e) kept = e; calls[#calls + 1] = 'onClick' end\n"));
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\n");
    w.Step(2);
    EXPECT_EQ(Strings("calls"), (std::vector<std::string>{"onUp:Icon", "onClick"}));
    bool traced = false;
    // The error text and the traceback must be in the same Error entry, so a script failure can be
    // traced to its source.
    for (const auto& e : lua.Log().Entries())
        traced |= e.level == LogLevel::Error && e.message.find("boom in down") != std::string::npos &&
                  e.message.find("traceback") != std::string::npos;
    EXPECT_TRUE(traced);
    // An event kept past its callback is a destroyed object to the script, never freed memory.
    EXPECT_NE(lua.Error("return kept.clickCount"), "");
}

} // namespace
} // namespace game::testing
