// The contact sheet: the grid it lays out, where each small frame and its number land, how frames
// shrink, the thinning of a long run, and the same bytes for the same frames.
#include "app/ContactSheet.h"

#include "engine/render/BitmapFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{

using engine::Color32;
using engine::Texture;
using Tessary::ContactSheet;

void Solid(Texture& t, int w, int h, Color32 c)
{
    t.Reinitialize(w, h);
    t.Fill(c);
}

// A colour per frame number, so each cell tells its frame apart.
Color32 Shade(uint64_t frame)
{
    return {static_cast<uint8_t>(frame), 100, 200, 255};
}

// A sheet pixel with y counted from the top, the way the sheet is laid out.
Color32 At(const Texture& sheet, int x, int yFromTop)
{
    return sheet.GetPixel32(x, sheet.height() - 1 - yFromTop);
}

} // namespace

TEST(ContactSheet, LaysOutAGridAboutSixteenByNineUnlessTheColumnsAreGiven)
{
    struct Case
    {
        int frames, columns, expectColumns, expectRows;
    };
    // Cells of 1280x720 frames are 320 x (180 + the label band).
    const Case cases[] = {
        {1, 0, 1, 1},     {2, 0, 2, 1},  {9, 0, 3, 3}, {30, 0, 6, 5},
        {100, 0, 11, 10}, {30, 4, 4, 8}, {3, 8, 3, 1},
    };
    for (const Case& c : cases)
    {
        ContactSheet sheet(c.columns);
        Texture frame;
        Solid(frame, 1280, 720, {10, 20, 30, 255});
        for (int i = 0; i < c.frames; ++i)
            sheet.Add(static_cast<uint64_t>(30 * (i + 1)), frame);
        const ContactSheet::Layout l = sheet.ComputeLayout();
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, columns " << c.columns);
        EXPECT_EQ(l.columns, c.expectColumns);
        EXPECT_EQ(l.rows, c.expectRows);
        EXPECT_EQ(l.cellWidth, 320);
        EXPECT_EQ(l.cellHeight, 180 + l.labelHeight);
        EXPECT_EQ(l.width, ContactSheet::GAP + l.columns * (320 + ContactSheet::GAP));
        EXPECT_EQ(l.height, ContactSheet::GAP + l.rows * (l.cellHeight + ContactSheet::GAP));
    }
    EXPECT_EQ(ContactSheet().ComputeLayout().width, 0) << "no frames, no sheet";
    std::string error;
    EXPECT_FALSE(ContactSheet().Save("unused.png", error));
    EXPECT_EQ(error, "no snapshots were drawn");
}

TEST(ContactSheet, EachFrameSitsInItsCellInReadingOrderWithItsNumberUnderIt)
{
    ContactSheet sheet(3);
    Texture frame;
    const uint64_t numbers[] = {7, 30, 60, 90, 120};
    for (uint64_t n : numbers)
    {
        Solid(frame, 640, 360, Shade(n));
        // A mark in the frame's top-left corner: the sheet must not turn frames upside down.
        for (int y = 350; y < 360; ++y)
            for (int x = 0; x < 10; ++x)
                frame.SetPixel32(x, y, {255, 0, 0, 255});
        sheet.Add(n, frame);
    }
    Texture out;
    sheet.Compose(out);
    const ContactSheet::Layout l = sheet.ComputeLayout();
    ASSERT_EQ(l.columns, 3);
    ASSERT_EQ(l.rows, 2);
    ASSERT_EQ(l.cellWidth, 320); // halved: the smallest whole factor under 320 wide
    ASSERT_EQ(out.width(), l.width);
    ASSERT_EQ(out.height(), l.height);

    for (size_t i = 0; i < std::size(numbers); ++i)
    {
        SCOPED_TRACE(::testing::Message() << "frame " << numbers[i]);
        const int x = l.CellX(i), y = l.CellY(i);
        EXPECT_EQ(At(out, x + 160, y + 90), Shade(numbers[i]));
        EXPECT_EQ(At(out, x + 1, y + 1), (Color32{255, 0, 0, 255})) << "the mark stays top left";
        EXPECT_EQ(At(out, x + 318, y + 178), Shade(numbers[i]));
        EXPECT_EQ(At(out, x - 1, y + 90), ContactSheet::BACKGROUND) << "the gap left of the cell";

        // The label band: the number's glyphs at twice their size, nothing else lit.
        const std::string label = std::to_string(numbers[i]);
        const int top = y + 180 + 4;
        int lit = 0, expected = 0;
        for (int py = 0; py < l.labelHeight - 4; ++py)
            for (int px = 0; px < l.cellWidth; ++px)
            {
                const int glyph = px / (engine::BitmapFont::CELL_WIDTH * ContactSheet::LABEL_SCALE);
                const int gx = px % (engine::BitmapFont::CELL_WIDTH * ContactSheet::LABEL_SCALE) /
                               ContactSheet::LABEL_SCALE;
                const int gy = py / ContactSheet::LABEL_SCALE;
                const bool want =
                    glyph < static_cast<int>(label.size()) && gx < engine::BitmapFont::GLYPH_WIDTH &&
                    gy < engine::BitmapFont::GLYPH_HEIGHT &&
                    engine::BitmapFont::Pixel(static_cast<unsigned char>(label[static_cast<size_t>(glyph)]),
                                              gx, gy);
                const bool is = At(out, x + px, top + py) == ContactSheet::LABEL;
                EXPECT_EQ(is, want) << "label pixel " << px << "," << py;
                lit += is;
                expected += want;
                if (is != want)
                    return;
            }
        EXPECT_GT(lit, 10);
        EXPECT_EQ(lit, expected);
    }
    // The sixth cell of the grid is empty.
    EXPECT_EQ(At(out, l.CellX(5) + 160, l.CellY(5) + 90), ContactSheet::BACKGROUND);
}

TEST(ContactSheet, ShrinksByAveragingEachBlock)
{
    // 1280 wide shrinks by 4: a block of 4 x 4 pixels, half black and half white, becomes grey.
    Texture frame;
    Solid(frame, 1280, 720, {0, 0, 0, 255});
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (x % 4 < 2)
                frame.SetPixel32(x, y, {255, 255, 255, 255});
    // A frame whose size is not a multiple of the factor: 900 x 500 by 3 is 300 x 166 whole blocks.
    Texture odd;
    Solid(odd, 900, 500, {90, 90, 90, 255});
    ContactSheet sheet(2);
    sheet.Add(1, frame);
    sheet.Add(2, odd);
    Texture out;
    sheet.Compose(out);
    const ContactSheet::Layout l = sheet.ComputeLayout();
    EXPECT_EQ(l.cellWidth, 320);
    EXPECT_EQ(l.cellHeight - l.labelHeight, 180);
    EXPECT_EQ(At(out, l.CellX(0) + 100, l.CellY(0) + 50), (Color32{128, 128, 128, 255}));
    EXPECT_EQ(At(out, l.CellX(1) + 299, l.CellY(1) + 165), (Color32{90, 90, 90, 255}));
    EXPECT_EQ(At(out, l.CellX(1) + 305, l.CellY(1) + 50), ContactSheet::BACKGROUND)
        << "a narrower frame leaves the rest of its cell empty";
    EXPECT_EQ(At(out, l.CellX(1) + 100, l.CellY(1) + 170), ContactSheet::BACKGROUND)
        << "and a shorter one the bottom of it";
}

TEST(ContactSheet, ALongRunKeepsEvenlySpacedFramesOverTheWholeRun)
{
    ContactSheet sheet;
    Texture frame;
    Solid(frame, 64, 36, {1, 2, 3, 255});
    const size_t offered = ContactSheet::MAX_FRAMES * 3 + 5;
    for (size_t i = 0; i < offered; ++i)
        sheet.Add(10 * (i + 1), frame);
    EXPECT_EQ(sheet.Offered(), offered);
    EXPECT_LE(sheet.Count(), ContactSheet::MAX_FRAMES);
    EXPECT_GE(sheet.Count(), ContactSheet::MAX_FRAMES / 2);
    const std::vector<uint64_t> frames = sheet.FrameNumbers();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front(), 10u) << "the run's start stays";
    const uint64_t step = frames[1] - frames[0];
    EXPECT_EQ(step, 40u); // every fourth snapshot after thinning twice
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], step) << i;
    EXPECT_GT(frames.back(), 10 * offered - step) << "and so does its end";
}

TEST(ContactSheet, TheSameFramesGiveTheSameBytes)
{
    auto build = [](const std::string& path)
    {
        ContactSheet sheet;
        Texture frame;
        for (uint64_t n = 1; n <= 7; ++n)
        {
            Solid(frame, 1280, 720, Shade(n * 20));
            frame.SetPixel32(static_cast<int>(n * 100), 300, {255, 255, 0, 255});
            sheet.Add(n * 15, frame);
        }
        std::string error;
        EXPECT_TRUE(sheet.Save(path, error)) << error;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessary-sheet-" + std::to_string(::getpid()));
    const std::string a = build((dir / "a" / "sheet.png").string());
    const std::string b = build((dir / "b.png").string());
    std::filesystem::remove_all(dir);
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(a, b);
}
