// The older archive helper: packs a folder or a file into a new archive at a chosen deflate level and
// unpacks archives from a file, from bytes or from a stream, or reads the first entry of archive bytes.
#pragma once

#include "files/Bytes.h"

#include <istream>
#include <optional>
#include <string>

typedef struct zip zip_t;

namespace Tessary
{

class ZIP
{
public:
    static const std::string DirectorySeparatorChar;

    static std::string checkFileSeparatorChar(const std::string& path);
    static std::string checkDirectorSeparatorChar(const std::string& path);

    // Replaces `destZipFile`; logs "Can't file srcPath " and the path when the source is neither a file
    // nor a folder (the archive is then written empty). Raises engine::Error when it cannot be written.
    static void compress(const std::string& srcPath, const std::string& destZipFile, int level);
    // Adds every file below `resPath` (folders recursively), named relative to `pathRoot`, or to
    // `resPath` when `pathRoot` is empty.
    static void zipFolder(const std::string& resPath, zip_t* stream, const std::string& pathRoot,
                          int level = 6);
    // Adds one existing file named relative to `pathRoot`, stamped with the current time; the library
    // computes the entry's size and CRC-32 from the content.
    static void zipFile(const std::string& resPath, zip_t* stream, const std::string& pathRoot,
                        int level = 6);

    // False when the file does not exist or the archive cannot be unpacked.
    static bool decompress(const std::string& zipFile, const std::string& pathRoot);
    // False for no data or an archive that cannot be unpacked.
    static bool decompress(const Bytes& zipFileData, const std::string& pathRoot);
    // Unpacks everything the stream holds; with `clearRoot` the target folder is emptied first.
    static bool decompress(std::istream& zipFileStream, const std::string& pathRoot, bool clearRoot);
    // The content of the archive's first entry; nothing for no data, no entries or a broken archive.
    static std::optional<Bytes> decompress(const Bytes& zipFileData);

private:
    static bool Unpack(zip_t* archive, const std::string& pathRoot, bool clearRoot);
};

} // namespace Tessary
