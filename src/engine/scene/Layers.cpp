/*
 * Keeps one process-wide array of layer names indexed by layer number, which the lookups read,
 * SetLayerName and Reset change in place, and reflection exposes for lookup only.
 */
#include "engine/scene/Layers.h"

#include "engine/reflect/Registry.h"

namespace engine
{

namespace
{
// The layers this game's content uses; the content format documents them (layer 8 holds the
// characters and their afterimages).
std::array<std::string, Layers::COUNT> ProjectTable()
{
    std::array<std::string, Layers::COUNT> t;
    t[0] = "Default";
    t[8] = "Player";
    return t;
}
} // namespace

std::array<std::string, Layers::COUNT>& Layers::Table()
{
    // Built on the first call, so static constructors elsewhere can already use it.
    static std::array<std::string, COUNT> table = ProjectTable();
    return table;
}

int Layers::NameToLayer(std::string_view name)
{
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 1 in the
    // project's table.
    if (name.empty())
        return -1;
    const auto& t = Table();
    // SetLayerName accepts duplicates; the lowest number wins.
    for (int i = 0; i < COUNT; ++i)
        if (t[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

std::string Layers::LayerToName(int layer)
{
    // The range test comes first: -1 cast to size_t would index far past the array.
    return layer >= 0 && layer < COUNT ? Table()[static_cast<size_t>(layer)] : std::string();
}

bool Layers::SetLayerName(int layer, std::string name)
{
    if (layer < 0 || layer >= COUNT)
        return false;
    Table()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void Layers::Reset()
{
    Table() = ProjectTable();
}

TESSARY_REFLECT(Layers)
{
    using namespace engine::reflect;
    Register<Layers>("Layers")
        .Doc("The project's layer names.")
        .StaticMethod("NameToLayer", &Layers::NameToLayer, {"name"}, Call::Leaf)
        .StaticMethod("LayerToName", &Layers::LayerToName, {"layer"}, Call::Leaf);
}

} // namespace engine
