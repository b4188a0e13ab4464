/*
 * Packs small source trees written into temporary folders and checks what comes out: the archive
 * and its MD5 stamp, the bundles, the first scene, the server's folder and, for a refused tree,
 * the error text. The archive is taken apart by a reader written here, and the bundles in it are
 * then loaded through the engine. PackCommand serves where a result of zero or not zero is enough,
 * Pack where the reason for a refusal matters. The tests share helpers but no files, since each
 * packs inside a folder of its own.
 */
#include "packer/Packer.h"
#include "assets/AssetsTestSupport.h"
#include "assets/ResourceManager.h"
#include "engine/content/TextAsset.h"
#include "engine/content/UrlRead.h"
#include "engine/serial/Template.h"
#include "startup/FilesListSignature.h"

#include <functional>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

namespace Tessary
{
namespace
{
using namespace Tessary::testing;
namespace fs = std::filesystem;

// Reads data.korvane back: entry count, then length-prefixed names and data.
std::map<std::string, std::vector<uint8_t>> ReadSingleFile(const std::vector<uint8_t>& bytes)
{
    std::map<std::string, std::vector<uint8_t>> entries;
    // The read position is shared by both lambdas through their captures. Each read first asks
    // need for its bytes and only then moves the position on.
    size_t at = 0;
    // A length that runs past the end becomes an exception here instead of a read outside the
    // buffer.
    auto need = [&](size_t n)
    {
        if (at + n > bytes.size())
            throw std::runtime_error("data.korvane is truncated");
    };
    auto int32 = [&]
    {
        need(4);
        int32_t v;
        // Copied rather than cast, because names of varying length leave the position at offsets
        // that need not be aligned for an int32. The number is taken in the machine's own byte
        // order.
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    };
    int32_t count = int32();
    for (int32_t i = 0; i < count; ++i)
    {
        need(2);
        // The low byte comes first, and the shift binds tighter than the or: bytes 12 and 0 give
        // 12, the length of "lua.quenta3d".
        size_t length = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        need(length);
        std::string name(bytes.begin() + long(at), bytes.begin() + long(at + length));
        at += length;
        size_t size = size_t(int32());
        need(size);
        // The map sorts entries by name, so callers do not see the order in the archive. A name
        // that came twice would keep only its last data.
        entries[name] = std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at + size));
        at += size;
    }
    // The count and the lengths must account for the whole archive, so bytes left over after the
    // last entry fail the test.
    EXPECT_EQ(at, bytes.size());
    return entries;
}

// Gives lower-case hexadecimal text, 32 characters for the 16 bytes of an MD5. The stamp and the
// server's list are compared with exactly this form.
std::string Md5(const std::vector<uint8_t>& bytes)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr);
    // Two digits and the closing zero. The "%02x" format keeps a leading zero, so byte 10 becomes
    // "0a" and the text keeps its fixed length.
    char hex[3];
    std::string text;
    for (unsigned i = 0; i < n; ++i)
    {
        std::snprintf(hex, sizeof hex, "%02x", d[i]);
        text += hex;
    }
    return text;
}

// Maps each regular file below root to its bytes. The keys are relative and use forward slashes,
// so two output folders with different names can be compared as equal. Empty folders leave no
// trace in the result.
std::map<std::string, std::vector<uint8_t>> ReadFolder(const std::string& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = ReadBytes(e.path().string());
    return files;
}

TEST(Packer, ATreeWithOnlyMainLuaIsACompleteGame)
{
    engine::testing::TempFolder dir;
    WriteBytes(dir / "src/lua/Main.lua", Bytes("function main() end"));
    WriteBytes(dir / "src/lua/net/Network.lua", Bytes("Network = {}"));
    ASSERT_EQ(PackCommand({dir / "src", dir / "out", "desktop", ""}), 0);

    const auto archive = ReadBytes(dir / "out/StreamingAssets/data.korvane");
    const auto content = ReadSingleFile(archive);
    std::vector<std::string> names;
    for (auto& [name, bytes] : content)
        names.push_back(name);
    // The map orders names by byte value, which puts the capital P before the lower-case l. A tree
    // without bundles still yields the manifest entry and the script bundle, and nothing else.
    EXPECT_EQ(names, (std::vector<std::string>{"PublishAssets", "lua.quenta3d"}));
    auto stamp = ReadBytes(dir / "out/StreamingAssets/fileInfoMD5.korvaneinfo");
    // The stamp is the hash of the whole archive file and nothing more; even a line feed at its
    // end would fail the comparison.
    EXPECT_EQ(std::string(stamp.begin(), stamp.end()), Md5(archive));

    std::unique_ptr<engine::AssetBundle> lua =
        engine::AssetBundle::ReadFromMemory(content.at("lua.quenta3d"), "lua");
    // A script becomes a text asset named after its path below lua, with ".bytes" added. In a
    // subfolder the slash turns into an underscore, so net/Network.lua is found as
    // net_Network.lua.bytes.
    auto* main = dynamic_cast<engine::TextAsset*>(lua->LoadAsset("Main.lua.bytes"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->text(), "function main() end");
    EXPECT_NE(lua->LoadAsset("net_Network.lua.bytes"), nullptr);

    EXPECT_FALSE(std::filesystem::exists(dir / "out/game.json")); // none in the tree, none packed
    WriteBytes(dir / "src/game.json", Bytes(R"({"title": "Hello", "width": 800})"));
    ASSERT_EQ(PackCommand({dir / "src", dir / "out2", "desktop", ""}), 0);
    const auto settings = ReadBytes(dir / "out2/game.json");
    // The settings file is passed on byte for byte, its spaces included, and not written anew from
    // parsed values.
    EXPECT_EQ(std::string(settings.begin(), settings.end()), R"({"title": "Hello", "width": 800})");

    // The source tree holds no first scene, so this one comes from the packer. Only the quoted
    // names are searched for, which leaves the layout of the JSON free to change.
    auto scene = ReadBytes(dir / "out/first.scene.json");
    std::string sceneText(scene.begin(), scene.end());
    EXPECT_NE(sceneText.find("\"GameManager\""), std::string::npos);
    EXPECT_NE(sceneText.find("\"Main\""), std::string::npos);
    auto builtin =
        engine::AssetBundle::ReadFromMemory(ReadBytes(dir / "out/Resources/builtin.quenta3d"), "builtin");
    // The tree brings no resources either, so this panel too is supplied by the packer. The cast
    // also checks that the asset is a template and not merely present.
    EXPECT_NE(dynamic_cast<engine::Template*>(builtin->LoadAsset("PanelLoading")), nullptr);

    auto list = ReadBytes(dir / "out/server/files.txt");
    // The server's list has one "name|md5" line for each archive entry, in the map's name order,
    // and the last line ends in a line feed as well. The hash is that of the entry's data, not of
    // the archive.
    std::string expected;
    for (auto& [name, bytes] : content)
    {
        expected += name + "|" + Md5(bytes) + "\n";
        // The server folder holds each entry as a loose file, with the same bytes as in the
        // archive.
        EXPECT_EQ(ReadBytes(dir / ("out/server/" + name)), bytes);
    }
    EXPECT_EQ(std::string(list.begin(), list.end()), expected);
}

// Kept as one constant because the packed file must match the same text byte for byte on each
// platform.
const char* const CLOSEUPS = R"([["zoom",[[0,0,0,0,0]],[],[[0,3,0,0,0]],[]]])";

void WriteFullSource(const engine::testing::TempFolder& dir)
{
    WriteBytes(dir / "src/lua/Main.lua", Bytes("function main() end"));
    WriteBytes(dir / "src/bundles/Common/Coin.prefab.json", Bytes(TemplateJson("Coin")));
    WriteBytes(dir / "src/bundles/Heroes/Knight.prefab.json", Bytes(TemplateJson("Knight")));
    // The first line is a comment to be skipped, and "common" is written in lower case although
    // the folder is Common. The loading test below expects it to become common.quenta3d.
    WriteBytes(dir / "src/bundles/Heroes/dependencies.txt", Bytes("# shared pieces\ncommon\n"));
    WriteBytes(dir / "src/data/config/levels.json", Bytes("[1,2,3]"));
    WriteBytes(dir / "src/patch_info.json", Bytes(R"({"B_ID": 2, "P_ID": 5})"));
    // The template is named MyPanel inside but the file PanelLoading. The loading test asks for
    // PanelLoading, so it is the file's name that has to count.
    WriteBytes(dir / "src/resources/PanelLoading.prefab.json", Bytes(TemplateJson("MyPanel")));
    WriteBytes(dir / "src/Closeup_data.json", Bytes(CLOSEUPS));
}

// Packs one source twice into separate folders and compares all files. A time of day, a random
// number or an unsorted folder listing that got into the output would show up as a difference.
TEST(Packer, PackingTwiceGivesTheSameBytesOnEveryPlatform)
{
    engine::testing::TempFolder dir;
    WriteFullSource(dir);
    for (const char* platform : {"desktop", "ios", "android"})
    {
        SCOPED_TRACE(platform);
        const bool android = std::string(platform) == "android";
        std::string a = dir / (std::string(platform) + "-a"), b = dir / (std::string(platform) + "-b");
        // For android the output is the package file itself, for the others a folder. Folder a or
        // b still holds everything written, because the package's companion files land beside it.
        ASSERT_EQ(PackCommand({dir / "src", android ? a + "/game.apk" : a, platform, ""}), 0);
        ASSERT_EQ(PackCommand({dir / "src", android ? b + "/game.apk" : b, platform, ""}), 0);
        auto first = ReadFolder(a), second = ReadFolder(b);
        EXPECT_EQ(first, second);
        // Two empty folders would be equal too, so at least five files are asked for.
        EXPECT_GT(first.size(), 4u);
        if (std::string(platform) == "ios")
        {
            EXPECT_TRUE(first.count("Raw/data.korvane"));
        }
        if (android)
        {
            EXPECT_TRUE(first.count("game.apk"));
            // The server's folder takes its name from the package: game.apk gives game.server next
            // to it.
            EXPECT_TRUE(first.count("game.server/files.txt"));
            // The part after "!/" is the path inside the package, where the streaming files lie
            // under assets/.
            auto stamp =
                engine::UrlRead::ReadNow("jar:file://" + a + "/game.apk!/assets/fileInfoMD5.korvaneinfo");
            auto archive = engine::UrlRead::ReadNow("jar:file://" + a + "/game.apk!/assets/data.korvane");
            EXPECT_EQ(stamp->text(), Md5(archive->bytes()));
            // An empty error text means the read succeeded, so this only checks that the patch
            // description is there.
            EXPECT_EQ(
                engine::UrlRead::ReadNow("jar:file://" + a + "/game.apk!/assets/patch_info.json")->error(),
                "");
        }
        // The close-up file sits in the application, where the close-up player reads it.
        const std::string closeups = "Game/Res/Builds/Data/Closeup_data.json";
        // Inside the package this path starts at the root, not under assets/ like the archive.
        if (android)
            EXPECT_EQ(engine::UrlRead::ReadNow("jar:file://" + a + "/game.apk!/" + closeups)->text(),
                      CLOSEUPS);
        else
            EXPECT_EQ(first.at(closeups), Bytes(CLOSEUPS));
    }
}

TEST(Packer, PackedBundlesLoadWithTheirDependenciesOnceUnpacked)
{
    PackagedApp app;
    WriteFullSource(app.dir);
    ASSERT_EQ(PackCommand({app.dir / "src", app.dir / "app", "desktop", ""}), 0);
    // What the first-run extraction does: every entry into the patch data folder.
    for (auto& [name, bytes] : ReadSingleFile(ReadBytes(app.Streaming("data.korvane"))))
        WriteBytes(app.dir / ("data/game/" + name), bytes);
    EXPECT_EQ(ReadBytes(app.dir / "data/game/config/levels.json"), Bytes("[1,2,3]"));

    auto* rm = app.world.Create("GameManager")->AddComponent<ResourceManager>();
    // The argument is the manifest's entry name in the archive. Its result is looked at only after
    // a few world steps, and the prefab likewise arrives later through a callback.
    rm->Initialize("PublishAssets");
    app.Step(3);
    ASSERT_NE(rm->Manifest(), nullptr);
    EXPECT_EQ(rm->Manifest()->GetAllDependencies("heroes.quenta3d"),
              std::vector<std::string>{"common.quenta3d"});
    std::vector<std::string> got;
    // The bundle is asked for with a capital H while the packed name is heroes.quenta3d, so this
    // also checks that case does not matter.
    rm->LoadPrefab("Heroes.quenta3d", "Knight",
                   [&](const std::vector<engine::Object*>& objects)
                   {
                       for (auto* o : objects)
                           got.push_back(o ? o->GetName() : "-");
                   });
    app.Step(10);
    EXPECT_EQ(got, std::vector<std::string>{"Knight"});
    // The test never asked for this bundle; it was loaded because heroes depends on it.
    EXPECT_TRUE(rm->IsLoaded("common.quenta3d"));

    auto builtin =
        engine::AssetBundle::ReadFromMemory(ReadBytes(app.dir / "app/Resources/builtin.quenta3d"), "b");
    auto* panel = dynamic_cast<engine::Template*>(builtin->LoadAsset("PanelLoading"));
    ASSERT_NE(panel, nullptr) << "the source's own panel is kept";
    EXPECT_EQ(panel->ObjectCount(), 1u);
}

TEST(Packer, BadSourcesAreRefusedWithAReason)
{
    // The files map goes from a path below src to its text. Only a piece of the expected message
    // is given, so the words around it may change.
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
        const char* platform;
        const char* errorPart;
    };
    // All trees but the first have an empty lua/Main.lua, so the refusal must come from the other
    // file or from the platform. A dependency is reported under its full bundle name, zz as
    // zz.quenta3d. Hero and hero clash although they lie in different subfolders, because neither
    // folder nor case sets two assets of a bundle apart.
    const Case cases[] = {
        {"no Main.lua", {{"lua/Other.lua", ""}}, "desktop", "lua/Main.lua"},
        {"unknown platform", {{"lua/Main.lua", ""}}, "windows", "unknown platform"},
        {"unknown dependency",
         {{"lua/Main.lua", ""}, {"bundles/a/dependencies.txt", "zz"}},
         "desktop",
         "zz.quenta3d"},
        {"cycle",
         {{"lua/Main.lua", ""}, {"bundles/a/dependencies.txt", "b"}, {"bundles/b/dependencies.txt", "a"}},
         "desktop",
         "cycle"},
        {"bad patch description",
         {{"lua/Main.lua", ""}, {"patch_info.json", "{B_ID"}},
         "desktop",
         "patch_info.json"},
        {"bad game settings",
         {{"lua/Main.lua", ""}, {"game.json", R"({"width": "wide"})"}},
         "desktop",
         "game.json width"},
        {"bad close-up file",
         {{"lua/Main.lua", ""}, {"Closeup_data.json", "[[\"zoom\", [[0, 1"}},
         "desktop",
         "Closeup_data.json"},
        {"two assets of one name",
         {{"lua/Main.lua", ""},
          {"bundles/a/x/Hero.prefab.json", "{}"},
          {"bundles/a/y/hero.prefab.json", "{}"}},
         "desktop",
         "two assets"},
        // Names the player refuses or the update's list cannot carry, and the data folder's own.
        {"backslash", {{"lua/Main.lua", ""}, {"data/back\\slash.txt", ""}}, "desktop", "plain relative path"},
        {"bar", {{"lua/Main.lua", ""}, {"data/a|b.txt", ""}}, "desktop", "files list cannot carry"},
        {"line feed", {{"lua/Main.lua", ""}, {"data/a\nb.txt", ""}}, "desktop", "files list cannot carry"},
        {"carriage return",
         {{"lua/Main.lua", ""}, {"data/a\rb.txt", ""}},
         "desktop",
         "files list cannot carry"},
        {"leading blank",
         {{"lua/Main.lua", ""}, {"data/ a.txt", ""}},
         "desktop",
         "blank at the start or end"},
        {"trailing blank",
         {{"lua/Main.lua", ""}, {"data/sub /a.txt", ""}},
         "desktop",
         "blank at the start or end"},
        {"the server's list", {{"lua/Main.lua", ""}, {"data/files.txt", ""}}, "desktop", "uses itself"},
        {"its signature", {{"lua/Main.lua", ""}, {"data/sub/files.txt.sig", ""}}, "desktop", "uses itself"},
        {"the stamp", {{"lua/Main.lua", ""}, {"data/fileInfoMD5.korvaneinfo", ""}}, "desktop", "uses itself"},
        {"a temporary name",
         {{"lua/Main.lua", ""}, {"data/a.txt.tessary-part", ""}},
         "desktop",
         "uses itself"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine::testing::TempFolder dir;
        for (auto& [path, text] : c.files)
            WriteBytes(dir / ("src/" + path), Bytes(text));
        std::string error;
        EXPECT_FALSE(Pack({dir / "src", dir / "out", c.platform, ""}, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A refused source must not leave an archive that could be mistaken for a finished one.
        EXPECT_FALSE(fs::exists(dir / "out/StreamingAssets/data.korvane"));
    }
}

TEST(Packer, LinksInsideTheTreeAreFollowedAndOthersRefused)
{
    engine::testing::TempFolder dir;
    WriteBytes(dir / "src/scripts/Main.lua", Bytes("Main = {}"));
    WriteBytes(dir / "src/shared/config.txt", Bytes("shared"));
    // Creating a link does not create the folders above it, so they have to exist first.
    fs::create_directories(dir / "src/lua");
    fs::create_directories(dir / "src/data");
    // One link leads to a file and one to a folder. Both targets lie inside src but outside lua
    // and data, so they are packed only if the links are followed.
    fs::create_symlink(dir / "src/scripts/Main.lua", dir / "src/lua/Main.lua");
    fs::create_symlink(dir / "src/shared", dir / "src/data/config");
    std::string error;
    ASSERT_TRUE(Pack({dir / "src", dir / "out", "desktop", ""}, error)) << error;
    const std::vector<uint8_t> listBytes = engine::testing::ReadBytes(dir / "out/server/files.txt");
    const std::string list(listBytes.begin(), listBytes.end());
    // The entry is named after the place of the link, not of its target: config/config.txt, not
    // shared/config.txt.
    EXPECT_NE(list.find("config/config.txt|"), std::string::npos) << list;

    struct Case
    {
        const char* what;
        std::function<void(const engine::testing::TempFolder&)> make;
        const char* errorPart;
    };
    // Each case adds one bad link to a small tree. In the cycle, data/loop points back at data, so
    // a walk that followed it would go on through loop/loop without end.
    const Case cases[] = {
        {"a link out of the tree",
         [](const engine::testing::TempFolder& d)
         {
             WriteBytes(d / "outside/secret.txt", Bytes("secret"));
             fs::create_symlink(d / "outside", d / "src/data/out");
         },
         "leads outside the source tree"},
        {"a link cycle",
         [](const engine::testing::TempFolder& d)
         { fs::create_symlink(d / "src/data", d / "src/data/loop"); },
         "makes a cycle"},
        {"Main.lua linked out of the tree",
         [](const engine::testing::TempFolder& d)
         {
             WriteBytes(d / "outside/Main.lua", Bytes(""));
             fs::create_symlink(d / "outside/Main.lua", d / "src/lua/Main.lua");
         },
         "leads outside the source tree"},
    };
    for (const Case& c : cases)
    {
        engine::testing::TempFolder d;
        WriteBytes(d / "src/lua/Game.lua", Bytes(""));
        // That case creates lua/Main.lua as a link itself, which would fail if the file were
        // already there. The comparison uses the case's text, so changing one means changing the
        // other.
        if (std::string(c.what) != "Main.lua linked out of the tree")
            WriteBytes(d / "src/lua/Main.lua", Bytes(""));
        fs::create_directories(d / "src/data");
        c.make(d);
        EXPECT_FALSE(Pack({d / "src", d / "out", "desktop", ""}, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Packer, ASigningKeyFileSignsTheServersFilesList)
{
    engine::testing::TempFolder dir;
    WriteBytes(dir / "src/lua/Main.lua", Bytes("function main() end"));
    std::string publicKey, secretKey;
    Tessary::FilesListSignature::MakeKeyPair(publicKey, secretKey);
    // The key is saved with a line feed after it, which the packer has to accept.
    WriteBytes(dir / "key.txt", Bytes(secretKey + "\n"));

    PackOptions options{dir / "src", dir / "out", "desktop", ""};
    options.signKeyFile = dir / "key.txt";
    ASSERT_EQ(PackCommand(options), 0);
    auto list = ReadBytes(dir / "out/server/files.txt");
    auto signature = ReadBytes(dir / "out/server/files.txt.sig");
    // The signature is checked against the exact bytes of the list, so a changed line ending would
    // already make it fail.
    EXPECT_TRUE(Tessary::FilesListSignature::Verify(
        std::string(list.begin(), list.end()), std::string(signature.begin(), signature.end()), publicKey));

    // A key that is not one fails the pack with a reason, without writing a signature.
    WriteBytes(dir / "bad.txt", Bytes("not a key"));
    // A new output folder, so that the signature of the first pack cannot be taken for one written
    // by this attempt.
    options.output = dir / "out2";
    options.signKeyFile = dir / "bad.txt";
    std::string error;
    EXPECT_FALSE(Pack(options, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out2/server/files.txt.sig"));
}

// The packer took a first scene nested 102 deep, which every run of the game then refused.
TEST(Packer, AFirstSceneThePlayerWouldRefuseForItsNestingIsRefused)
{
    // Builds objects nested one inside the other. A depth of 2 gives {"objects": [{"name": "L0",
    // "children": [{"name": "L1", "children": []}]}]}. Each object adds two JSON levels, its
    // braces and its children array, so 40 objects make 82 levels and 102 make 206.
    auto chain = [](int depth)
    {
        std::string json = R"({"objects": [)";
        for (int i = 0; i < depth; ++i)
            json += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
        for (int i = 0; i < depth; ++i)
            json += "]}";
        return json + "]}";
    };
    engine::testing::TempFolder dir;
    WriteBytes(dir / "src/lua/Main.lua", Bytes("function main() end"));
    WriteBytes(dir / "src/first.scene.json", Bytes(chain(40)));
    EXPECT_EQ(PackCommand({dir / "src", dir / "fine", "desktop", ""}), 0);
    WriteBytes(dir / "src/first.scene.json", Bytes(chain(102)));
    EXPECT_NE(PackCommand({dir / "src", dir / "deep", "desktop", ""}), 0);
    // The refusal must come before the scene is written, or at least leave no copy of it behind.
    EXPECT_FALSE(fs::exists(dir / "deep/first.scene.json"));
}

} // namespace
} // namespace Tessary
