/*
 * Shrinks the frames it is offered to small copies, holds a limited number of them and paints them
 * into one labelled grid that can be saved as a PNG. Add makes each copy through Shrink, so the
 * full-size image is not needed afterwards. Save runs Compose, and Compose takes its positions
 * from ComputeLayout, which works from the copies held at that moment, so frames may still be
 * added after a sheet was composed. Drawing positions count from the top, while pixel rows are
 * stored bottom first.
 */
#include "app/ContactSheet.h"

#include "engine/content/OutputFile.h"
#include "engine/render/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace Tessary
{

// Averages each block of factor x factor pixels into one. Width and height round down, so pixels
// past the last whole block are left out: an image 1001 wide has factor 4, its copy is 250 wide
// and column 1000 is not used.
ContactSheet::Thumb ContactSheet::Shrink(uint64_t frame, const engine::Texture& image)
{
    // Division rounded up: 1920 wide gives 2239 / 320 = 6 and a copy 320 wide, 1000 gives 1319 /
    // 320 = 4 and 250. Up to 320 the factor stays 1.
    const int factor = std::max(1, (image.width() + MAX_THUMB_WIDTH - 1) / MAX_THUMB_WIDTH);
    Thumb thumb;
    thumb.frame = frame;
    thumb.width = std::max(1, image.width() / factor);
    thumb.height = std::max(1, image.height() / factor);
    thumb.pixels.resize(static_cast<size_t>(thumb.width) * static_cast<size_t>(thumb.height));
    const std::vector<engine::Color32>& pixels = image.Pixels();
    const int w = image.width(), h = image.height();
    for (int ty = 0; ty < thumb.height; ++ty)
        for (int tx = 0; tx < thumb.width; ++tx)
        {
            // Whole-number sums: the same frame shrinks to the same bytes on every machine.
            uint32_t r = 0, g = 0, b = 0, a = 0, n = 0;
            // The end is clamped because a block can be taller than the image, when a height below
            // the factor was raised to one row above.
            for (int y = ty * factor; y < std::min(h, (ty + 1) * factor); ++y)
                for (int x = tx * factor; x < std::min(w, (tx + 1) * factor); ++x)
                {
                    const engine::Color32 c =
                        pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += c.a;
                    ++n;
                }
            engine::Color32 out = BACKGROUND;
            // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 12 / 4 =
            // 3. A block without pixels would divide by zero and stays background.
            if (n > 0)
                out = {static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
                       static_cast<uint8_t>((b + n / 2) / n), static_cast<uint8_t>((a + n / 2) / n)};
            thumb.pixels[static_cast<size_t>(ty) * static_cast<size_t>(thumb.width) +
                         static_cast<size_t>(tx)] = out;
        }
    return thumb;
}

void ContactSheet::Add(uint64_t frame, const engine::Texture& image)
{
    // Counted before the checks, so an empty image uses up an index as well.
    const size_t index = m_Offered++;
    if (image.width() <= 0 || image.height() <= 0 || index % m_Stride != 0)
        return;
    if (m_Thumbs.size() == MAX_FRAMES)
    {
        // Keep every second frame, and take every second snapshot from now on: the sheet goes on
        // spanning the whole run at an even spacing.
        size_t kept = 0;
        for (size_t i = 0; i < m_Thumbs.size(); i += 2)
            m_Thumbs[kept++] = std::move(m_Thumbs[i]);
        m_Thumbs.resize(kept);
        m_Stride *= 2;
        // The index decides, not the number held: the 361st offer has index 360, the stride goes
        // from 1 to 2, and 360 % 2 is 0, so it is taken. Had an empty image used up an index, the
        // limit would be met at 361, which is passed over.
        if (index % m_Stride != 0)
            return;
    }
    m_Thumbs.push_back(Shrink(frame, image));
}

std::vector<uint64_t> ContactSheet::FrameNumbers() const
{
    std::vector<uint64_t> frames;
    frames.reserve(m_Thumbs.size());
    for (const Thumb& t : m_Thumbs)
        frames.push_back(t.frame);
    return frames;
}

// Sizes every cell for the largest copy plus the label band, then picks the columns, and the rows
// follow. Without frames all fields stay 0; CellX and CellY must not be called then, as they
// divide by the columns.
ContactSheet::Layout ContactSheet::ComputeLayout() const
{
    Layout layout;
    if (m_Thumbs.empty())
        return layout;
    for (const Thumb& t : m_Thumbs)
    {
        layout.cellWidth = std::max(layout.cellWidth, t.width);
        layout.cellHeight = std::max(layout.cellHeight, t.height);
    }
    // Four pixels of space above the digits and four below.
    layout.labelHeight = engine::BitmapFont::GLYPH_HEIGHT * LABEL_SCALE + 2 * 4;
    layout.cellHeight += layout.labelHeight;
    // The longest frame number must fit under its frame too.
    uint64_t largest = 0;
    for (const Thumb& t : m_Thumbs)
        largest = std::max(largest, t.frame);
    const int labelWidth =
        static_cast<int>(std::to_string(largest).size()) * engine::BitmapFont::CELL_WIDTH * LABEL_SCALE;
    layout.cellWidth = std::max(layout.cellWidth, labelWidth + 8);

    const size_t n = m_Thumbs.size();
    // Rounded up: 10 frames in 4 columns need (10 + 3) / 4 = 3 rows.
    auto rowsOf = [n](int columns)
    { return static_cast<int>((n + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns)); };
    int columns = m_Columns;
    if (columns <= 0)
    {
        // The count of columns whose sheet comes nearest 16:9, by ratio, so that too wide and too
        // tall weigh alike.
        double best = 0;
        for (int c = 1; c <= static_cast<int>(n); ++c)
        {
            const double w = GAP + c * (layout.cellWidth + GAP);
            const double h = GAP + rowsOf(c) * (layout.cellHeight + GAP);
            // Zero at exactly 16:9; a sheet twice too wide and one twice too tall both give about
            // 0.69.
            const double off = std::abs(std::log(w / h * 9.0 / 16.0));
            // Strictly less, so of two equally good counts the smaller one wins.
            if (c == 1 || off < best)
            {
                best = off;
                columns = c;
            }
        }
    }
    // A requested count above the number of frames would leave empty columns: 10 columns for 4
    // frames become 4.
    layout.columns = std::min(columns, static_cast<int>(n));
    layout.rows = rowsOf(layout.columns);
    layout.width = GAP + layout.columns * (layout.cellWidth + GAP);
    layout.height = GAP + layout.rows * (layout.cellHeight + GAP);
    return layout;
}

void ContactSheet::Compose(engine::Texture& out) const
{
    const Layout layout = ComputeLayout();
    out.Reinitialize(layout.width, layout.height);
    if (m_Thumbs.empty())
        return;
    std::vector<engine::Color32>& sheet = out.Pixels();
    std::fill(sheet.begin(), sheet.end(), BACKGROUND);
    // The sheet is laid out from the top; a texture's row 0 is its bottom one.
    auto put = [&](int x, int yFromTop, engine::Color32 c)
    {
        // Drops what falls outside the sheet, so the loops below need no clipping of their own.
        if (x < 0 || x >= layout.width || yFromTop < 0 || yFromTop >= layout.height)
            return;
        sheet[static_cast<size_t>(layout.height - 1 - yFromTop) * static_cast<size_t>(layout.width) +
              static_cast<size_t>(x)] = c;
    };
    for (size_t i = 0; i < m_Thumbs.size(); ++i)
    {
        const Thumb& t = m_Thumbs[i];
        const int x0 = layout.CellX(i);
        const int y0 = layout.CellY(i);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                put(x0 + x, y0 + (t.height - 1 - y),
                    t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)]);
        const std::string label = std::to_string(t.frame);
        // Measured from the bottom of the cell, so the numbers in a row line up even when the
        // copies differ in height.
        const int labelY = y0 + (layout.cellHeight - layout.labelHeight) + 4;
        for (size_t k = 0; k < label.size(); ++k)
        {
            const int gx = x0 + static_cast<int>(k) * engine::BitmapFont::CELL_WIDTH * LABEL_SCALE;
            for (int py = 0; py < engine::BitmapFont::GLYPH_HEIGHT; ++py)
                for (int px = 0; px < engine::BitmapFont::GLYPH_WIDTH; ++px)
                {
                    if (!engine::BitmapFont::Pixel(static_cast<unsigned char>(label[k]), px, py))
                        continue;
                    for (int sy = 0; sy < LABEL_SCALE; ++sy)
                        for (int sx = 0; sx < LABEL_SCALE; ++sx)
                            put(gx + px * LABEL_SCALE + sx, labelY + py * LABEL_SCALE + sy, LABEL);
                }
        }
    }
}

// Failures thrown while composing or writing are turned into false and a reason here, so the
// caller has one way to check.
bool ContactSheet::Save(const std::string& path, std::string& error) const
{
    if (m_Thumbs.empty())
    {
        error = "no snapshots were drawn";
        return false;
    }
    engine::Texture sheet(0, 0, "ContactSheet");
    try
    {
        Compose(sheet);
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    const std::vector<uint8_t> png = sheet.EncodeToPNG();
    if (png.empty())
    {
        error = "the sheet could not be encoded";
        return false;
    }
    try
    {
        engine::OutputFile::Write(path, png.data(), png.size());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace Tessary
