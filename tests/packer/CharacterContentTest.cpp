// The committed characters (content/models/characters): what scripts/make-characters.py writes,
// valid glTF by the Khronos validator, and imported whole with their five clips.
#include "packer/ModelImporter.h"

#include "engine/render/MeshFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Tessary
{
namespace
{
namespace fs = std::filesystem;

const fs::path CHARACTERS = fs::path(TESSARY_SOURCE_DIR) / "content/models/characters";
const char* const NAMES[] = {"hero", "slime", "golem"};

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparison needs. A
// file that cannot be opened gives an empty vector.
std::vector<uint8_t> Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command and returns what it wrote to standard output; callers add 2>&1 to have the
// error stream in the same text. status becomes the value from pclose, 0 when the command
// succeeded, or -1 when no pipe could be opened.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return out;
    }
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; a short read before that
    // appends only the bytes that arrived.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

TEST(CharacterContent, TheCommittedFilesAreWhatTheScriptWrites)
{
    engine::testing::TempFolder out;
    int status = 0;
    RunCommand("python3 " + (fs::path(TESSARY_SOURCE_DIR) / "scripts/make-characters.py").string() + " " +
                   out.path() + " 2>&1",
               status);
    // After a failed run the output folder may be incomplete, and the comparisons below would mean
    // nothing.
    ASSERT_EQ(status, 0);
    for (const char* name : NAMES)
        for (const char* ext : {".glb", ".model.json"})
            EXPECT_EQ(Read(fs::path(out.path()) / (std::string(name) + ext)),
                      Read(CHARACTERS / (std::string(name) + ext)))
                << name << ext << " differs from the script's output: run scripts/make-characters.py";
}

TEST(CharacterContent, TheKhronosValidatorFindsNoErrors)
{
    const fs::path tool = fs::path(TESSARY_SOURCE_DIR) / "tools/gltf-validator";
    if (!fs::exists(tool / "node_modules/gltf-validator/package.json"))
        GTEST_SKIP() << "the glTF validator is not installed (bash scripts/install-deps.sh tests puts it in "
                     << tool.string() << ")";
    std::string command = "node " + (tool / "validate.js").string();
    for (const char* name : NAMES)
        command += " " + (CHARACTERS / (std::string(name) + ".glb")).string();
    int status = 0;
    const std::string out = RunCommand(command + " 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    int lines = 0;
    // The output holds one JSON report per line. When the last line has no newline, end is npos;
    // substr then clamps the length to the rest of the text and at moves to out.size(), which ends
    // the loop.
    for (size_t at = 0; at < out.size();)
    {
        const size_t end = out.find('\n', at);
        // The false argument turns parse exceptions off, so text that is not JSON comes back as a
        // discarded value and the assertion can show the whole output.
        const auto report = nlohmann::json::parse(out.substr(at, end - at), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << out;
        EXPECT_EQ(report["errors"], 0) << report.dump();
        ++lines;
        at = end == std::string::npos ? out.size() : end + 1;
    }
    // One report for each name, so a file the validator passed over without a word is noticed.
    EXPECT_EQ(lines, 3);
}

TEST(CharacterContent, EachCharacterImportsWithItsFiveClipsAndAController)
{
    for (const char* name : NAMES)
    {
        ModelImporter::Files folder;
        for (const char* ext : {".glb", ".model.json"})
            folder[std::string(name) + ext] = Read(CHARACTERS / (std::string(name) + ext));
        const auto result = ModelImporter::Import(std::string(name) + ".glb", folder, "characters.quenta3d");
        for (const char* clip : {"idle", "walk", "attack", "hit", "die"})
            EXPECT_TRUE(result.assets.count(std::string(name) + "@" + clip + ".anim.json"))
                << name << " " << clip;
        // at throws when the importer wrote no controller, which ends the test here.
        const auto controller =
            nlohmann::json::parse(result.assets.at(std::string(name) + ".controller.json"));
        EXPECT_EQ(controller["defaultState"], "idle");
        EXPECT_EQ(controller["states"].size(), 5u);
        const auto prefab = nlohmann::json::parse(result.assets.at(std::string(name) + ".prefab.json"));
        const auto& view = prefab["objects"][0]["children"][0];
        EXPECT_EQ(view["name"], "View");
        EXPECT_EQ(view["children"][0]["name"], "Render") << "the structure animated objects expect";
    }
}

} // namespace
} // namespace Tessary
