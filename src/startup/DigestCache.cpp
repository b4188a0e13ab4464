/*
 * Keeps MD5 digests by path, so that an unchanged file need not be hashed again. Load reads the
 * saved text and hands it to Parse with the save time; Find answers only when the file's present
 * identity matches and its times are older than that save. Record adds what was learnt, and Save
 * writes the sorted output of Text. A cache that cannot be read costs only new hashing.
 */
#include "startup/DigestCache.h"

#include "engine/content/ConfinedFolder.h"
#include "files/Tools.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace Tessary
{

namespace
{

constexpr std::string_view HEADER = "tessary digests 1\n";
// A cache of a few thousand files is well under this; anything bigger is not ours.
constexpr off_t MAX_BYTES = 64 * 1024 * 1024;

int64_t Nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Takes a leading number and the one space after it: "120 77 x" yields 120 and leaves "77 x". When
// it fails, the line is not shortened.
template <typename T> bool TakeNumber(std::string_view& line, T& out)
{
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
    if (ec != std::errc() || end == line.data() + line.size() || *end != ' ')
        return false;
    line.remove_prefix(size_t(end - line.data()) + 1);
    return true;
}

// Upper-case hex is refused, so a line holding it is skipped by Parse.
bool IsDigest(std::string_view s)
{
    if (s.size() != 32)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::optional<DigestCache::Identity> DigestCache::Identify(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // The change time is kept too, since a program can set the modification time back but doing so
    // updates the change time.
    return Identity{uint64_t(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                    uint64_t(st.st_ino)};
}

DigestCache DigestCache::Load(const std::string& dataPath)
{
    // The time is taken before the text is read: a cache replaced in between is then judged by the
    // older save, which trusts less, never more.
    const std::string path = dataPath + FILE_NAME;
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_BYTES)
        return {};
    try
    {
        return Parse(Tools::ReadAllText(path), Nanoseconds(st.st_mtim));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

DigestCache DigestCache::Parse(std::string_view text, int64_t trustedBefore)
{
    DigestCache cache;
    if (text.substr(0, HEADER.size()) != HEADER)
        return cache;
    cache.m_TrustedBefore = trustedBefore;
    std::string_view rest = text.substr(HEADER.size());
    while (!rest.empty())
    {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            break; // a cut-off last line
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        Entry entry;
        // After the four numbers the line must hold 32 digits, a space and at least one character
        // of path, hence the minimum of 34.
        if (!TakeNumber(line, entry.identity.size) || !TakeNumber(line, entry.identity.modified) ||
            !TakeNumber(line, entry.identity.changed) || !TakeNumber(line, entry.identity.inode) ||
            line.size() < 34 || line[32] != ' ' || !IsDigest(line.substr(0, 32)))
            continue;
        entry.digest = std::string(line.substr(0, 32));
        // The path is everything after the digest, so it may contain spaces. When a path occurs
        // twice, the later line wins.
        cache.m_Entries.insert_or_assign(std::string(line.substr(33)), std::move(entry));
    }
    return cache;
}

std::string DigestCache::Text() const
{
    // In path order, so the same cache always reads the same.
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    sorted.reserve(m_Entries.size());
    for (const auto& e : m_Entries)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string text(HEADER);
    // 120 bytes per line is an estimate that saves reallocations; longer lines still fit, as the
    // string grows.
    text.reserve(HEADER.size() + m_Entries.size() * 120);
    for (const auto* e : sorted)
    {
        const Identity& id = e->second.identity;
        fmt::format_to(std::back_inserter(text), "{} {} {} {} {} {}\n", id.size, id.modified, id.changed,
                       id.inode, e->second.digest, e->first);
    }
    return text;
}

void DigestCache::Save(const std::string& dataPath) const
{
    const std::string text = Text();
    engine::ConfinedFolder(dataPath).WriteWhole(FILE_NAME, text.data(), text.size());
}

const std::string* DigestCache::Find(const std::string& path, const Identity& now) const
{
    auto it = m_Entries.find(path);
    if (it == m_Entries.end() || !(it->second.identity == now))
        return nullptr;
    // Equal times count as too new: with a save at 1000, a file changed at 999 is believed and one
    // changed at 1000 is hashed again.
    if (now.modified >= m_TrustedBefore || now.changed >= m_TrustedBefore)
        return nullptr;
    return &it->second.digest;
}

// This does not move m_TrustedBefore. In a default-constructed cache that time is 0, so Find
// refuses entries with present-day file times until the cache has been saved and loaded again.
void DigestCache::Record(const std::string& path, const Identity& identity, std::string digest)
{
    m_Entries.insert_or_assign(path, Entry{identity, std::move(digest)});
}

} // namespace Tessary
