// A small skinned glTF model built by hand for the importer's tests: a triangle skinned to two
// joints ("Hips" and its child "Spine"), and one clip "wave" with a step, a linear (quaternion)
// and a cubic-spline channel. Tests change its JSON or its buffer to make damaged files.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Tessary::testing
{

// The tests address parts by position, so the order in which the constructor adds them matters:
// accessor 0 is position and 5 is indices, node 0 is Body, 1 Hips and 2 Spine. Each fixture owns
// its JSON and buffer, so a test can damage one without affecting another.
struct ModelFixture
{
    nlohmann::json gltf;
    std::vector<uint8_t> bin;
    std::map<std::string, size_t> offsets; // where each accessor's data starts in `bin`

    int Add(const std::string& name, const std::vector<float>& values, const char* type)
    {
        return AddBytes(name, values.data(), values.size() * 4, values.size(), type, 5126);
    }
    // Appends the data to bin with one buffer view and one accessor, and returns the accessor's
    // index. components counts single numbers and not elements: position passes 9 with VEC3, which
    // gives a count of 3.
    int AddBytes(const std::string& name, const void* data, size_t bytes, size_t components, const char* type,
                 int componentType)
    {
        // Each block starts on a multiple of 4. The padding matters after indices, which take 6
        // bytes from 156 to 162, so that ibm starts at 164; the recorded offset is the one after
        // the padding.
        while (bin.size() % 4)
            bin.push_back(0);
        offsets[name] = bin.size();
        const auto* p = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        const int perElement = std::string(type) == "SCALAR" ? 1
                               : std::string(type) == "VEC2" ? 2
                               : std::string(type) == "VEC3" ? 3
                               : std::string(type) == "VEC4" ? 4
                                                             : 16;
        gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offsets[name]}, {"byteLength", bytes}});
        gltf["accessors"].push_back({{"bufferView", gltf["bufferViews"].size() - 1},
                                     {"componentType", componentType},
                                     {"count", components / size_t(perElement)},
                                     {"type", type}});
        return int(gltf["accessors"].size() - 1);
    }

    ModelFixture()
    {
        gltf = {{"asset", {{"version", "2.0"}}},
                {"bufferViews", nlohmann::json::array()},
                {"accessors", nlohmann::json::array()}};
        const int pos = Add("position", {0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        const int normal = Add("normal", {0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
        const int uv = Add("uv", {0, 0, 1, 0, 0, 1}, "VEC2");
        // Joint numbers index the skin's joints list, not the nodes: 0 is Hips and 1 is Spine.
        // Vertex 0 follows Hips, vertex 1 follows Spine, and vertex 2 takes half of each by the
        // weights below.
        const uint8_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        const int j = AddBytes("joints", joints, 12, 12, "VEC4", 5121);
        const int w = Add("weights", {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4");
        const uint16_t indices[3] = {0, 1, 2};
        const int idx = AddBytes("indices", indices, 6, 3, "SCALAR", 5123);
        // Inverse bind matrices of Hips at (0, 1, 0) and Spine at (1, 1, 0), column-major.
        const int ibm = Add("ibm", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  -1, 0, 1, //
                                    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1},
                            "MAT4");
        const int times = Add("times", {0, 1}, "SCALAR");
        // From no turn to a quarter turn about z written as its negative, so only the shorter way
        // gives 45 degrees half-way.
        const int rot = Add("rotation", {0, 0, 0, 1, 0, 0, -0.70710678f, -0.70710678f}, "VEC4");
        const int move = Add("translation", {0, 1, 0, 0, 2, 0}, "VEC3");
        // Cubic spline: in-tangent, value, out-tangent per key.
        const int scale = Add("scale", {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 2, 2, 2, 0, 0, 0}, "VEC3");
        // Written after the last Add, because byteLength has to cover the finished buffer.
        gltf["buffers"] = {{{"uri", "fixture.bin"}, {"byteLength", bin.size()}}};
        nlohmann::json primitive = {{"indices", idx}, {"material", 0}};
        primitive["attributes"] = {
            {"POSITION", pos}, {"NORMAL", normal}, {"TEXCOORD_0", uv}, {"JOINTS_0", j}, {"WEIGHTS_0", w}};
        gltf["meshes"] = nlohmann::json::array();
        // array() keeps a one-element list a list; braces around a single json value may be read
        // as a copy of that value.
        gltf["meshes"].push_back({{"name", "Body"}, {"primitives", nlohmann::json::array({primitive})}});
        gltf["materials"] = {{{"name", "Skin"},
                              {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}},
                              {"doubleSided", true}}};
        // Hips stands at (0, 1, 0) and Spine is 1 along x from it, so Spine is at (1, 1, 0) in the
        // world, which is the position its inverse bind matrix undoes.
        gltf["nodes"] = {{{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
                         {{"name", "Hips"}, {"translation", {0, 1, 0}}, {"children", {2}}},
                         {{"name", "Spine"}, {"translation", {1, 0, 0}}}};
        gltf["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", ibm}}};
        gltf["scenes"] = {{{"nodes", {0, 1}}}};
        gltf["scene"] = 0;
        auto sampler = [&](int output, const char* interpolation) {
            return nlohmann::json{{"input", times}, {"output", output}, {"interpolation", interpolation}};
        };
        auto channel = [](int samplerIndex, int node, const char* path) {
            return nlohmann::json{{"sampler", samplerIndex}, {"target", {{"node", node}, {"path", path}}}};
        };
        nlohmann::json animation = {{"name", "wave"}};
        animation["samplers"] = {sampler(rot, "LINEAR"), sampler(move, "STEP"),
                                 sampler(scale, "CUBICSPLINE")};
        // The arguments are sampler, node and path. Spine's rotation comes first, and a test that
        // drops both Hips channels by erasing index 1 twice depends on that order.
        animation["channels"] = {channel(0, 2, "rotation"), channel(1, 1, "translation"),
                                 channel(2, 1, "scale")};
        gltf["animations"] = nlohmann::json::array({animation});
    }

    // index counts floats from the accessor's start, not keys or matrices: in ibm, 5 is the second
    // diagonal element of the first matrix. An unknown accessor name makes at throw.
    void SetFloat(const std::string& accessor, size_t index, float v)
    {
        std::memcpy(bin.data() + offsets.at(accessor) + index * 4, &v, 4);
    }

    // The model's folder: the .gltf and its buffer.
    std::map<std::string, std::vector<uint8_t>> Folder(const std::string& name = "fixture.gltf") const
    {
        // The JSON is dumped at each call, so a folder taken before a change to gltf still holds
        // the old text.
        const std::string text = gltf.dump();
        return {{name, std::vector<uint8_t>(text.begin(), text.end())}, {"fixture.bin", bin}};
    }
};

} // namespace Tessary::testing
