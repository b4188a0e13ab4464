// The built-in 5 x 7 pixel font: the last resort of texts when no font file can be read. Lower-case
// letters use the capitals' shapes; characters without a glyph show as an empty box.
#pragma once

#include <cstdint>

namespace engine
{

class Texture;

class BitmapFont
{
public:
    static constexpr int GLYPH_WIDTH = 5;
    static constexpr int GLYPH_HEIGHT = 7;

    // Whether the glyph of `c` has the pixel at column x (0 left) and row y (0 top).
    static bool Pixel(unsigned char c, int x, int y);

    // Every character code's glyph in one texture: cell `code` spans columns code * 6 .. code * 6 + 5
    // of an 8-pixel-high strip (the glyph plus a spacing column and row), white where the glyph has a
    // pixel and clear elsewhere. A text quad whose u runs over code .. code + 1 samples it at u / 256.
    static const Texture& Atlas();
    static constexpr int CELL_WIDTH = 6;
    static constexpr int CELL_HEIGHT = 8;
};

} // namespace engine
