/*
 * Keeps the close-up curves in an ordered list with an index from name to list position, and moves
 * that table between memory and a JSON file. Loading runs from a path through ReadWhole, which
 * chooses between a package read and a plain file read, to LoadFromText, which parses the text and
 * hands each decoded curve to Store. Saving runs the other way: WriteText builds the whole text in
 * list order, and WriteWhole puts it on disk. List and index must change together, so additions go
 * through Store and removals through RemoveCurve or Clear.
 */
#include "cutscene/CloseupLoader.h"

#include "cutscene/CloseupFileText.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace game
{

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
// Built by the first DefaultFile call. A reference to it is good until ResetInstance drops the
// string.
std::unique_ptr<std::string> s_DefaultFile;

// On android the application data folder is the package file; a path below it names an entry of
// the package. Answers that entry's name (empty for any other path).
std::string PackageEntryOf(const std::string& file)
{
    if (engine::Platform::platform() != engine::PlatformKind::Android)
        return {};
    const std::string& package = engine::Platform::applicationDataPath();
    // At least one character must follow the slash. With the package "/a/b.apk", the path
    // "/a/b.apk/x" gives "x", while "/a/b.apk/" is too short and "/a/b.apkx/y" has no slash at the
    // boundary.
    if (package.empty() || file.size() <= package.size() + 1 ||
        file.compare(0, package.size(), package) != 0 || file[package.size()] != '/')
        return {};
    return file.substr(package.size() + 1);
}

// The whole file, or false when there is none to read (a failed package read is logged).
bool ReadWhole(const std::string& file, std::string& text)
{
    const std::string entry = PackageEntryOf(file);
    if (!entry.empty())
    {
        auto read =
            engine::UrlRead::ReadNow("jar:file://" + engine::Platform::applicationDataPath() + "!/" + entry);
        if (read->Failed())
        {
            engine::Log::Warning("Closeup: no close-ups read from the package: {}", read->error());
            return false;
        }
        text = read->text();
        return true;
    }
    // The error code overload makes a missing or unreachable path answer false instead of
    // throwing.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Tests the input stream, not the buffer: an empty file sets the fail bit on the buffer only,
    // so it still counts as read, with empty text.
    if (!in && !in.eof())
        throw engine::Error("close-up file {} cannot be read", file);
    text = std::move(buffer).str();
    return true;
}

// Temporaries of saves that were killed before their rename ("FILE.tmpPID-N" of a process that is
// gone, or of this one: its own saves run one at a time and remove theirs). Another live process's
// are left alone, as it may be saving right now.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& leaf)
{
    const std::string prefix = leaf + ".tmp";
    std::error_code ec;
    // Errors end the walk quietly, so a folder that cannot be listed does not stop the save.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        // Accepts only digits, one dash, digits. "12-0" passes; "12", "-0", "12-" and "1-2-3"
        // belong to something else and are kept.
        if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string::npos ||
            rest.find('-', dash + 1) != std::string::npos)
            continue;
        long pid = 0;
        try
        {
            // A digit run too long for a long throws here, and that file is left in place.
            pid = std::stol(rest.substr(0, dash));
        }
        catch (const std::exception&)
        {
            continue;
        }
        // Signal 0 only asks whether the process exists. A failure other than ESRCH, such as
        // lacking permission, means it may be alive, so its file stays. Zero is ruled out first
        // because kill would take it as the caller's own process group.
        const bool gone =
            pid <= 0 || pid == long(::getpid()) || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        if (gone)
            ::unlink(it->path().c_str()); // the name itself, never what a link points at
    }
}

// Writes `text` beside `file` and renames it over `file`.
void WriteWhole(const std::string& file, const std::string& text)
{
    const fs::path target(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw engine::Error("close-up folder {} cannot be made: {}", folder.string(), ec.message());
    RemoveStaleTemporaries(folder, target.filename().string());
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name that already exists, so no other file is ever opened for writing here.
    // Process 4321 saving "a.json" tries "a.json.tmp4321-0", then "-1" and so on up to "-99"; an
    // error other than EEXIST ends the attempts at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = file + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw engine::Error("close-up file {} cannot be written: {}", file, std::strerror(errno));
    size_t done = 0;
    // One write may take only part of the text, so the loop goes on from `done`; an interrupted
    // call is repeated.
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // Kept now because close may overwrite errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // A failing close counts as a failed write, since some file systems report write errors only
    // there. The target has not been touched yet.
    if (done != text.size() || !closed)
    {
        ::unlink(temp.c_str());
        throw engine::Error("close-up file {} cannot be written: {}", file,
                            std::strerror(done != text.size() ? writeErrno : errno));
    }
    // The temporary lies in the target's folder, so the rename normally stays within one file
    // system, where it swaps the files in a single step.
    if (::rename(temp.c_str(), file.c_str()) != 0)
    {
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        throw engine::Error("close-up file {} cannot be replaced: {}", file, std::strerror(renameErrno));
    }
}
} // namespace

const std::string& CloseupLoader::DefaultFile()
{
    if (!s_DefaultFile)
        s_DefaultFile =
            std::make_unique<std::string>(engine::Platform::applicationDataPath() + FILE_IN_APPLICATION);
    return *s_DefaultFile;
}

CloseupLoader& CloseupLoader::GetInstance()
{
    // The load is attempted once per instance. After a failure m_Instance is already set, so later
    // calls return the table as it stands without reading the file again.
    if (!m_Instance)
    {
        // Stored first: the loader exists, with what it could read, even when the file is damaged.
        m_Instance.reset(new CloseupLoader());
        try
        {
            m_Instance->LoadFromDefaultFile();
        }
        catch (const engine::Error& e)
        {
            engine::Log::Error("Closeup: {}", e.what());
        }
    }
    return *m_Instance;
}

// References from GetInstance and DefaultFile end here; curves that players hold live on through
// their shared pointers.
void CloseupLoader::ResetInstance()
{
    m_Instance.reset();
    s_DefaultFile.reset();
}

void CloseupLoader::LoadFromDefaultFile()
{
    LoadFromFile(DefaultFile());
}

void CloseupLoader::SaveToDefaultFile() const
{
    SaveToFile(DefaultFile());
}

void CloseupLoader::LoadFromFile(const std::string& file)
{
    std::string text;
    if (ReadWhole(file, text))
        LoadFromText(text, file);
}

void CloseupLoader::LoadFromText(const std::string& text, const std::string& file)
{
    // The value at the start of the text; whatever follows it is not read.
    json document;
    try
    {
        // `true` makes the builder throw on malformed text, and the closing `false` drops the
        // demand that the input end after the value, so "[] x" loads as an empty array.
        nlohmann::detail::json_sax_dom_parser<json> builder(document, true);
        json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, false);
    }
    catch (const json::exception& e)
    {
        engine::Log::Error("Closeup: {} is not well-formed JSON, the close-ups stay as they were: {}", file,
                           e.what());
        return;
    }
    if (!document.is_array())
    {
        engine::Log::Error("Closeup: {} holds {}, not an array; the close-ups stay as they were", file,
                           document.type_name());
        return;
    }
    // Cleared only once the text has parsed as an array, so the failures above leave the old table
    // intact. From here on an error leaves the entries before it in the table.
    Clear();
    for (size_t i = 0; i < document.size(); ++i)
    {
        auto curve = std::make_shared<CloseupCurve>();
        try
        {
            curve->Decode(&document[i]);
        }
        catch (const engine::Error& e)
        {
            throw engine::Error("close-up file {}, entry {}: {}", file, i, e.what());
        }
        // Checked here because Store would silently replace the earlier curve.
        if (m_Index.count(curve->name))
            throw engine::Error("close-up file {}, entry {}: the name \"{}\" is given twice", file, i,
                                curve->name);
        Store(std::move(curve));
    }
}

std::string CloseupLoader::WriteText() const
{
    std::string out;
    out.reserve(64 + m_Order.size() * 256);
    out.push_back('[');
    // Entries are joined by hand, with a comma before each but the first; an empty table gives
    // "[]".
    for (size_t i = 0; i < m_Order.size(); ++i)
    {
        if (i)
            out.push_back(',');
        CloseupFileText::Append(m_Order[i].second->Encode(), out);
    }
    out.push_back(']');
    return out;
}

void CloseupLoader::SaveToFile(const std::string& file) const
{
    if (!PackageEntryOf(file).empty())
        throw engine::Error("close-ups cannot be saved into the application package: {}", file);
    // The text is complete before WriteWhole runs, so an error while encoding leaves the disk
    // untouched.
    WriteWhole(file, WriteText());
}

// Needs a non-null curve. A known name keeps its place: storing "b" into a, b, c replaces slot 1,
// while "d" is appended as slot 3. Holders of a replaced curve keep the old one until they look
// the name up again.
void CloseupLoader::Store(std::shared_ptr<CloseupCurve> curve)
{
    std::string key = curve->name;
    auto found = m_Index.find(key);
    if (found != m_Index.end())
    {
        m_Order[found->second].second = std::move(curve);
        return;
    }
    // The index entry is made first, while the list's size is still the slot the new pair will
    // take.
    m_Index.emplace(key, m_Order.size());
    m_Order.emplace_back(std::move(key), std::move(curve));
}

void CloseupLoader::Clear()
{
    m_Order.clear();
    m_Index.clear();
}

void CloseupLoader::AddCurve(std::shared_ptr<CloseupCurve> newCurve, bool overwrite)
{
    if (!newCurve)
        return;
    if (!overwrite && m_Index.count(newCurve->name))
    {
        engine::Log::Warning("closeup curves contains name: {}", newCurve->name);
        return;
    }
    Store(std::move(newCurve));
}

void CloseupLoader::RemoveCurve(const std::string& name)
{
    auto found = m_Index.find(name);
    if (found == m_Index.end())
        return;
    const size_t at = found->second;
    m_Index.erase(found);
    m_Order.erase(m_Order.begin() + std::ptrdiff_t(at));
    // The entries behind the gap have moved down by one, so their index values must follow.
    // Removing "b" from a, b, c, d puts c at 1 and d at 2.
    for (size_t i = at; i < m_Order.size(); ++i)
        m_Index[m_Order[i].first] = i;
}

bool CloseupLoader::ContainCurve(const std::string& name) const
{
    return m_Index.count(name) != 0;
}

// The curve leaves its place and goes to the end, even when both names are equal: renaming b to d
// in a, b, c gives a, c, d. When it overwrites a taken name it gets that name's slot instead.
void CloseupLoader::RenameCurve(const std::string& oldName, const std::string& newName, bool overwrite)
{
    auto found = m_Index.find(oldName);
    if (found == m_Index.end())
        return;
    if (newName != oldName && !overwrite && m_Index.count(newName))
    {
        engine::Log::Warning("closeup curves contains name: {}", newName);
        return;
    }
    // This copy keeps the curve alive while RemoveCurve drops the table's pointer.
    std::shared_ptr<CloseupCurve> curve = m_Order[found->second].second;
    RemoveCurve(oldName);
    // Must come before Store, which takes the key from the curve. Other holders share the object
    // and see the new name too.
    curve->name = newName;
    Store(std::move(curve));
}

std::vector<std::string> CloseupLoader::GetAllNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Order.size());
    // Lists the table's keys, which are the names the lookups accept, rather than each curve's own
    // name field.
    for (const auto& [name, curve] : m_Order)
        names.push_back(name);
    return names;
}

// Hands out the shared curve itself, so a change made through it reaches its other holders.
std::shared_ptr<CloseupCurve> CloseupLoader::GetCurveByName(const std::string& name) const
{
    auto found = m_Index.find(name);
    return found == m_Index.end() ? nullptr : m_Order[found->second].second;
}

} // namespace game
