// Reader of the single-file content archive "data.korvane": a signed 32-bit entry count, then per
// entry a 16-bit name length, the UTF-8 name, a signed 32-bit data length and the bytes (all little
// endian). Reads over a mapped file or a byte block without copying entry data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessary
{

class KorvaneArchive
{
public:
    struct Entry
    {
        std::string_view name;
        const uint8_t* data = nullptr;
        size_t size = 0;
    };

    // Maps the file; engine::Error when it cannot be opened.
    static std::unique_ptr<KorvaneArchive> OpenFile(const std::string& path);
    // Keeps the bytes (a read that could not be mapped, such as a package entry).
    static std::unique_ptr<KorvaneArchive> FromBytes(std::vector<uint8_t> bytes);
    // Reads over memory the caller keeps alive.
    KorvaneArchive(const uint8_t* data, size_t size);
    ~KorvaneArchive();
    KorvaneArchive(const KorvaneArchive&) = delete;
    KorvaneArchive& operator=(const KorvaneArchive&) = delete;

    // The entry count; engine::Error when the count is cut off or negative.
    int ReadCount();
    // The next entry; engine::Error when a length runs past the end or is negative, or the name is
    // not a plain relative path (see IsSafeName).
    Entry ReadEntry();
    size_t Offset() const { return m_Pos; }
    size_t Size() const { return m_Size; }
    // Drops the mapping or the bytes.
    void Close();

    // A name that stays inside the folder it is unpacked into: not empty, relative, no "." or ".."
    // part, no empty part, no backslash, no NUL, no drive letter.
    static bool IsSafeName(std::string_view name);

private:
    KorvaneArchive() = default;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Pos = 0;
    void* m_Map = nullptr;
    size_t m_MapSize = 0;
    std::vector<uint8_t> m_Owned;
};

} // namespace Tessary
