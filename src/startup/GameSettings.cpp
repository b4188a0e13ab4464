#include "startup/GameSettings.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace Tessary
{

namespace
{
bool WholeNumber(const nlohmann::json& v, int lo, int hi, int& out)
{
    if (v.is_number_integer())
    {
        const auto n = v.get<int64_t>();
        if (n < lo || n > hi)
            return false;
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_float())
    {
        const double d = v.get<double>();
        if (!(d >= lo && d <= hi) || d != static_cast<double>(static_cast<int64_t>(d)))
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}
} // namespace

bool GameSettings::Parse(std::string_view text, GameSettings& out, std::string& error)
{
    if (text.size() > MAX_BYTES)
    {
        error = "is larger than 64 KB";
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded())
    {
        error = "is not JSON";
        return false;
    }
    if (!doc.is_object())
    {
        error = "is not a JSON object";
        return false;
    }
    GameSettings s;
    for (const auto& [key, value] : doc.items())
    {
        if (key == "title")
        {
            if (!value.is_string())
                return error = "title is not a string", false;
            std::string title = value.get<std::string>();
            if (title.size() > MAX_TITLE)
                return error = "title is longer than 200 bytes", false;
            // A title is one line: control characters would reach the window manager as they are.
            for (char& c : title)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    c = ' ';
            s.title = std::move(title);
        }
        else if (key == "width" || key == "height")
        {
            int n = 0;
            if (!WholeNumber(value, 1, MAX_SIZE, n))
                return error = key + " is not a whole number of pixels from 1 to 16384", false;
            (key == "width" ? s.width : s.height) = n;
        }
        else if (key == "fps")
        {
            int n = 0;
            if (!WholeNumber(value, 1, MAX_FPS, n))
                return error = "fps is not a whole number from 1 to 1000", false;
            s.fps = n;
        }
        else if (key == "fullscreen" || key == "vsync")
        {
            if (!value.is_boolean())
                return error = key + " is not true or false", false;
            (key == "fullscreen" ? s.fullscreen : s.vsync) = value.get<bool>();
        }
        else
            engine::Log::Warning("game.json: unknown field {}", key);
    }
    out = std::move(s);
    return true;
}

} // namespace Tessary
