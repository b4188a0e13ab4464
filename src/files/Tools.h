// The scripts' file, folder, text, time and platform helpers: static functions without state.
#pragma once

#include "files/Bytes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class Object;
}

namespace Tessary
{

class Tools
{
public:
    using Filter = std::function<bool(const std::string& path)>;

    // Files of `path` ("/" separators); with `deep`, the subfolders' files come first, recursively.
    static std::vector<std::string> FindAllFile(const std::string& path, const Filter& includer = {},
                                                bool deep = true);
    static bool ExistsFile(const std::string& path);
    // Nothing to do when the file does not exist.
    static void DeleteFile(const std::string& path);
    static void CopyFile(const std::string& source, const std::string& destination, bool overwrite);
    static std::string GetFileName(const std::string& path);
    static std::string GetDirectoryName(const std::string& path);
    static bool ExistsDirectory(const std::string& path);
    static void DeleteDirectory(const std::string& path);
    static void CreateDirectory(const std::string& path);
    // Copies the tree below `srcPath` into `destPath`; with `clearOld` every copied source file is
    // deleted. An error stops the copy and is logged; the files already copied stay.
    static void CopyDirectory(const std::string& srcPath, const std::string& destPath, bool clearOld);

    // The empty string for a missing file.
    static std::string ReadAllText(const std::string& path);
    static void WriteAllText(const std::string& path, const std::string& text);
    // Creates the file's folder when it is missing.
    static void WriteAllBytes(const std::string& path, const Bytes& bytes);
    // A file of the streaming content by name through the blocking URL read; the empty string when it is
    // missing or the read fails (the failure is logged).
    static std::string ReadContentFileText(const std::string& fileName);
    // The file `releaseFileName` when it exists, else entry `relativeFileName` of the application data
    // archive. `publishFileName` is not used.
    static std::optional<Bytes> ReadByteFromFileImm(const std::string& releaseFileName,
                                                    const std::string& publishFileName,
                                                    const std::string& relativeFileName);
    static std::string ReadAllTextBySearch(const std::string& releaseFileName,
                                           const std::string& publishFileName,
                                           const std::string& relativeFileName);
    static void Compress(const std::string& source, const std::string& destination);
    static bool Decompress(const std::string& archive, const std::string& destination);

    static std::string Encode(const std::string& message);
    // engine::Error for text that is not Base64.
    static std::string Decode(const std::string& message);
    // Local date and time in 100-nanosecond ticks since the first day of year 1.
    static std::int64_t getNowTicks();
    static std::string getUID();
    // The text of a text asset; nothing for any other object or none.
    static std::optional<std::string> getStringFromAsset(const engine::Object* obj);
    // Sends the message `cmd` with the text body `msg` through the facade.
    static void SendMessageCommand(const std::string& cmd, const std::string& msg);

    static bool isApplePlatform();
    static bool isAndroidPlatform();
    static bool isEditorPlatform();
};

} // namespace Tessary
