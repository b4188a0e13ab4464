#include "packer/Packer.h"

#include "engine/content/AssetBundleBuilder.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetTypes.h"
#include "engine/content/ConfinedFolder.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/scene/Object.h"
#include "engine/serial/AssetResolver.h"
#include "engine/serial/SceneLoader.h"
#include "packer/ModelImporter.h"
#include "startup/FilesListSignature.h"
#include "startup/GameSettings.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace Tessary
{

extern const unsigned char SDK_STANDIN_JAR[];
extern const size_t SDK_STANDIN_JAR_SIZE;
const char* const PLATFORM_RECORD = "platform.txt";
const char* const CLOSEUP_FILE = "Closeup_data.json";
const char* const CLOSEUP_IN_APPLICATION = "Game/Res/Builds/Data/Closeup_data.json";

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>; // relative path -> bytes, sorted

// Used when the source has no first.scene.json: a single object whose Main component starts the
// game.
const char* DEFAULT_FIRST_SCENE = R"({
  "name": "first",
  "objects": [
    { "name": "GameManager", "components": [ { "type": "Main" } ] }
  ]
}
)";

// Goes into the built-in resources when no source asset is named panelloading: an empty label
// above a slider running from 0 to 1, both anchored to the middle of the bottom edge.
const char* DEFAULT_PANEL_LOADING = R"({
  "name": "PanelLoading",
  "objects": [
    {
      "name": "PanelLoading",
      "components": [ { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } } ],
      "children": [
        {
          "name": "Label",
          "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 96], "sizeDelta": [960, 48] } },
            { "type": "Text", "fields": { "text": "", "fontSize": 28 } }
          ]
        },
        {
          "name": "Slider",
          "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 48], "sizeDelta": [960, 24] } },
            { "type": "Slider", "fields": { "minValue": 0, "maxValue": 1, "value": 0 } }
          ]
        }
      ]
    }
  ]
}
)";

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unreadable file stops the pack, while an empty one is valid and gives no bytes.
    if (!in)
        throw engine::Error("cannot read {}", path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks `folder` (whose canonical path is `real`) into `files` under the name prefix `prefix`.
// Links are followed when they lead to a file or folder inside the source tree `tree`: anything
// else would pull in files from elsewhere, and a link back up the walk would never end.
void Walk(const fs::path& folder, const fs::path& real, const fs::path& tree, const std::string& prefix,
          std::vector<fs::path>& walking, Files& files)
{
    // Holds only the folders between the root and this one, since each call pops its own at the
    // end. Two links to the same folder are therefore both packed, and only a link back to a
    // folder still being walked is a cycle.
    walking.push_back(real);
    std::error_code ec;
    // The listing is finished before any descent, so a deep tree does not keep a directory handle
    // open per level.
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry);
    if (ec)
        throw engine::Error("cannot list {}: {}", folder.string(), ec.message());
    for (const fs::directory_entry& entry : entries)
    {
        // A linked file is packed under the link's own name, not its target's.
        const std::string name = prefix + entry.path().filename().string();
        fs::path target = entry.path();
        if (entry.is_symlink(ec))
        {
            target = fs::weakly_canonical(entry.path(), ec);
            // Paths are compared part by part: with the tree /g/src, a target /g/src2/a differs at
            // the second part and is refused, where a plain text prefix would have matched.
            const auto [end, _] = std::mismatch(tree.begin(), tree.end(), target.begin(), target.end());
            if (ec || end != tree.end())
                throw engine::Error("pack: the link {} leads outside the source tree", entry.path().string());
        }
        if (fs::is_directory(target, ec))
        {
            const fs::path realFolder = fs::canonical(target, ec);
            if (std::find(walking.begin(), walking.end(), realFolder) != walking.end())
                throw engine::Error("pack: the link {} makes a cycle", entry.path().string());
            Walk(target, realFolder, tree, name + "/", walking, files);
        }
        else if (fs::is_regular_file(target, ec))
            files[name] = ReadFile(target);
    }
    walking.pop_back();
}

// Every file below `root` by "/" separated relative path, links inside the source tree `tree`
// followed (see Walk).
Files ReadTree(const fs::path& root, const fs::path& tree)
{
    Files files;
    std::error_code ec;
    // A missing folder gives an empty map, which makes the source's subfolders optional unless the
    // caller checks for a file, as Run does for Main.lua.
    if (!fs::is_directory(root, ec))
        return files;
    std::vector<fs::path> walking;
    Walk(root, fs::canonical(root), fs::canonical(tree), "", walking, files);
    return files;
}

// Names the data folder itself uses: the update's list and signature, the digest cache, the stamp
// of the unpacked content, and the temporary names of files being written.
bool IsReservedName(std::string_view name)
{
    static constexpr std::string_view RESERVED[] = {"files.txt", "files.txt.sig", "files.digests",
                                                    "fileInfoMD5.korvaneinfo"};
    // Case is ignored, so Files.TXT is refused too: on a file system that ignores case it would be
    // the same file as files.txt.
    for (std::string_view r : RESERVED)
        if (engine::StringUtil::ToLower(name) == engine::StringUtil::ToLower(r))
            return true;
    // The length test comes first because the subtraction would wrap round for a name shorter than
    // the suffix.
    return name.size() >= std::strlen(engine::ConfinedFolder::TEMP_SUFFIX) &&
           name.substr(name.size() - std::strlen(engine::ConfinedFolder::TEMP_SUFFIX)) ==
               engine::ConfinedFolder::TEMP_SUFFIX;
}

// A packed file's name must be one the player unpacks and the update can list and fetch: a plain
// relative path, no "|" or control character (the list's separators), no blank at either end of a
// part (the list trims them), and none of the data folder's own names.
void CheckContentName(const std::string& name)
{
    if (!engine::ConfinedFolder::IsPlainRelative(name))
        throw engine::Error(
            "pack: {} is not a plain relative path the player can unpack (no \\, ., .. or empty parts)",
            name);
    // Read as unsigned, so the bytes of a UTF-8 name, 0x80 and up, do not turn negative and fall
    // below 0x20.
    for (unsigned char c : name)
        if (c == '|' || c < 0x20 || c == 0x7F)
            throw engine::Error(
                "pack: {} has a character the update's files list cannot carry (| or a control "
                "character)",
                name);
    // front() and back() need non-empty parts, so this loop has to stay behind the plain-path
    // check.
    for (const std::string& part : engine::StringUtil::Split(name, '/'))
        if (std::isspace(static_cast<unsigned char>(part.front())) ||
            std::isspace(static_cast<unsigned char>(part.back())))
            throw engine::Error(
                "pack: {} has a blank at the start or end of a name, which the files list loses", name);
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is the leaf.
    // "a/files.txt" gives "files.txt", so a reserved name is refused in subfolders as well.
    const std::string leaf = name.substr(name.find_last_of('/') + 1);
    if (IsReservedName(leaf))
        throw engine::Error("pack: {} is a name the data folder or the content server uses itself", name);
}

void WriteFileWhole(const fs::path& path, const Bytes& bytes)
{
    // A bare file name ("game.apk") has no folder part to make.
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path());
    // The bytes go to a neighbouring temporary file that is then renamed over the target, so a
    // failed write leaves the earlier file whole.
    fs::path temp = path;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, and the flush brings out errors
        // such as a full disk while they can still be reported.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
            !out.flush())
        {
            std::error_code ec;
            fs::remove(temp, ec);
            throw engine::Error("cannot write {}", path.string());
        }
    }
    fs::rename(temp, path);
}

void PutInt32(Bytes& out, int32_t v)
{
    // Lowest byte first, whatever the host's byte order: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// Answers every asset reference with a made object of the class the field wants, so that a first
// scene can be read while packing, before its bundles exist as a player sees them.
class PackingResolver : public engine::AssetResolver
{
public:
    engine::Object* ResolveAsset(std::string_view, std::string_view,
                                 const engine::reflect::ClassInfo* expected, std::string& error) override
    {
        if (!expected || !expected->create)
        {
            error = "not checked while packing";
            return nullptr;
        }
        m_Made.emplace_back(expected->create());
        return m_Made.back().get();
    }

private:
    std::vector<std::unique_ptr<engine::Object>> m_Made;
};

// The player reads the first scene with the same reader and refuses one nested past its limit on
// every start; the pack refuses it first. Other faults (a field, a reference) depend on the bundles
// and the classes of the player, and are the player's to report.
void CheckFirstScene(const Bytes& scene)
{
    PackingResolver resolver;
    try
    {
        engine::SceneLoader::Read(std::string_view(reinterpret_cast<const char*>(scene.data()), scene.size()),
                                  "first.scene.json", &resolver);
    }
    catch (const engine::Error& e)
    {
        if (std::string_view(e.what()).find("nested deeper than") != std::string_view::npos)
            throw engine::Error("the first scene cannot be played: {}", e.what());
    }
}

// The layout is a 4-byte file count, then for each file a 2-byte name length, the name, a 4-byte
// size and the bytes. One file "a.b" of 2 bytes takes 4 + 2 + 3 + 4 + 2 = 15 bytes. Files is
// sorted by name, so equal content gives an equal archive and an equal stamp.
Bytes SingleFileArchive(const Files& files)
{
    if (files.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw engine::Error("too many files for data.korvane");
    Bytes out;
    PutInt32(out, int32_t(files.size()));
    for (const auto& [name, bytes] : files)
    {
        // The name length is stored in two bytes, so 65535 is the longest that can be read back.
        if (name.size() > 0xFFFF)
            throw engine::Error("a path is too long for data.korvane: {}", name);
        if (bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
            throw engine::Error("a file is too large for data.korvane: {}", name);
        out.push_back(uint8_t(name.size() & 0xFF));
        out.push_back(uint8_t(name.size() >> 8));
        out.insert(out.end(), name.begin(), name.end());
        PutInt32(out, int32_t(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::string Md5(const Bytes& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw engine::Error("MD5 is not available");
    static const char* HEX = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i)
    {
        // The high half comes first and both digits are always written: 0x0A becomes "0a", and an
        // MD5 is 32 characters.
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

// Flattens a script path into one asset file name: "ui/Main.lua" becomes "ui_Main.lua.bytes", and
// ".lua" is added where it is missing.
std::string LuaAssetFile(const std::string& path)
{
    std::string name = engine::StringUtil::ReplaceAll(path, "/", "_");
    if (!engine::StringUtil::EndsWith(name, ".lua"))
        name += ".lua";
    return name + ".bytes";
}

// Reads one bundle folder name per line, with "#" starting a comment. "UI # shared" gives
// "ui.quenta3d", the same spelling Run gives the bundle itself; lines left blank are skipped.
std::vector<std::string> ReadDependencies(const Bytes& bytes)
{
    std::vector<std::string> deps;
    for (const std::string& line : engine::StringUtil::Split(std::string(bytes.begin(), bytes.end()), '\n'))
    {
        std::string_view text = line;
        if (size_t hash = text.find('#'); hash != std::string_view::npos)
            text = text.substr(0, hash);
        text = engine::StringUtil::Trim(text);
        if (!text.empty())
            deps.push_back(engine::StringUtil::ToLower(text) + ".quenta3d");
    }
    return deps;
}

// Adds the files of bundles/`folder` to `builder`; the bundles it depends on.
std::vector<std::string> FillBundle(engine::AssetBundleBuilder& builder, const fs::path& src,
                                    const std::string& folder)
{
    std::vector<std::string> dependencies;
    const std::string name = engine::StringUtil::ToLower(folder) + ".quenta3d";
    Files files = ReadTree(src / "bundles" / folder, src);
    // Models become the assets they describe; the files they read (buffers, pictures, the side
    // file) go in only through them.
    Files imported;
    std::set<std::string> consumed;
    for (const auto& [path, bytes] : files)
        if (ModelImporter::IsModel(path))
        {
            ModelImporter::Result result = ModelImporter::Import(path, files, name);
            consumed.insert(result.consumed.begin(), result.consumed.end());
            const std::string folderPart = path.substr(0, path.find_last_of('/') + 1);
            for (auto& [asset, data] : result.assets)
                if (!imported.emplace(folderPart + asset, std::move(data)).second ||
                    files.count(folderPart + asset))
                    throw engine::Error("pack: the model {} makes {}, which the bundle {} already has", path,
                                        folderPart + asset, name);
        }
    for (auto& [path, bytes] : files)
    {
        if (path == "dependencies.txt")
            dependencies = ReadDependencies(bytes);
        else if (!consumed.count(path))
            builder.AddFile(path, std::move(bytes));
    }
    for (auto& [path, bytes] : imported)
        builder.AddFile(path, std::move(bytes));
    return dependencies;
}

fs::path Run(const PackOptions& options)
{
    auto kind = engine::Platform::ParsePlatform(options.platform);
    if (!kind)
        throw engine::Error("unknown platform: {} (android, ios, desktop or editor)", options.platform);
    const fs::path src = options.source;
    std::error_code ec;
    if (!fs::is_directory(src, ec))
        throw engine::Error("the source {} is not a folder", src.string());
    if (options.output.empty())
        throw engine::Error("no output given");

    Files content; // what data.korvane holds

    // Scripts.
    engine::AssetBundleBuilder lua("lua.quenta3d");
    // The entry script is checked on what is packed, so a link the reader would not follow cannot
    // pass the check and leave a package that cannot start.
    Files scripts = ReadTree(src / "lua", src);
    if (!scripts.count("Main.lua"))
        throw engine::Error("the source {} has no lua/Main.lua", src.string());
    for (auto& [path, bytes] : scripts)
    {
        std::string file = LuaAssetFile(path);
        lua.AddAsset(file.substr(0, file.size() - 6), "TextAsset", file, std::move(bytes));
    }
    content["lua.quenta3d"] = lua.Build();

    // Bundles and their manifest.
    std::map<std::string, std::vector<std::string>> direct;
    std::map<std::string, engine::AssetBundleBuilder> bundles;
    std::set<std::string> folders;
    if (fs::is_directory(src / "bundles", ec))
        for (const auto& entry : fs::directory_iterator(src / "bundles"))
            if (entry.is_directory() && !entry.is_symlink())
                folders.insert(entry.path().filename().string());
    for (const std::string& folder : folders)
    {
        const std::string name = engine::StringUtil::ToLower(folder) + ".quenta3d";
        CheckContentName(name);
        if (bundles.count(name))
            throw engine::Error("two bundle folders make the bundle {}", name);
        auto& builder = bundles.emplace(name, engine::AssetBundleBuilder(name)).first->second;
        direct[name] = FillBundle(builder, src, folder);
    }
    auto manifest = engine::AssetBundleManifest::FromDirect(direct);
    engine::AssetBundleBuilder publish("PublishAssets");
    publish.AddAsset("AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest.manifest.json",
                     ToBytes(manifest->ToJson()));
    content["PublishAssets"] = publish.Build();
    for (auto& [name, builder] : bundles)
        content[name] = builder.Build();

    // Data files.
    for (auto& [path, bytes] : ReadTree(src / "data", src))
    {
        CheckContentName(path);
        if (content.count(path))
            throw engine::Error("the data file {} has the name of a bundle", path);
        content[path] = std::move(bytes);
    }

    // Built-in resources.
    engine::AssetBundleBuilder builtin("builtin");
    bool hasPanel = false;
    for (auto& [path, bytes] : ReadTree(src / "resources", src))
    {
        for (const auto& asset : engine::AssetTypes::AssetsOfFile(path))
            hasPanel = hasPanel || engine::StringUtil::ToLower(asset.name) == "panelloading";
        builtin.AddFile(path, std::move(bytes));
    }
    if (!hasPanel)
        builtin.AddFile("PanelLoading.prefab.json", ToBytes(DEFAULT_PANEL_LOADING));

    const Bytes archive = SingleFileArchive(content);
    const std::string stamp = Md5(archive);

    Files streaming;
    streaming["data.korvane"] = archive;
    streaming["fileInfoMD5.korvaneinfo"] = ToBytes(stamp);
    if (fs::is_regular_file(src / "patch_info.json", ec))
    {
        Bytes patch = ReadFile(src / "patch_info.json");
        if (!nlohmann::json::accept(patch.begin(), patch.end()))
            throw engine::Error("patch_info.json is not JSON");
        streaming["patch_info.json"] = std::move(patch);
    }

    Files app;
    app["first.scene.json"] = fs::is_regular_file(src / "first.scene.json", ec)
                                  ? ReadFile(src / "first.scene.json")
                                  : ToBytes(DEFAULT_FIRST_SCENE);
    CheckFirstScene(app["first.scene.json"]);
    app["Resources/builtin.quenta3d"] = builtin.Build();
    // The window the game asks for; checked here, so a broken one fails the pack, not the start.
    if (fs::is_regular_file(src / Tessary::GameSettings::FILE_NAME, ec))
    {
        Bytes settings = ReadFile(src / Tessary::GameSettings::FILE_NAME);
        Tessary::GameSettings parsed;
        std::string why;
        if (!Tessary::GameSettings::Parse(
                std::string_view(reinterpret_cast<const char*>(settings.data()), settings.size()), parsed,
                why))
            throw engine::Error("{} {}", Tessary::GameSettings::FILE_NAME, why);
        app[Tessary::GameSettings::FILE_NAME] = std::move(settings);
    }
    // The close-up file is read from the application, where the close-up tools keep it, not from the
    // unpacked data; a broken one would only show at the first close-up, so it is checked here.
    if (fs::is_regular_file(src / CLOSEUP_FILE, ec))
    {
        Bytes closeups = ReadFile(src / CLOSEUP_FILE);
        if (!nlohmann::json::accept(closeups.begin(), closeups.end()))
            throw engine::Error("{} is not JSON", CLOSEUP_FILE);
        app[CLOSEUP_IN_APPLICATION] = std::move(closeups);
    }
    // The player reads this back, so a plain `tessary run OUT` plays what was packed.
    app[PLATFORM_RECORD] = ToBytes(options.platform + "\n");

    const fs::path out = options.output;
    fs::path server = options.serverFolder;
    if (*kind == engine::PlatformKind::Android)
    {
        std::map<std::string, Bytes> package = app;
        for (auto& [name, bytes] : streaming)
            package["assets/" + name] = bytes;
        // The native SDK layer's classes: the game's own jars from its java/ folder, else the
        // host's stand-in, which answers the bridge's requests for tests and demos.
        bool ownJars = false;
        if (fs::is_directory(src / "java", ec))
            for (const auto& entry : fs::directory_iterator(src / "java", ec))
                if (entry.is_regular_file() && entry.path().extension() == ".jar")
                {
                    package["java/" + entry.path().filename().string()] = ReadFile(entry.path());
                    ownJars = true;
                }
        if (!ownJars)
            package["java/KvQuentaBridge.jar"] =
                Bytes(SDK_STANDIN_JAR, SDK_STANDIN_JAR + SDK_STANDIN_JAR_SIZE);
        WriteFileWhole(out, engine::WriteZipArchive(package));
        if (server.empty())
            server = out.parent_path() / (out.stem().string() + ".server");
    }
    else
    {
        const char* streamingFolder = *kind == engine::PlatformKind::IOS ? "Raw" : "StreamingAssets";
        for (auto& [name, bytes] : app)
            WriteFileWhole(out / name, bytes);
        for (auto& [name, bytes] : streaming)
            WriteFileWhole(out / streamingFolder / name, bytes);
        if (server.empty())
            server = out / "server";
    }

    std::string list;
    for (auto& [name, bytes] : content)
    {
        WriteFileWhole(server / name, bytes);
        list += name + "|" + Md5(bytes) + "\n";
    }
    WriteFileWhole(server / "files.txt", ToBytes(list));
    return server;
}

// The signing key is read from a file so that it never appears on a command line or in the log.
std::string ReadSigningKey(const std::string& path)
{
    Bytes bytes = ReadFile(path);
    std::string key(bytes.begin(), bytes.end());
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
        key.pop_back();
    size_t start = 0;
    while (start < key.size() && std::isspace(static_cast<unsigned char>(key[start])))
        ++start;
    return key.substr(start);
}

} // namespace

bool Pack(const PackOptions& options, std::string& error)
{
    try
    {
        fs::path server = Run(options);
        // Signing has to follow Run, which writes the list being signed. Without a key file the
        // list is left unsigned and the pack still succeeds.
        if (!options.signKeyFile.empty())
            FilesListSignature::SignFilesList((server / "files.txt").string(),
                                              ReadSigningKey(options.signKeyFile));
        return true;
    }
    catch (const std::exception& e)
    {
        // Also reached by errors of the file system library, which derive from std::exception.
        // `error` is set only on failure, so callers must go by the returned bool.
        error = e.what();
        return false;
    }
}

bool PackBundle(const std::string& source, const std::string& folder, std::string& name,
                std::vector<uint8_t>& bytes, std::string& error)
{
    try
    {
        name = engine::StringUtil::ToLower(folder) + ".quenta3d";
        CheckContentName(name);
        engine::AssetBundleBuilder builder(name);
        FillBundle(builder, source, folder);
        bytes = builder.Build();
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
}

int PackCommand(const PackOptions& options)
{
    std::string error;
    if (Pack(options, error))
        return 0;
    // The error goes both to the engine log and to the terminal, and the exit code 1 tells a
    // calling script that the pack failed.
    engine::Log::Error("pack: {}", error);
    std::cerr << "tessary pack: " << error << "\n";
    return 1;
}

} // namespace Tessary
