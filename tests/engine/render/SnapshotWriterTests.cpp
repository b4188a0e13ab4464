/*
 * Pushes synthetic frames through SnapshotWriter and compares the files on disk with EncodePng run
 * directly on the same pixels. Write hands a frame over and may return before its file exists, so
 * each test calls Finish before it looks at Written or at the folder. The last test checks the
 * encoder alone, since the byte comparison relies on its output being repeatable.
 */
#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/SnapshotWriter.h"
#include "engine/render/Texture.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace engine;

namespace
{

// A frame whose pixels name it: a gradient shifted by the frame number, so any mix-up of frames,
// rows or files shows.
std::vector<Color32> FramePixels(int frame, int w, int h)
{
    std::vector<Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Channels wrap at 256: x = 66 in frame 13 gives 66 * 7 + 13 = 475, stored as 219. Alpha falls
    // with the row, so a lost alpha channel shows too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y * w + x)] = {
                static_cast<uint8_t>(x * 7 + frame), static_cast<uint8_t>(y * 5),
                static_cast<uint8_t>(frame * 31), static_cast<uint8_t>(255 - y)};
    return pixels;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SnapshotWriter, FilesCompleteInHandOverOrderWithTheBytesOfAnEncodeOnTheSpot)
{
    engine::testing::TempFolder dir;
    // Width and height differ, so swapping them cannot go unnoticed.
    const int w = 67, h = 41, frames = 14;
    SnapshotWriter writer(3); // more frames than the queue holds, so hand-overs wait too
    std::vector<std::string> expected;
    for (int f = 0; f < frames; ++f)
    {
        expected.push_back(dir / ("frame_" + std::to_string(f) + ".png"));
        writer.Write(expected.back(), w, h, FramePixels(f, w, h));
        EXPECT_LE(writer.Pending(), 6u);
    }
    writer.Finish();
    // Vector equality checks the order as well as the set of paths.
    ASSERT_EQ(writer.Written(), expected);
    for (int f = 0; f < frames; ++f)
    {
        const std::vector<Color32> pixels = FramePixels(f, w, h);
        const std::vector<uint8_t> bytes = ReadAll(expected[static_cast<size_t>(f)]);
        EXPECT_EQ(bytes, EncodePng(pixels.data(), w, h)) << "frame " << f;
        Texture decoded;
        ASSERT_TRUE(decoded.LoadImage(bytes));
        EXPECT_EQ(decoded.Pixels(), pixels) << "frame " << f; // row 0 stays at the bottom
    }
}

TEST(SnapshotWriter, AFileThatCannotBeWrittenIsLoggedAndTheOthersStillArrive)
{
    engine::testing::TempFolder dir;
    ScopedLogCapture log;
    SnapshotWriter writer(2);
    // The failing path sits between two good ones, so b.png shows that the writer carries on after
    // an error.
    const std::string bad = dir / "missing-folder/frame.png";
    writer.Write(dir / "a.png", 8, 8, FramePixels(1, 8, 8));
    writer.Write(bad, 8, 8, FramePixels(2, 8, 8));
    writer.Write(dir / "b.png", 8, 8, FramePixels(3, 8, 8));
    writer.Finish();
    EXPECT_EQ(writer.Written(), (std::vector<std::string>{dir / "a.png", dir / "b.png"}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "snapshot: cannot write " + bad));
    EXPECT_FALSE(std::filesystem::exists(bad + ".tmp"));
}

TEST(PngWriter, TheSamePixelsGiveTheSameBytesAndAnEmptyPictureNone)
{
    const std::vector<Color32> pixels = FramePixels(5, 33, 17);
    const std::vector<uint8_t> once = EncodePng(pixels.data(), 33, 17);
    // A PNG signature alone takes 8 bytes.
    ASSERT_GT(once.size(), 8u);
    EXPECT_EQ(once, EncodePng(pixels.data(), 33, 17));
    EXPECT_TRUE(EncodePng(pixels.data(), 0, 17).empty());
    EXPECT_TRUE(EncodePng(nullptr, 33, 17).empty());
}
