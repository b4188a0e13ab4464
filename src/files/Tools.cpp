/*
 * Implements the file, folder, text, time and platform helpers and registers them for scripts.
 * Writes of text and bytes meet in WriteWhole, which fills a file from TempFile and renames it
 * over the target. Failures mostly surface as engine::Error, while CopyDirectory and
 * ReadContentFileText log them instead. The functions at the end adapt optional results, default
 * arguments and Lua filters for the registry, and ToolsScene adds the scene helpers to the same
 * script class.
 */
#include "files/Tools.h"
#include "lua/Function.h"

#include "engine/content/TextAsset.h"
#include "engine/content/ZipEntryReader.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "files/FilePlatform.h"
#include "files/TempFile.h"
#include "files/ToolsScene.h"
#include "files/ZIP2.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"

#include <any>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tessary
{
namespace
{

std::string Slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// An empty folder adds no slash, since that would turn a relative name into one in the root.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Splits the entries into folders and files first and walks the folders before adding the files,
// so deeper files stand before this folder's own. A path that is no folder adds nothing. Within
// one folder the order is that of the directory iterator, which is unspecified, so a caller that
// needs a fixed order must sort.
void CollectFiles(const std::string& path, const Tools::Filter& includer, bool deep,
                  std::vector<std::string>& out)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
    {
        const std::string full = Join(path, entry.path().filename().string());
        if (entry.is_directory(ec))
            folders.push_back(full);
        else
            files.push_back(full);
    }
    if (deep)
        for (const std::string& folder : folders)
            CollectFiles(folder, includer, true, out);
    // An empty filter keeps everything; a set one sees the path as joined, before backslashes are
    // turned into slashes.
    for (const std::string& file : files)
        if (!includer || includer(file))
            out.push_back(Slashes(file));
}

// Written to a temporary name beside the file and renamed, so readers see the old file or the new one.
void WriteWhole(const std::string& path, const void* data, size_t size)
{
    std::string temp;
    // The temporary file goes into the target's own folder because rename works only within one
    // file system. A bare file name gives an empty folder, which TempFile takes as the current
    // one.
    const int fd = TempFile::Create(Tools::GetDirectoryName(path), temp);
    if (fd < 0)
        throw engine::Error("cannot write {}: {}", path, std::strerror(errno));
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size)
    {
        // A write may take only part of the bytes, so each round goes on from done; one
        // interrupted by a signal is repeated.
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
        {
            // close and unlink may change errno, so the cause is saved before the clean-up.
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw engine::Error("cannot write {}: {}", path, std::strerror(error));
        }
        done += static_cast<size_t>(put);
    }
    // The order matters: close can still report a failed write, and then the rename is skipped and
    // the old file stays as it was.
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temp.c_str());
        throw engine::Error("cannot write {}: {}", path, std::strerror(error));
    }
}

// Walks the source recursively. A target folder is created only when a file is about to go into
// it, so folders with no file anywhere below them are not reproduced. With clearOld each source
// file goes right after its copy, but the source folders remain. File system errors are thrown and
// end the whole walk.
void CopyTree(const std::string& srcPath, std::string destPath, bool clearOld)
{
    if (destPath.empty() || destPath.back() != '/')
        destPath += '/';
    for (const fs::directory_entry& entry : fs::directory_iterator(srcPath))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
        {
            CopyTree(entry.path().string(), destPath + name, clearOld);
            continue;
        }
        fs::create_directories(destPath);
        fs::copy_file(entry.path(), Slashes(destPath + name), fs::copy_options::overwrite_existing);
        if (clearOld)
            fs::remove(entry.path());
    }
}

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of BASE64: the index is the character and the entry its 6-bit value, so 'A' gives 0,
// 'a' 26 and '/' 63. Everything outside the alphabet stays at -1, '=' included.
std::array<int, 256> Base64Values()
{
    std::array<int, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(BASE64[i])] = i;
    return values;
}

} // namespace

std::vector<std::string> Tools::FindAllFile(const std::string& path, const Filter& includer, bool deep)
{
    std::vector<std::string> out;
    CollectFiles(path, includer, deep, out);
    return out;
}

bool Tools::ExistsFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Tools::DeleteFile(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw engine::Error("DeleteFile: {} is a folder", path);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw engine::Error("DeleteFile: {}: {}", path, std::strerror(errno));
}

// Without overwrite, an existing destination is an error, not a silent skip. The destination's
// folder must exist; it is not created here.
void Tools::CopyFile(const std::string& source, const std::string& destination, bool overwrite)
{
    std::error_code ec;
    fs::copy_file(source, destination,
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    if (ec)
        throw engine::Error("CopyFile: {} to {}: {}", source, destination, ec.message());
}

// Splits at the last slash: "a/b.txt" gives "b.txt", "a/" gives the empty string and a name
// without a slash comes back whole. Backslashes are not separators here.
std::string Tools::GetFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a//b.txt" gives "a", "/b.txt" gives "/", "a/b/" gives "a/b", and "b.txt" gives the empty
// string, as does a path of slashes alone. WriteAllBytes takes the empty result to mean that there
// is no folder to create.
std::string Tools::GetDirectoryName(const std::string& path)
{
    std::string trimmed = path;
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (trimmed.find_first_not_of('/') == std::string::npos)
        return {};
    // The folder part keeps a lone "/" for a file in the root; separators before the name are dropped.
    size_t end = slash;
    while (end > 0 && trimmed[end - 1] == '/')
        --end;
    return end == 0 ? "/" : trimmed.substr(0, end);
}

bool Tools::ExistsDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void Tools::DeleteDirectory(const std::string& path)
{
    // remove_all reports no error for a missing folder, so this check turns that case into one.
    if (!ExistsDirectory(path))
        throw engine::Error("DeleteDirectory: no folder {}", path);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec)
        throw engine::Error("DeleteDirectory: {}: {}", path, ec.message());
}

void Tools::CreateDirectory(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        throw engine::Error("CreateDirectory: {}: {}", path, ec.message());
}

void Tools::CopyDirectory(const std::string& srcPath, const std::string& destPath, bool clearOld)
{
    try
    {
        CopyTree(srcPath, destPath, clearOld);
    }
    catch (const std::exception& e)
    {
        engine::Log::Error(e.what());
    }
}

std::string Tools::ReadAllText(const std::string& path)
{
    std::error_code ec;
    // A missing file is sorted out first, because a failed open alone would not tell it from an
    // unreadable one.
    if (!fs::exists(path, ec))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path, ec))
        throw engine::Error("ReadAllText: cannot read {}", path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw engine::Error("ReadAllText: cannot read {}", path);
    // A byte order mark says how the file is encoded; it is not part of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

void Tools::WriteAllText(const std::string& path, const std::string& text)
{
    WriteWhole(path, text.data(), text.size());
}

void Tools::WriteAllBytes(const std::string& path, const Bytes& bytes)
{
    const std::string folder = GetDirectoryName(path);
    if (!folder.empty())
        CreateDirectory(folder);
    WriteWhole(path, bytes.data(), bytes.size());
}

std::string Tools::ReadContentFileText(const std::string& fileName)
{
    try
    {
        const std::optional<Bytes> bytes = FilePlatform::ReadUrl(AppConst::AppContentPath() + fileName);
        if (!bytes)
            return {};
        // The bytes become the text unchanged: no byte order mark is removed here, unlike in
        // ReadAllText.
        return std::string(bytes->begin(), bytes->end());
    }
    catch (const std::exception& e)
    {
        engine::Log::Error(e.what());
        return {};
    }
}

std::optional<Bytes> Tools::ReadByteFromFileImm(const std::string& releaseFileName,
                                                const std::string& /*publishFileName*/,
                                                const std::string& relativeFileName)
{
    // The file on disk wins over the archive entry, even when it is empty; the archive is asked
    // only when there is no such regular file.
    if (ExistsFile(releaseFileName))
    {
        std::ifstream in(releaseFileName, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            throw engine::Error("cannot read {}", releaseFileName);
        return bytes;
    }
    return engine::ZipEntryReader::ReadLogged(engine::Platform::applicationDataPath(), relativeFileName);
}

std::string Tools::ReadAllTextBySearch(const std::string& releaseFileName, const std::string& publishFileName,
                                       const std::string& relativeFileName)
{
    const std::optional<Bytes> bytes =
        ReadByteFromFileImm(releaseFileName, publishFileName, relativeFileName);
    if (!bytes || bytes->empty())
        return {};
    return std::string(bytes->begin(), bytes->end());
}

void Tools::Compress(const std::string& source, const std::string& destination)
{
    ZIP2::compress(source, destination, 6);
}

bool Tools::Decompress(const std::string& archive, const std::string& destination)
{
    return ZIP2::decompress(archive, destination);
}

// Base64 with padding: three bytes make one 24-bit number, read off as four 6-bit indexes. "Man"
// is 0x4D616E, whose indexes 19, 22, 5 and 46 give "TWFu". One or two bytes left over are filled
// up with zero bits and '=': "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Tools::Encode(const std::string& message)
{
    std::string out;
    out.reserve((message.size() + 2) / 3 * 4);
    size_t i = 0;
    // Goes through unsigned char, as a char of 0x80 or more may be negative and its sign bits
    // would spill into the other bytes of v.
    auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(message[k])); };
    for (; i + 2 < message.size(); i += 3)
    {
        const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], BASE64[(v >> 6) & 63], BASE64[v & 63]};
    }
    if (i + 1 == message.size())
    {
        const unsigned v = byte(i) << 16;
        out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], '=', '='};
    }
    else if (i + 2 == message.size())
    {
        const unsigned v = byte(i) << 16 | byte(i + 1) << 8;
        out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], BASE64[(v >> 6) & 63], '='};
    }
    return out;
}

// Reverses Encode. Blanks, tabs and line breaks are dropped first, so wrapped text is accepted,
// and what remains must be whole groups of four. The characters then fill a bit accumulator, which
// gives off a byte whenever it holds at least eight bits. The result may hold any bytes, zeros
// included.
std::string Tools::Decode(const std::string& message)
{
    static const std::array<int, 256> VALUES = Base64Values();
    std::string clean;
    clean.reserve(message.size());
    for (char c : message)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            clean.push_back(c);
    if (clean.size() % 4 != 0)
        throw engine::Error("Decode: the length of a Base64 text is a multiple of 4");
    size_t padding = 0;
    // At most two '=' at the end count as padding. Any other '=' reaches the table, finds -1 and
    // is reported as an error.
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    unsigned accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < clean.size() - padding; ++i)
    {
        const int value = VALUES[static_cast<unsigned char>(clean[i])];
        if (value < 0)
            throw engine::Error("Decode: '{}' is not a Base64 character", clean[i]);
        // For "TQ==" the values 19 and 16 make 19 * 64 + 16 = 1232 with 12 bits; shifting by 4
        // gives 77, which is 'M', and the 4 bits left are never written. Older bits run off the
        // top of the unsigned accumulator without effect, since at most 12 are in use.
        accumulator = (accumulator << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

std::int64_t Tools::getNowTicks()
{
    using namespace std::chrono;
    // Ticks from 0001-01-01 to 1970-01-01.
    constexpr std::int64_t EPOCH_TICKS = 621355968000000000LL;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // One tick is 100 nanoseconds, hence the division. tm_gmtoff is the local offset from UTC in
    // seconds, daylight saving included, so one hour ahead adds 3600 * 10000000 ticks. Local time
    // can jump back, so the difference of two results is not a reliable duration.
    const std::int64_t sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    return EPOCH_TICKS + sinceEpoch + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL;
}

std::string Tools::getUID()
{
    return FilePlatform::DeviceUniqueIdentifier();
}

std::optional<std::string> Tools::getStringFromAsset(const engine::Object* obj)
{
    // dynamic_cast gives null both for a null object and for one of another type, so one test
    // covers both.
    const auto* asset = dynamic_cast<const engine::TextAsset*>(obj);
    if (!asset)
        return std::nullopt;
    return asset->text();
}

void Tools::SendMessageCommand(const std::string& cmd, const std::string& msg)
{
    // The body travels as a std::any holding a std::string; a receiver has to cast it to exactly
    // that type.
    AppFacade::Instance().SendMessageCommand(cmd, std::any(msg));
}

bool Tools::isApplePlatform()
{
    return engine::Platform::platform() == engine::PlatformKind::IOS;
}

bool Tools::isAndroidPlatform()
{
    return engine::Platform::platform() == engine::PlatformKind::Android;
}

bool Tools::isEditorPlatform()
{
    return engine::Platform::IsEditor();
}

} // namespace Tessary

namespace
{

// Scripts get an empty string for "no bytes": the registry has no optional kind.
Tessary::Bytes ReadByteFromFileImmForScripts(const std::string& releaseFileName,
                                             const std::string& publishFileName,
                                             const std::string& relativeFileName)
{
    return Tessary::Tools::ReadByteFromFileImm(releaseFileName, publishFileName, relativeFileName)
        .value_or(Tessary::Bytes{});
}

// A function pointer carries no default arguments, so the short script forms need functions of
// their own; this one keeps all files and goes into subfolders.
std::vector<std::string> FindAllFileForScripts(const std::string& path)
{
    return Tessary::Tools::FindAllFile(path);
}

// The filter is a Lua function of the full path answering true to keep it; nil keeps every file.
// An error in it is logged (with its traceback) and leaves that file out.
std::vector<std::string> FindAllFileFilteredForScripts(const std::string& path, const lua::Function& includer,
                                                       bool deep)
{
    Tessary::Tools::Filter filter;
    // For nil the filter stays empty, which CollectFiles takes as keep all. The capture by
    // reference holds because the search ends before this function returns.
    if (includer)
        filter = [&includer](const std::string& file)
        {
            lua::Args args;
            args.Add(file);
            lua::Args results;
            return includer.Call(args, &results) && !results.Empty() && results[0].AsBool();
        };
    return Tessary::Tools::FindAllFile(path, filter, deep);
}

std::vector<std::string> FindAllFileWithFilterForScripts(const std::string& path,
                                                         const lua::Function& includer)
{
    return FindAllFileFilteredForScripts(path, includer, true);
}

std::string GetStringFromAssetForScripts(engine::Object* obj)
{
    return Tessary::Tools::getStringFromAsset(obj).value_or(std::string());
}

} // namespace

TESSARY_REFLECT(Tools)
{
    using Tessary::Tools;
    auto tools = engine::reflect::Register<Tools>("Tools");
    tools.Doc("file, folder, text, time and platform helpers")
        .StaticMethod("FindAllFile", &FindAllFileForScripts, {"path"})
        .StaticMethod("FindAllFile", &FindAllFileWithFilterForScripts, {"path", "includer"})
        .StaticMethod("FindAllFile", &FindAllFileFilteredForScripts, {"path", "includer", "deep"})
        .StaticMethod("ExistsFile", &Tools::ExistsFile, {"path"})
        .StaticMethod("DeleteFile", &Tools::DeleteFile, {"path"})
        .StaticMethod("CopyFile", &Tools::CopyFile, {"source", "destination", "overwrite"})
        .StaticMethod("GetFileName", &Tools::GetFileName, {"path"})
        .StaticMethod("GetDirectoryName", &Tools::GetDirectoryName, {"path"})
        .StaticMethod("ExistsDirectory", &Tools::ExistsDirectory, {"path"})
        .StaticMethod("DeleteDirectory", &Tools::DeleteDirectory, {"path"})
        .StaticMethod("CreateDirectory", &Tools::CreateDirectory, {"path"})
        .StaticMethod("CopyDirectory", &Tools::CopyDirectory, {"srcPath", "destPath", "clearOld"})
        .StaticMethod("ReadAllText", &Tools::ReadAllText, {"path"})
        .StaticMethod("WriteAllText", &Tools::WriteAllText, {"path", "text"})
        .StaticMethod("WriteAllBytes", &Tools::WriteAllBytes, {"path", "bytes"})
        .StaticMethod("ReadContentFileText", &Tools::ReadContentFileText, {"fileName"})
        .StaticMethod("ReadByteFromFileImm", &ReadByteFromFileImmForScripts,
                      {"releaseFileName", "publishFileName", "relativeFileName"})
        .StaticMethod("ReadAllTextBySearch", &Tools::ReadAllTextBySearch,
                      {"releaseFileName", "publishFileName", "relativeFileName"})
        .StaticMethod("Compress", &Tools::Compress, {"source", "destination"})
        .StaticMethod("Decompress", &Tools::Decompress, {"archive", "destination"})
        .StaticMethod("Encode", &Tools::Encode, {"message"})
        .StaticMethod("Decode", &Tools::Decode, {"message"})
        .StaticMethod("getNowTicks", &Tools::getNowTicks)
        .StaticMethod("getUID", &Tools::getUID)
        .StaticMethod("getStringFromAsset", &GetStringFromAssetForScripts, {"obj"})
        .StaticMethod("SendMessageCommand", &Tools::SendMessageCommand, {"cmd", "msg"})
        .StaticProperty("isApplePlatform", &Tools::isApplePlatform)
        .StaticProperty("isAndroidPlatform", &Tools::isAndroidPlatform)
        .StaticProperty("isEditorPlatform", &Tools::isEditorPlatform);
    // Goes on with the same registrar, so scripts find the scene helpers under Tools as well.
    Tessary::ToolsScene::AddTo(tools);
}
