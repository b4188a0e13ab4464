// Reader of the single-file content archive "data.korvane": a signed 32-bit entry count, then per
// entry a 16-bit name length, the UTF-8 name, a signed 32-bit data length and the bytes (all little
// endian). It streams: the archive is read in pieces of at most BUFFER_BYTES, an entry's header
// first and then its data a piece at a time, so unpacking needs the same small buffer whatever the
// archive's size.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class ContentStream;
}

namespace Tessary
{

class KorvaneArchive
{
public:
    static constexpr size_t BUFFER_BYTES = size_t(1) << 20;

    struct Entry
    {
        std::string name;
        uint64_t size = 0;
    };

    // A file:// or jar:file:// URL; engine::Error when it cannot be opened or is not a regular file.
    static std::unique_ptr<KorvaneArchive> Open(std::string_view url);
    static std::unique_ptr<KorvaneArchive> OpenFile(const std::string& path);
    // Reads over memory the caller keeps alive.
    KorvaneArchive(const uint8_t* data, size_t size);
    ~KorvaneArchive();
    KorvaneArchive(const KorvaneArchive&) = delete;
    KorvaneArchive& operator=(const KorvaneArchive&) = delete;

    // The entry count; engine::Error when the count is cut off or negative.
    int ReadCount();
    // The next entry's header (the data of the one before, if not read, is passed over). engine::Error
    // when a length runs past the end or is negative, or the name is not a plain relative path (see
    // IsSafeName).
    Entry ReadEntry();
    // The next piece of the current entry's data; empty once all of it has been handed out. The
    // bytes stay valid until the next call. engine::Error when the archive ends early.
    std::span<const uint8_t> ReadData();
    uint64_t Offset() const { return m_Pos; }
    uint64_t Size() const { return m_Size; }
    // Drops the stream and the buffer.
    void Close();

    // A name that stays inside the folder it is unpacked into: not empty, relative, no "." or ".."
    // part, no empty part, no backslash, no NUL, no drive letter.
    static bool IsSafeName(std::string_view name);

private:
    explicit KorvaneArchive(std::unique_ptr<engine::ContentStream> stream);
    // At least `need` bytes buffered (need <= BUFFER_BYTES), else as many as the archive still has.
    size_t Fill(size_t need);
    const uint8_t* Take(size_t n);

    std::unique_ptr<engine::ContentStream> m_Stream;
    std::vector<uint8_t> m_Buffer;
    const uint8_t* m_Data = nullptr; // the buffer, or the caller's memory
    size_t m_Begin = 0;
    size_t m_End = 0;
    uint64_t m_Size = 0;
    uint64_t m_Pos = 0;
    uint64_t m_Left = 0; // data bytes of the current entry not yet handed out
    std::string m_Current;
};

} // namespace Tessary
