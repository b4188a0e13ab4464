// `tessary pack SRC OUT [--platform P]`: builds an application from a content source tree.
//
// The source tree (every part but lua/Main.lua may be left out):
//   lua/**            scripts; lua/a/b.lua becomes the text asset "a_b.lua.bytes" of "lua.quenta3d"
//   bundles/NAME/**   one bundle "name.quenta3d" per folder; its optional "dependencies.txt" names
//                     the bundle folders it needs, one per line ("#" starts a comment)
//   resources/**      built-in resources (the bundle "Resources/builtin.quenta3d" of the application);
//                     a template "PanelLoading" is supplied when there is none
//   data/**           data files, unpacked into the patch data folder under their paths below data/
//   patch_info.json   the patch description, placed in the streaming content
//   first.scene.json  the first scene; by default the object "GameManager" with the component "Main"
// Asset types come from file extensions (see docs/content-format.md).
//
// The output (OUT is a folder, or on android the package file):
//   first.scene.json, platform.txt (the platform packed for), Resources/builtin.quenta3d, and in
//   the streaming content folder
//   (StreamingAssets/ on desktop and editor, Raw/ on ios, the entries assets/ of the package on
//   android) "data.korvane" holding every bundle ("PublishAssets", "lua.quenta3d", "name.quenta3d")
//   and data file, "fileInfoMD5.korvaneinfo" (the archive's MD5) and "patch_info.json" when given.
//   The content-server folder gets "files.txt" (path|md5 lines) and the same files.
// The same source always packs to the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessary
{

// The entry at the top of the application that names the platform it was packed for.
extern const char* const PLATFORM_RECORD;

struct PackOptions
{
    std::string source;               // SRC: the content source tree
    std::string output;               // OUT: the application folder, or the package file for android
    std::string platform = "desktop"; // android, ios, desktop or editor
    // The content-server folder; empty: OUT/server, or for android OUT without its extension + ".server".
    std::string serverFolder;
    // A file holding the hex Ed25519 secret key (docs/startup.md); when set, "files.txt.sig" is
    // written beside the server folder's "files.txt".
    std::string signKeyFile;
};

// Packs; false with a one-line reason (nothing half-written is left in place of a good file).
bool Pack(const PackOptions& options, std::string& error);
// One bundle folder (bundles/`folder`) of the source tree as Pack builds it: its bundle name
// ("props.quenta3d") and bytes. False with the reason.
bool PackBundle(const std::string& source, const std::string& folder, std::string& name,
                std::vector<uint8_t>& bytes, std::string& error);
// The command: 0 on success; on failure writes the reason to standard error and the log, answers 1.
int PackCommand(const PackOptions& options);

} // namespace Tessary
