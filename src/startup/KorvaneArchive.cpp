/*
 * Walks an archive front to back through a window, m_Begin to m_End, over either the caller's
 * memory or a buffer refilled from a stream. Fill makes bytes available in the window and Take
 * steps over them, so a header field is read by asking Fill, comparing its answer, then taking.
 * ReadCount must come first, then ReadEntry for each entry, with ReadData until it returns an
 * empty span. m_Left links those two: ReadEntry sets it and ReadData counts it down.
 */
#include "startup/KorvaneArchive.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/content/ContentStream.h"
#include "engine/core/Error.h"

#include <algorithm>
#include <cstring>

namespace Tessary
{

namespace
{

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would
    // overflow at << 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

KorvaneArchive::KorvaneArchive(const uint8_t* data, size_t size) : m_Data(data), m_End(size), m_Size(size) {}

KorvaneArchive::KorvaneArchive(std::unique_ptr<engine::ContentStream> stream)
    : m_Stream(std::move(stream)), m_Buffer(BUFFER_BYTES)
{
    // m_End is still 0, so the first Fill reads from the stream. The buffer keeps its size until
    // Close, so this pointer holds.
    m_Data = m_Buffer.data();
    m_Size = m_Stream->Size();
}

KorvaneArchive::~KorvaneArchive() = default;

std::unique_ptr<KorvaneArchive> KorvaneArchive::Open(std::string_view url)
{
    std::unique_ptr<engine::ContentStream> stream;
    try
    {
        stream = engine::ContentStream::Open(url);
    }
    catch (const engine::Error& e)
    {
        throw engine::Error(std::string("cannot open the archive: ") + e.what());
    }
    return std::unique_ptr<KorvaneArchive>(new KorvaneArchive(std::move(stream)));
}

std::unique_ptr<KorvaneArchive> KorvaneArchive::OpenFile(const std::string& path)
{
    return Open("file://" + path);
}

void KorvaneArchive::Close()
{
    m_Stream.reset();
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    m_Data = nullptr;
    m_Begin = m_End = 0;
    m_Size = m_Pos = m_Left = 0;
}

size_t KorvaneArchive::Fill(size_t need)
{
    if (m_End - m_Begin >= need || !m_Stream)
        return m_End - m_Begin;
    // The unread tail moves to the front to make room, which overwrites spans handed out earlier.
    // With m_Begin 1048570 and m_End 1048576, 6 bytes move and up to 1048570 can follow.
    std::memmove(m_Buffer.data(), m_Buffer.data() + m_Begin, m_End - m_Begin);
    m_End -= m_Begin;
    m_Begin = 0;
    while (m_End < need)
    {
        size_t got = m_Stream->Read(m_Buffer.data() + m_End, m_Buffer.size() - m_End);
        if (got == 0)
            break;
        m_End += got;
    }
    return m_End;
}

// Checks nothing: the caller must have seen Fill report at least n bytes.
const uint8_t* KorvaneArchive::Take(size_t n)
{
    const uint8_t* p = m_Data + m_Begin;
    m_Begin += n;
    m_Pos += n;
    return p;
}

int KorvaneArchive::ReadCount()
{
    if (Fill(4) < 4)
        throw engine::Error("archive is truncated: no entry count");
    int32_t count = int32_t(Le32(Take(4)));
    if (count < 0)
        throw engine::Error("archive is malformed: negative entry count " + std::to_string(count));
    return count;
}

KorvaneArchive::Entry KorvaneArchive::ReadEntry()
{
    while (!ReadData().empty())
    {
    }
    Entry e;
    if (Fill(2) < 2)
        throw engine::Error("archive is truncated at byte " + std::to_string(m_Pos) + ": no name length");
    const uint8_t* n = Take(2);
    size_t nameLen = size_t(n[0]) | size_t(n[1]) << 8;
    // nameLen is at most 65535, so a name fits the buffer whole.
    if (Fill(nameLen) < nameLen)
        throw engine::Error("archive is truncated at byte " + std::to_string(m_Pos) +
                            ": name runs past the end");
    e.name.assign(reinterpret_cast<const char*>(Take(nameLen)), nameLen);
    if (!IsSafeName(e.name))
        throw engine::Error("archive entry name leaves the data folder or is not a plain path: \"" + e.name +
                            "\"");
    if (Fill(4) < 4)
        throw engine::Error("archive is truncated at entry \"" + e.name + "\": no data length");
    int32_t len = int32_t(Le32(Take(4)));
    if (len < 0)
        throw engine::Error("archive is malformed at entry \"" + e.name + "\": negative length " +
                            std::to_string(len));
    // The declared size says at once whether the data is there; nothing is written for an entry that
    // cannot be whole.
    if (m_Size - m_Pos < uint64_t(len))
        throw engine::Error("archive is truncated at entry \"" + e.name + "\": " + std::to_string(len) +
                            " bytes announced, " + std::to_string(m_Size - m_Pos) + " left");
    e.size = uint64_t(len);
    m_Left = e.size;
    m_Current = e.name;
    return e;
}

std::span<const uint8_t> KorvaneArchive::ReadData()
{
    if (m_Left == 0)
        return {};
    // Buffered bytes go out first, without a refill, so a piece can be short: 10 bytes with 4
    // buffered come as 4, then 6.
    size_t have = m_End - m_Begin;
    if (have == 0)
        have = Fill(size_t(std::min<uint64_t>(m_Left, BUFFER_BYTES)));
    if (have == 0)
        throw engine::Error("archive is truncated at entry \"" + m_Current + "\": it ends " +
                            std::to_string(m_Left) + " bytes early");
    // Fill may have read on into the next entry's header; the cap at m_Left keeps that out of this
    // piece.
    size_t n = size_t(std::min<uint64_t>(m_Left, have));
    m_Left -= n;
    return {Take(n), n};
}

bool KorvaneArchive::IsSafeName(std::string_view name)
{
    return engine::ConfinedFolder::IsPlainRelative(name);
}

} // namespace Tessary
