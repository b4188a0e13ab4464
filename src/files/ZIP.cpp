/*
 * Packs files and folders into zip archives and unpacks them from a path, bytes or a stream, using
 * libzip. compress opens the target, zipFolder and zipFile queue entries on that one handle, and
 * zip_close writes them. The forms that unpack into a folder each open a handle and pass it to
 * Unpack, which logs a failure and returns false; the single-argument form reads the first entry
 * into memory instead. Packing throws engine::Error when the archive cannot be opened, filled or
 * written.
 */
#include "files/ZIP.h"

#include "engine/content/ZipEntryReader.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "files/Tools.h"
#include "files/ZIP2.h"
#include "files/ZipExtractor.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace Tessary
{
namespace
{

// Copied in blocks of this size while unpacking.
constexpr size_t BLOCK_SIZE = 2048;

// Releases a handle without writing, so an exception while packing drops the queued entries
// instead of leaving a half-filled archive.
struct ArchiveDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Returns a handle the caller must release, or null with `error` set. The 0 leaves the bytes with
// the caller: libzip neither copies nor frees them, so `data` has to outlive the handle.
zip_t* OpenBuffer(const Bytes& data, std::string& error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &zerror);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!archive)
    {
        // The archive takes over the source only when the open succeeds; after a failed open it
        // still has to be freed here.
        if (source)
            zip_source_free(source);
        error = zip_error_strerror(&zerror);
    }
    zip_error_fini(&zerror);
    return archive;
}

void LogFailure(const std::string& outputPath, const std::string& message, const std::string& where)
{
    engine::Log::Error("unZipFile: " + outputPath + " msg:" + message);
    engine::Log::Error("StackTrace: " + where);
}

} // namespace

const std::string ZIP::DirectorySeparatorChar = ZIP2::DirectorySeparatorChar;

std::string ZIP::checkFileSeparatorChar(const std::string& path)
{
    return ZIP2::checkFileSeparatorChar(path);
}

std::string ZIP::checkDirectorSeparatorChar(const std::string& path)
{
    return ZIP2::checkDirectorSeparatorChar(path);
}

void ZIP::compress(const std::string& srcPath, const std::string& destZipFile, int level)
{
    const std::string src = checkFileSeparatorChar(srcPath);
    const std::string dest = checkFileSeparatorChar(destZipFile);
    int code = 0;
    std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open(dest.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        throw engine::Error("cannot create {}", dest);
    std::error_code ec;
    // A path that is neither a folder nor a regular file is logged, not thrown, and ends as an
    // empty archive at `dest`.
    if (fs::is_directory(src, ec))
        zipFolder(src, archive.get(), "", level);
    else if (fs::is_regular_file(src, ec))
        zipFile(src, archive.get(), Tools::GetDirectoryName(src), level);
    else
        engine::Log::Error("Can't file srcPath " + src);
    // Counted while the handle is still open. libzip writes no file for an archive without
    // entries, so that case is written separately below.
    const bool empty = zip_get_num_entries(archive.get(), 0) == 0;
    // The source files are read here, not when they were added, so they must still exist. A failed
    // close keeps the handle alive for the message and the discard.
    if (zip_close(archive.get()) != 0)
        throw engine::Error("cannot write {}: {}", dest, zip_strerror(archive.get()));
    // A successful close has already freed the handle; without the release it would be freed
    // twice.
    archive.release();
    if (empty)
        ZIP2::WriteEmptyArchive(dest);
}

void ZIP::zipFolder(const std::string& resPath, zip_t* stream, const std::string& pathRoot, int level)
{
    const std::string folder = checkDirectorSeparatorChar(resPath);
    // The outermost call passes an empty root and so fixes it to its own folder; deeper calls keep
    // it. With the top folder data/, the file data/sub/a.txt is named against data/, not
    // data/sub/.
    const std::string root = pathRoot.empty() ? folder : pathRoot;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string path = folder + entry.path().filename().string();
        std::error_code ec;
        // Folders add no entry of their own, so an empty one leaves no trace in the archive.
        if (entry.is_directory(ec))
            zipFolder(path, stream, root, level);
        else
            zipFile(path, stream, root, level);
    }
}

void ZIP::zipFile(const std::string& resPath, zip_t* stream, const std::string& pathRoot, int level)
{
    std::error_code ec;
    if (!fs::is_regular_file(resPath, ec))
        return;
    const std::string name = ZIP2::EntryName(resPath, pathRoot);
    zip_source_t* source = zip_source_file(stream, resPath.c_str(), 0, -1);
    if (!source)
        throw engine::Error("cannot read {}: {}", resPath, zip_strerror(stream));
    // Takes over `source` on success only, hence the free in the failure branch. An entry of the
    // same name is replaced.
    const zip_int64_t index = zip_file_add(stream, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0)
    {
        zip_source_free(source);
        throw engine::Error("cannot add {}: {}", name, zip_strerror(stream));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // Level 0 or below stores the bytes as they are; higher levels deflate, capped at 9, so 12
    // becomes 9.
    if (level <= 0)
        zip_set_file_compression(stream, entry, ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(stream, entry, ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::min(level, 9)));
    // Entries carry the time of packing, not the file's own, so packing unchanged files again can
    // give different archive bytes.
    zip_file_set_mtime(stream, entry, std::time(nullptr), 0);
}

// Owns `archive` from the first line on, so callers must not release it, whatever the result.
bool ZIP::Unpack(zip_t* archive, const std::string& pathRoot, bool clearRoot)
{
    std::unique_ptr<zip_t, ArchiveDiscard> owner(archive);
    const std::string root = checkDirectorSeparatorChar(pathRoot);
    // Built outside the try block so that the handler can still ask it which path was being
    // written.
    ZipExtractor extractor(root, BLOCK_SIZE);
    try
    {
        std::error_code ec;
        // Clearing sits inside the try block, so a folder that cannot be removed is logged and
        // gives false like a failed extraction.
        if (clearRoot && fs::exists(root, ec))
            fs::remove_all(root);
        extractor.ExtractAll(archive);
        return true;
    }
    catch (const std::exception& e)
    {
        LogFailure(extractor.CurrentPath(), e.what(), "ZIP.decompress into " + root);
        return false;
    }
}

bool ZIP::decompress(const std::string& zipFile, const std::string& pathRoot)
{
    const std::string file = checkFileSeparatorChar(zipFile);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    // zip_open reports just a number; the error object below turns it into text and has to live
    // until that text is logged.
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!archive)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        LogFailure("", zip_error_strerror(&error), "ZIP.decompress of " + file);
        zip_error_fini(&error);
        return false;
    }
    return Unpack(archive, pathRoot, false);
}

bool ZIP::decompress(const Bytes& zipFileData, const std::string& pathRoot)
{
    if (zipFileData.empty())
        return false;
    std::string error;
    zip_t* archive = OpenBuffer(zipFileData, error);
    if (!archive)
    {
        LogFailure("", error, "ZIP.decompress of archive bytes");
        return false;
    }
    return Unpack(archive, pathRoot, false);
}

bool ZIP::decompress(std::istream& zipFileStream, const std::string& pathRoot, bool clearRoot)
{
    // Reads raw bytes from the stream's current position to its end, whitespace included. The
    // extra parentheses keep the line from being parsed as a function declaration.
    const Bytes data((std::istreambuf_iterator<char>(zipFileStream)), std::istreambuf_iterator<char>());
    std::string error;
    zip_t* archive = OpenBuffer(data, error);
    if (!archive)
    {
        LogFailure("", error, "ZIP.decompress of a stream");
        return false;
    }
    return Unpack(archive, pathRoot, clearRoot);
}

std::optional<Bytes> ZIP::decompress(const Bytes& zipFileData)
{
    if (zipFileData.empty())
        return std::nullopt;
    std::string error;
    std::unique_ptr<zip_t, ArchiveDiscard> archive(OpenBuffer(zipFileData, error));
    if (!archive)
    {
        engine::Log::Error("StackTrace: ZIP.decompress of archive bytes: " + error);
        return std::nullopt;
    }
    // An archive without entries gives nothing and no log entry, unlike one that cannot be opened
    // or read.
    if (zip_get_num_entries(archive.get(), 0) <= 0)
        return std::nullopt;
    engine::ZipEntryReader::Result result = engine::ZipEntryReader::ReadIndex(archive.get(), 0);
    if (!result.error.empty())
    {
        engine::Log::Error("StackTrace: ZIP.decompress of the first entry: " + result.error);
        return std::nullopt;
    }
    // A member is not moved on return by itself; without std::move the content would be copied.
    return std::move(result.bytes);
}

} // namespace Tessary

namespace
{

// Scripts get an empty string for "no entry": the registry has no optional kind.
Tessary::Bytes FirstEntryForScripts(const Tessary::Bytes& zipFileData)
{
    // An entry of zero bytes and no entry at all look the same to a script.
    return Tessary::ZIP::decompress(zipFileData).value_or(Tessary::Bytes{});
}

} // namespace

// Both decompress forms share one script name and differ in argument count: two paths unpack into
// a folder and return success, one string of archive bytes returns the first entry's content. The
// cast picks the path form from the overloads.
TESSARY_REFLECT(ZIP)
{
    using Tessary::ZIP;
    // Archive bytes and paths are both Lua strings, so scripts reach the path forms and the first-entry
    // read; the other in-memory forms are for native callers.
    engine::reflect::Register<ZIP>("ZIP")
        .Doc("the older archive helper with in-memory forms")
        .StaticField("DirectorySeparatorChar", &ZIP::DirectorySeparatorChar)
        .StaticMethod("checkFileSeparatorChar", &ZIP::checkFileSeparatorChar, {"path"})
        .StaticMethod("checkDirectorSeparatorChar", &ZIP::checkDirectorSeparatorChar, {"path"})
        .StaticMethod("compress", &ZIP::compress, {"srcPath", "destZipFile", "level"})
        .StaticMethod("decompress",
                      static_cast<bool (*)(const std::string&, const std::string&)>(&ZIP::decompress),
                      {"zipFile", "pathRoot"})
        .StaticMethod("decompress", &FirstEntryForScripts, {"zipFileData"});
}
