/*
 * Packs a folder tree or a single file into a ZIP archive through libzip, and unpacks one through
 * ZipExtractor. compress opens the target, lets AddTree queue entries recursively under names made
 * by EntryName, and commits them together in zip_close. libzip reads queued files only during that
 * commit, so sources must stay in place until then. Packing reports failure by throwing, while
 * decompress catches the error, logs it and returns false. Paths use the platform separator on
 * disk and "/" inside the archive.
 */
#include "files/ZIP2.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "files/Tools.h"
#include "files/ZipExtractor.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace Tessary
{
namespace
{

// Handed to libzip for each file added; the level passed to compress never reaches it.
constexpr zip_uint32_t DEFAULT_LEVEL = 6;

// When zip_open fails there is no archive to ask for a message, only its integer code. The text is
// copied into a string before zip_error_fini releases the memory behind it.
std::string OpenError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Queues srcPath and, for a folder, everything below it. A non-empty skip names the one file to
// leave out; anything that is neither a folder nor a regular file is passed over silently.
void AddTree(zip_t* archive, const std::string& srcPath, const std::string& root, const fs::path& skip)
{
    std::error_code ec;
    const fs::file_status status = fs::status(srcPath, ec);
    if (fs::is_directory(status))
    {
        // The name is empty when srcPath is the root itself, so the top folder gets no entry of
        // its own.
        const std::string name = ZIP2::EntryName(srcPath, root);
        if (!name.empty())
        {
            const std::string folder = name + "/";
            // zip_dir_add fails on a name that is already present, so the lookup comes first; this
            // lets the same folder be packed again into an existing archive.
            if (zip_name_locate(archive, folder.c_str(), 0) < 0 &&
                zip_dir_add(archive, folder.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                throw engine::Error("cannot add {}: {}", folder, zip_strerror(archive));
        }
        std::string prefix = srcPath;
        if (prefix.back() != '/')
            prefix += '/';
        for (const fs::directory_entry& entry : fs::directory_iterator(srcPath))
            AddTree(archive, prefix + entry.path().filename().string(), root, skip);
        return;
    }
    if (!fs::is_regular_file(status))
        return;
    // The archive being written may sit inside the folder it packs; it never goes into itself.
    if (!skip.empty() && fs::equivalent(srcPath, skip, ec))
        return;
    const std::string name = ZIP2::EntryName(srcPath, root);
    // Start 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(archive, srcPath.c_str(), 0, -1);
    if (!source)
        throw engine::Error("cannot read {}: {}", srcPath, zip_strerror(archive));
    // ZIP_FL_OVERWRITE replaces an entry of the same name, so packing again updates files instead
    // of failing on duplicates.
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0)
    {
        // The archive takes ownership of the source only when the add succeeds; after a failure it
        // must be freed here.
        zip_source_free(source);
        throw engine::Error("cannot add {}: {}", name, zip_strerror(archive));
    }
    // The usual deflate default; the library on its own would use its slowest, strongest level.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, DEFAULT_LEVEL);
}

} // namespace

const std::string ZIP2::DirectorySeparatorChar(1, static_cast<char>(fs::path::preferred_separator));

std::string ZIP2::checkFileSeparatorChar(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (c == '\\' || c == '/')
            c = DirectorySeparatorChar[0];
    return out;
}

// An empty path yields just the separator, and a path already ending in one gains no second.
std::string ZIP2::checkDirectorSeparatorChar(const std::string& path)
{
    std::string out = checkFileSeparatorChar(path);
    if (out.empty() || out.back() != DirectorySeparatorChar[0])
        out += DirectorySeparatorChar;
    return out;
}

// The root is matched as plain text, so both arguments need the same separator style. With path
// "/data/res/a/b.txt" and root "/data/res", the erase leaves "/a/b.txt" and stripping leading
// slashes gives "a/b.txt". A path equal to the root gives an empty string.
std::string ZIP2::EntryName(const std::string& path, const std::string& root)
{
    std::string name = path;
    if (!root.empty() && name.compare(0, root.size(), root) == 0)
        name.erase(0, root.size());
    for (char& c : name)
        if (c == DirectorySeparatorChar[0] || c == '\\')
            c = '/';
    const size_t first = name.find_first_not_of('/');
    return first == std::string::npos ? std::string() : name.substr(first);
}

// Only queues entries: the caller keeps ownership of the archive and must close it to write them.
// No file is excluded, because the skip path is empty.
void ZIP2::addFile(zip_t* zipFile, const std::string& srcPath, const std::string& root)
{
    AddTree(zipFile, srcPath, root, {});
}

void ZIP2::compress(const std::string& srcPath, const std::string& destZipFile, int /*level*/)
{
    const std::string src = checkFileSeparatorChar(srcPath);
    const std::string dest = checkFileSeparatorChar(destZipFile);
    std::error_code ec;
    const fs::file_status status = fs::status(src, ec);
    if (!fs::is_directory(status) && !fs::is_regular_file(status))
        throw engine::Error("compress: no file or folder {}", src);
    const bool existing = fs::exists(dest, ec);
    int code = 0;
    // An existing archive is opened for update and keeps its other entries; a missing one is
    // created.
    zip_t* archive = zip_open(dest.c_str(), existing ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw engine::Error("compress: cannot open {}: {}", dest, OpenError(code));
    try
    {
        // For a single file the root is its own folder, so "/data/a.txt" is stored as "a.txt". The
        // skip path is set only for an existing archive, since a new one is not on disk until the
        // commit.
        const std::string root = fs::is_regular_file(status) ? Tools::GetDirectoryName(src) : src;
        AddTree(archive, src, root, existing ? fs::path(dest) : fs::path());
    }
    catch (const std::exception&)
    {
        // Discarding frees the archive and drops the queued changes without writing them.
        zip_discard(archive);
        throw;
    }
    // Every entry goes in with this one commit, so a failure leaves the old archive untouched.
    if (zip_close(archive) != 0)
    {
        // A failed zip_close leaves the archive open, so it still has to be discarded, and the
        // message must be copied before that.
        const std::string text = zip_strerror(archive);
        zip_discard(archive);
        throw engine::Error("compress: cannot write {}: {}", dest, text);
    }
    // Packing an empty folder into a new archive queues nothing, and libzip then creates no file;
    // callers still get a valid archive.
    if (!existing && !fs::exists(dest, ec))
        WriteEmptyArchive(dest);
}

void ZIP2::WriteEmptyArchive(const std::string& path)
{
    // End of central directory record with zero entries.
    static const char EMPTY[22] = {'P', 'K', 5, 6};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw engine::Error("cannot create {}", path);
    const bool written = std::fwrite(EMPTY, 1, sizeof EMPTY, file) == sizeof EMPTY;
    // fclose is tested first so the file is closed even after a short write, and because buffered
    // data may fail only when it is flushed.
    if (std::fclose(file) != 0 || !written)
        throw engine::Error("cannot write {}", path);
}

bool ZIP2::decompress(const std::string& zipFileName, const std::string& pathRoot)
{
    const std::string file = checkFileSeparatorChar(zipFileName);
    const std::string root = checkFileSeparatorChar(pathRoot);
    // Declared outside the try so the handler can tell whether there is an open archive to
    // release.
    zip_t* archive = nullptr;
    try
    {
        int code = 0;
        archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
        if (!archive)
            throw engine::Error("cannot open {}: {}", file, OpenError(code));
        // Entries are unpacked with a block size of 256 * 1024 = 262144 bytes.
        ZipExtractor extractor(root, 256 * 1024);
        extractor.ExtractAll(archive);
        zip_discard(archive);
        return true;
    }
    catch (const std::exception& e)
    {
        if (archive)
            zip_discard(archive);
        engine::Log::Error(std::string("decompress error:") + e.what());
        return false;
    }
}

} // namespace Tessary

// The names in braces follow the parameter order of each method. addFile, EntryName and
// WriteEmptyArchive are not registered here.
TESSARY_REFLECT(ZIP2)
{
    using Tessary::ZIP2;
    engine::reflect::Register<ZIP2>("ZIP2")
        .Doc("packs folders into ZIP archives and unpacks them")
        .StaticField("DirectorySeparatorChar", &ZIP2::DirectorySeparatorChar)
        .StaticMethod("checkFileSeparatorChar", &ZIP2::checkFileSeparatorChar, {"path"})
        .StaticMethod("checkDirectorSeparatorChar", &ZIP2::checkDirectorSeparatorChar, {"path"})
        .StaticMethod("compress", &ZIP2::compress, {"srcPath", "destZipFile", "level"})
        .StaticMethod("decompress", &ZIP2::decompress, {"zipFileName", "pathRoot"});
}
