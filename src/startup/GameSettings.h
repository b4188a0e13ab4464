// The window a game asks for, from "game.json" at the top of its content source tree, which the
// packer carries into the application: its title, size, full screen, vsync and frame rate. Every
// field may be left out; the player's command line overrides what is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tessary
{

struct GameSettings
{
    static constexpr const char* FILE_NAME = "game.json";
    static constexpr size_t MAX_BYTES = 64 * 1024;
    static constexpr size_t MAX_TITLE = 200;
    static constexpr int MAX_SIZE = 16384;
    static constexpr int MAX_FPS = 1000;

    std::optional<std::string> title;
    std::optional<int> width, height;
    std::optional<bool> fullscreen, vsync;
    std::optional<int> fps;

    // Reads the file's text. False with a reason naming the field on anything but a JSON object of
    // the known fields with values in range; a field it does not know is a warning in the log.
    static bool Parse(std::string_view text, GameSettings& out, std::string& error);
};

} // namespace Tessary
