// The project's layer table: names for the 32 layer numbers, so game code asks for "Player" rather
// than a number that only the content knows.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine
{

class Layers
{
public:
    static constexpr int COUNT = 32;
    // The number of the layer called `name`, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of layer `layer`, empty when unnamed or out of range.
    static std::string LayerToName(int layer);
    // Names (or, with an empty name, unnames) a layer; false when `layer` is out of range.
    static bool SetLayerName(int layer, std::string name);
    // Back to the project's table.
    static void Reset();

private:
    static std::array<std::string, COUNT>& Table();
};

} // namespace engine
