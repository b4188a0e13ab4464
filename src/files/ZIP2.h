// Packs a folder or a file into a standard ZIP archive (adding to an archive that already exists) and
// unpacks an archive into a folder; the archive helper behind `Tools.Compress` and `Tools.Decompress`.
#pragma once

#include <string>

typedef struct zip zip_t;

namespace Tessary
{

class ZIP2
{
public:
    // The platform's folder separator as a one-character string.
    static const std::string DirectorySeparatorChar;

    // Every "\\" becomes "/", then every "/" the platform separator.
    static std::string checkFileSeparatorChar(const std::string& path);
    // The file form, ending in the platform separator.
    static std::string checkDirectorSeparatorChar(const std::string& path);

    // `level` is accepted for callers but the library's default compression is used. Raises
    // engine::Error when the source is missing or the archive cannot be written; a failed update
    // leaves an existing archive as it was.
    static void compress(const std::string& srcPath, const std::string& destZipFile, int level);
    // Adds `srcPath` (a folder with a folder entry and everything below it, or a file) under its path
    // relative to `root`.
    static void addFile(zip_t* zipFile, const std::string& srcPath, const std::string& root);
    // True when every entry was unpacked; otherwise logs "decompress error:" and the error's text.
    static bool decompress(const std::string& zipFileName, const std::string& pathRoot);

    // Writes an archive without entries (the library writes none for an empty update).
    static void WriteEmptyArchive(const std::string& path);

    // The entry name of `path` under `root`: the root removed from the front, "/" separators.
    static std::string EntryName(const std::string& path, const std::string& root);
};

} // namespace Tessary
