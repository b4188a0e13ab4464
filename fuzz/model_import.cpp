// Feeds arbitrary bytes to the model importer as a binary model (or as a text model when they start
// with "{"), alone in its bundle folder; only engine::Error may come out. What it accepts is read
// back as the player would: every packed mesh and clip must load.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFile.h"
#include "packer/ModelImporter.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const bool text = size > 0 && data[0] == '{';
    const std::string name = text ? "m.gltf" : "m.glb";
    Tessary::ModelImporter::Files folder{{name, std::vector<uint8_t>(data, data + size)}};
    Tessary::ModelImporter::Result result;
    try
    {
        result = Tessary::ModelImporter::Import(name, folder, "fuzz.quenta3d");
    }
    catch (const engine::Error&)
    {
        return 0;
    }
    for (const auto& [path, bytes] : result.assets)
    {
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".mesh") == 0)
            engine::MeshFile::Read(bytes, path); // must not throw: the importer wrote it
        else if (path.find(".anim.json") != std::string::npos)
            engine::AnimationClip::FromJson(nlohmann::json::parse(bytes.begin(), bytes.end()));
    }
    return 0;
}
