// Turns a glTF 2.0 model (`.gltf` with its buffers, or `.glb`) in a bundle folder into the assets
// the player reads: packed meshes, materials, textures, clips, an animation controller and a
// template of the node tree, plus what the model's side file (`NAME.model.json`) adds. The packer
// calls it; nothing at run time reads glTF.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessary
{

class ModelImporter
{
public:
    using Files = std::map<std::string, std::vector<uint8_t>>;
    // The skinning shader's joint matrices: a skin with more joints is refused at pack time.
    static constexpr int MAX_JOINTS = 64;

    struct Result
    {
        Files assets;                   // bundle entries to add, by path inside the bundle folder
        std::set<std::string> consumed; // folder files the model read (buffers, images, side file)
    };

    // `folder` is the bundle folder's files by relative path ("/" separated); `modelPath` names
    // the model among them; `bundleName` is the bundle the assets go into (for the template's
    // asset references). Throws engine::Error naming the file and the element on damaged input;
    // nothing is returned half-made.
    static Result Import(const std::string& modelPath, const Files& folder, const std::string& bundleName);

    // Whether the packer hands this file to Import.
    static bool IsModel(const std::string& path);
};

} // namespace Tessary
