// A run's snapshots at a glance: one picture with a grid of small copies of the frames, each with
// its frame number under it. Built as the snapshots are drawn; the same run gives the same bytes.
#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessary
{

class ContactSheet
{
public:
    // A small frame is at most this wide: the frame shrunk by the smallest whole factor that fits.
    static constexpr int MAX_THUMB_WIDTH = 320;
    // Gap around and between the cells, in pixels.
    static constexpr int GAP = 8;
    // The frame number is drawn with the built-in pixel font at this scale.
    static constexpr int LABEL_SCALE = 2;
    // Past this many small frames the sheet keeps every second one (and from then on takes every
    // second snapshot), so a long run still spans the whole run without unbounded memory.
    static constexpr size_t MAX_FRAMES = 360;

    static constexpr engine::Color32 BACKGROUND{24, 24, 28, 255};
    static constexpr engine::Color32 LABEL{255, 255, 255, 255};

    // `columns` 0 chooses them so the sheet comes out about 16:9.
    explicit ContactSheet(int columns = 0) : m_Columns(columns) {}

    // Takes a small copy of `image`, drawn at `frame`.
    void Add(uint64_t frame, const engine::Texture& image);

    size_t Count() const { return m_Thumbs.size(); }
    // Snapshots offered, taken or not.
    size_t Offered() const { return m_Offered; }
    std::vector<uint64_t> FrameNumbers() const;

    struct Layout
    {
        int columns = 0, rows = 0;
        int cellWidth = 0, cellHeight = 0; // a small frame and its label band
        int labelHeight = 0;
        int width = 0, height = 0;
        // Top-left corner of cell `i` (in reading order), y from the top of the sheet.
        int CellX(size_t i) const
        {
            return GAP + static_cast<int>(i % static_cast<size_t>(columns)) * (cellWidth + GAP);
        }
        int CellY(size_t i) const
        {
            return GAP + static_cast<int>(i / static_cast<size_t>(columns)) * (cellHeight + GAP);
        }
    };
    Layout ComputeLayout() const;

    // The sheet as a picture; empty (0 x 0) without frames.
    void Compose(engine::Texture& out) const;
    // Writes the sheet as a PNG, whole or not at all. False with the reason.
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Thumb
    {
        uint64_t frame = 0;
        int width = 0, height = 0;
        std::vector<engine::Color32> pixels; // rows bottom first, as a texture keeps them
    };
    // `image` shrunk by a whole factor to at most MAX_THUMB_WIDTH wide, each block averaged.
    static Thumb Shrink(uint64_t frame, const engine::Texture& image);
    int m_Columns = 0;
    size_t m_Offered = 0;
    size_t m_Stride = 1; // every how many offered snapshots one is taken
    std::vector<Thumb> m_Thumbs;
};

} // namespace Tessary
