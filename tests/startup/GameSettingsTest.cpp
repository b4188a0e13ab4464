// game.json: the window a game asks for; every field optional, each checked, unknown ones warned of.
#include "startup/GameSettings.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using Tessary::GameSettings;

TEST(GameSettings, ReadsTheFieldsAndRefusesBadOnesByName)
{
    engine::testing::TestWorld w; // the log capture
    GameSettings s;
    std::string error;
    // The \n is a JSON escape, so the title really holds a line break, which becomes a space.
    // 600.0 counts as whole, and the unknown theme only earns a warning.
    ASSERT_TRUE(GameSettings::Parse(
        R"({"title": "Arena\nNight", "width": 800, "height": 600.0, "fullscreen": true, "vsync": false,
            "fps": 60, "theme": "dark"})",
        s, error))
        << error;
    EXPECT_EQ(s.title, "Arena Night"); // one line
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.fullscreen, true);
    EXPECT_EQ(s.vsync, false);
    EXPECT_EQ(s.fps, 60);
    EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "game.json: unknown field theme"));

    // s still holds the values read above; a successful parse must empty the fields the text
    // leaves out.
    ASSERT_TRUE(GameSettings::Parse("{}", s, error));
    // This tests presence, not value: a vsync read as false would count as set.
    EXPECT_FALSE(s.title || s.width || s.height || s.fullscreen || s.vsync || s.fps);

    // One byte past the limit of 200.
    const std::string longTitle = R"({"title": ")" + std::string(201, 'x') + "\"}";
    // 12.5 lies in range but is not whole; 1e30 is whole but fits no int, so the range must be
    // judged before any conversion.
    struct Case
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\"title\": ", "is not JSON"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"title": 5})", "title is not a string"},
        {longTitle, "title is longer than 200 bytes"},
        {R"({"width": 0})", "width is not a whole number of pixels from 1 to 16384"},
        {R"({"height": 16385})", "height is not a whole number of pixels from 1 to 16384"},
        {R"({"width": 12.5})", "width is not a whole number of pixels from 1 to 16384"},
        {R"({"fps": -30})", "fps is not a whole number from 1 to 1000"},
        {R"({"fps": 1e30})", "fps is not a whole number from 1 to 1000"},
        {R"({"vsync": "yes"})", "vsync is not true or false"},
        {R"({"fullscreen": 1})", "fullscreen is not true or false"},
    };
    for (const Case& c : cases)
    {
        GameSettings kept;
        // A mark that would show a partly applied file.
        kept.width = 7;
        EXPECT_FALSE(GameSettings::Parse(c.text, kept, error)) << c.text;
        // The string is shared by all cases, so each refusal has to replace the previous message.
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(kept.width, 7) << "a refused file changes nothing";
    }
    EXPECT_FALSE(GameSettings::Parse(std::string(GameSettings::MAX_BYTES + 1, ' '), s, error));
}
