// The built-in 5 x 7 pixel font: the last resort of texts when no font file can be read. Lower-case
// letters use the capitals' shapes; characters without a glyph show as an empty box.
#pragma once

#include <cstdint>

namespace engine
{

class BitmapFont
{
public:
    static constexpr int GLYPH_WIDTH = 5;
    static constexpr int GLYPH_HEIGHT = 7;

    // Whether the glyph of `c` has the pixel at column x (0 left) and row y (0 top).
    static bool Pixel(unsigned char c, int x, int y);
};

} // namespace engine
