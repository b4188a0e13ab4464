// The demo game (examples/demo) packed for android and played by the real player with its input
// feed and a fixed seed: the story's messages in order, a clean log, pictures that show what the
// scripts did (the radial blur of the strong hit, a damage number over the monster it hit, the
// arrow to the monster off screen), the same bytes twice, and the bad input a game meets.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Slurp;

const fs::path DEMO = fs::path(TESSARY_SOURCE_DIR) / "examples/demo";

struct Played
{
    int status = -1;
    std::string log;
};

// Runs the player with `args` in `dir`, standard output and error into one log.
Played Play(const fs::path& dir, const std::string& args)
{
    const std::string log = (dir / "run.log").string();
    const std::string command =
        "cd '" + dir.string() + "' && '" + Player() + "' " + args + " >'" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(log)};
}

std::string RunArgs(const std::string& data, const std::string& more = "")
{
    return "run demo.apk --data " + data + " --seed 7 --strict --seconds 120 --input '" +
           (DEMO / "input/demo.feed").string() + "' " + more;
}

// The game's own lines, in order, without the "[info] demo: " in front.
std::vector<std::string> GameLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("demo: "); at != std::string::npos)
            lines.push_back(line.substr(at + 6));
    return lines;
}

struct Hit
{
    std::string target; // "Golem 1"
    bool strong = false, critical = false;
    int frame = 0;
    int x = 0, y = 0;
};

// "hit Golem 1 108 strong at frame 477 on screen 732, 609" (the kind is " strong", " critical" or
// nothing); nullopt for any other line.
std::optional<Hit> ParseHit(const std::string& line)
{
    const size_t at = line.find(" at frame "), on = line.find(" on screen ");
    if (!line.starts_with("hit ") || at == std::string::npos || on == std::string::npos)
        return std::nullopt;
    Hit hit;
    const std::string head = line.substr(4, at - 4);
    hit.strong = head.ends_with(" strong");
    hit.critical = head.ends_with(" critical");
    hit.target = head.substr(0, head.find(' ', head.find(' ') + 1));
    if (std::sscanf(line.c_str() + at + 10, "%d", &hit.frame) != 1 ||
        std::sscanf(line.c_str() + on + 11, "%d, %d", &hit.x, &hit.y) != 2)
        return std::nullopt;
    return hit;
}

template <typename Want> Hit FindHit(const std::vector<std::string>& lines, Want want)
{
    for (const std::string& line : lines)
        if (std::optional<Hit> hit = ParseHit(line); hit && want(*hit))
            return *hit;
    return {};
}

std::unique_ptr<engine::Texture> Picture(const fs::path& png)
{
    const std::string bytes = Slurp(png);
    auto image = std::make_unique<engine::Texture>();
    EXPECT_TRUE(image->LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()))) << png;
    return image;
}

// Mean brightness step between neighbouring pixels, over the pixels farther than `radius` from
// (cx, cy): a blurred picture has softer edges.
double Sharpness(const engine::Texture& image, int cx, int cy, double radius)
{
    auto lum = [&](int x, int y)
    {
        const engine::Color32 c = image.GetPixel32(x, y);
        return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    };
    double sum = 0;
    long count = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2)
        {
            if (std::hypot(x - cx, y - cy) < radius)
                continue;
            sum += std::fabs(lum(x + 1, y) - lum(x, y)) + std::fabs(lum(x, y + 1) - lum(x, y));
            ++count;
        }
    return count ? sum / double(count) : 0.0;
}

// Pixels of a colour in a rectangle (edges included), with their mean position.
struct Ink
{
    int count = 0;
    double x = 0, y = 0;
};

template <typename Match>
Ink FindInk(const engine::Texture& image, int x0, int y0, int x1, int y1, Match match)
{
    Ink ink;
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x)
            if (match(image.GetPixel32(x, y)))
            {
                ++ink.count;
                ink.x += x;
                ink.y += y;
            }
    if (ink.count)
        ink.x /= ink.count, ink.y /= ink.count;
    return ink;
}

class DemoGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(Player()))
            GTEST_SKIP() << "the player binary is not built: " << Player();
    }
    // Packs `source` for android into dir/demo.apk.
    static void Pack(const fs::path& dir, const fs::path& source)
    {
        const Played pack = Play(dir, "pack '" + source.string() + "' demo.apk --platform android");
        ASSERT_EQ(pack.status, 0) << pack.log;
    }
};

TEST_F(DemoGame, PlaysItsFeedToTheEndTheSameWayEveryTime)
{
    TempFolder dir;
    Pack(dir.path(), DEMO);

    // A first run without pictures: the story, and the frames worth looking at.
    const Played first = Play(dir.path(), RunArgs("data1"));
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_EQ(first.log.find("[error]"), std::string::npos) << first.log;
    EXPECT_EQ(first.log.find("[warning]"), std::string::npos) << first.log;
    const std::vector<std::string> lines = GameLines(first.log);
    std::vector<std::string> story;
    for (const std::string& line : lines)
        if (line.starts_with("message CUTSCENE_START") || line.starts_with("message CUTSCENE_END") ||
            line.starts_with("talk ") || line.starts_with("battle result"))
            story.push_back(line);
    EXPECT_EQ(story, (std::vector<std::string>{
                         "message CUTSCENE_START",
                         "talk Herald: Golems at the west pillars!",
                         "talk Herald: Slimes too. Keep your wingman close.",
                         "message CUTSCENE_END",
                         "battle result victory coins=10 combo=13",
                     }))
        << first.log;
    // What the feed chose and what the platform pieces did on the way.
    for (const char* expected :
         {"hero Ranger", "level 3 Broken Wall", "option Shake off", "option Shake on", "guide: done",
          "login: signed in as demo-player", "news: Arena news: the Golem season begins", "skill armed",
          "Golem 1 cannot reach its lair; it guards the wall",
          "target Slime 2 is gone; the hero looks for another", "last kill Slime 3; close-up"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                                << first.log;
    EXPECT_EQ(first.log.find("login-ok"), std::string::npos) << "the token stays out of the log";

    const Hit strong = FindHit(lines, [](const Hit& h) { return h.target == "Golem 1" && h.strong; });
    const Hit number = FindHit(lines, [](const Hit& h)
                               { return h.target.starts_with("Slime") && !h.strong && !h.critical; });
    ASSERT_GT(strong.frame, 0) << first.log;
    ASSERT_GT(number.frame, 0) << first.log;
    int battleStart = 0;
    for (const std::string& line : lines)
        if (const size_t at = line.find(" at frame "); line.starts_with("battle ") && at != std::string::npos)
            battleStart = std::atoi(line.c_str() + at + 10);
    ASSERT_GT(battleStart, 0) << first.log;

    // Two runs drawing the same frames: the same bytes.
    const int blur = strong.frame + 1, before = strong.frame - 1, after = strong.frame + 12;
    const int shown = number.frame + 3, pointer = battleStart + 5;
    std::string frames;
    for (int f : {before, blur, after, shown, pointer})
        frames += (frames.empty() ? "" : ",") + std::to_string(f);
    const Played second = Play(dir.path(), RunArgs("data2", "--snapshot-at " + frames +
                                                                " --out shots2 --audio-out shots2/demo.wav"));
    const Played third = Play(dir.path(), RunArgs("data3", "--snapshot-at " + frames +
                                                               " --out shots3 --audio-out shots3/demo.wav"));
    ASSERT_EQ(second.status, 0) << second.log;
    ASSERT_EQ(third.status, 0) << third.log;
    EXPECT_EQ(GameLines(second.log), lines) << "the pictures change nothing in the game";
    auto shot = [&](const char* folder, int frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        return fs::path(dir.path()) / folder / name;
    };
    for (int f : {before, blur, after, shown, pointer})
    {
        ASSERT_TRUE(fs::exists(shot("shots2", f))) << f;
        EXPECT_EQ(Slurp(shot("shots2", f)), Slurp(shot("shots3", f))) << "frame " << f;
    }

    // The sound: the same bytes twice, and the cutscene's horn cue heard from its frame on (it swells
    // in over a few frames) over the quiet title music.
    const std::string sound = Slurp(fs::path(dir.path()) / "shots2/demo.wav");
    EXPECT_EQ(sound, Slurp(fs::path(dir.path()) / "shots3/demo.wav"));
    int horn = 0;
    for (const std::string& line : lines)
        if (line.starts_with("sound horn_call at frame "))
            horn = std::atoi(line.c_str() + 25);
    ASSERT_GT(horn, 0) << first.log;
    auto level = [&](int from, int to)
    {
        double sum = 0;
        const size_t begin = 44 + size_t(from) * 1600 * 4, end = 44 + size_t(to) * 1600 * 4;
        for (size_t i = begin; i + 1 < end && i + 1 < sound.size(); i += 2)
        {
            const double v = int16_t(uint8_t(sound[i]) | uint8_t(sound[i + 1]) << 8) / 32768.0;
            sum += v * v;
        }
        return std::sqrt(sum / double((end - begin) / 2));
    };
    EXPECT_GT(level(horn + 5, horn + 15), 5 * level(horn - 10, horn)) << "the horn at frame " << horn;

    // The radial blur of the strong hit softens the picture away from its centre, in the frames
    // while it runs and not in the ones either side.
    const double sharpBefore = Sharpness(*Picture(shot("shots2", before)), strong.x, strong.y, 380);
    const double sharpBlur = Sharpness(*Picture(shot("shots2", blur)), strong.x, strong.y, 380);
    const double sharpAfter = Sharpness(*Picture(shot("shots2", after)), strong.x, strong.y, 380);
    EXPECT_LT(sharpBlur, 0.75 * std::min(sharpBefore, sharpAfter))
        << "before " << sharpBefore << ", blur " << sharpBlur << ", after " << sharpAfter;

    // The damage number's cream glyphs sit over the monster it hit (the number rises as it pops).
    const auto numberPicture = Picture(shot("shots2", shown));
    const engine::Texture& numberShot = *numberPicture;
    auto cream = [](engine::Color32 c)
    { return c.r > 225 && c.g > 205 && c.b > 150 && c.b < 235 && c.r > c.b + 25; };
    const Ink glyphs = FindInk(numberShot, 0, 0, numberShot.width() - 1, numberShot.height() - 1, cream);
    EXPECT_GT(glyphs.count, 15) << "frame " << shown;
    EXPECT_NEAR(glyphs.x, number.x, 60) << "frame " << shown;
    EXPECT_GT(glyphs.y, number.y - 30) << "frame " << shown;
    EXPECT_LT(glyphs.y, number.y + 110) << "frame " << shown;

    // The slime waiting far out on the right is off screen when the battle starts: its arrow is on
    // the right edge, and nothing points left.
    const auto pointerPicture = Picture(shot("shots2", pointer));
    const engine::Texture& pointerShot = *pointerPicture;
    auto red = [](engine::Color32 c) { return c.r > 200 && c.g < 130 && c.b < 110; };
    const int w = pointerShot.width(), h = pointerShot.height();
    EXPECT_GT(FindInk(pointerShot, w - 70, 0, w - 1, h - 1, red).count, 30) << "frame " << pointer;
    EXPECT_EQ(FindInk(pointerShot, 0, 0, 69, h - 1, red).count, 0) << "frame " << pointer;
}

// What a game meets in the field: an optional bundle that is not there, a news page that does not
// load. The game says so in a line and plays to the end.
TEST_F(DemoGame, AMissingBundleAndAMissingPageAreALineInTheLogAndTheGameGoesOn)
{
    TempFolder dir;
    const fs::path source = dir / "demo";
    fs::copy(DEMO, source, fs::copy_options::recursive);
    fs::remove_all(source / "bundles/decor");
    fs::remove(source / "data/news/index.html");
    Pack(dir.path(), source);
    const Played run = Play(dir.path(), RunArgs("data"));
    ASSERT_EQ(run.status, 0) << run.log;
    const std::vector<std::string> lines = GameLines(run.log);
    for (const char* expected : {"no decor bundle; the arena stays bare",
                                 "news: the page did not load; the title goes on without it", "the end"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                                << run.log;
    EXPECT_NE(run.log.find("battle result victory"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Something wrong in webview loading"), std::string::npos) << run.log;
}

// A feed with a command the player does not know is refused before the game starts, naming the
// file and the line.
TEST_F(DemoGame, AFeedWithAnUnknownCommandIsRefusedAtTheStartWithItsLine)
{
    TempFolder dir;
    Pack(dir.path(), DEMO);
    std::ofstream(dir / "bad.feed") << "# a feed\nframe 3\npress 0 10 10\njump 5\n";
    const Played run = Play(dir.path(), "run demo.apk --data data --frames 30 --input bad.feed");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("bad.feed: line 4: unknown command: jump"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("demo: started"), std::string::npos) << run.log;
}

} // namespace
