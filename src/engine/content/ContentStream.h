// A sequential read of local content a piece at a time: a plain file (file://) or an entry of the
// application package (jar:file://PKG!/ENTRY). Whatever the content's size, the reader holds only
// the caller's buffer, which is what lets a large archive be unpacked in bounded memory.
// Entries read into memory whole go through ZipEntryReader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class ContentStream
{
public:
    // engine::Error with the URL and the reason: an unsupported scheme, a missing file or entry, a
    // file that is not a regular file (opened without blocking, so a FIFO cannot hold the caller).
    static std::unique_ptr<ContentStream> Open(std::string_view url);
    ~ContentStream();
    ContentStream(const ContentStream&) = delete;
    ContentStream& operator=(const ContentStream&) = delete;

    // The names of the package's entries that start with `prefix`, in the package's order; empty
    // when the package cannot be read.
    static std::vector<std::string> PackageEntries(const std::string& package, std::string_view prefix);

    // The size the file system or the package declares.
    uint64_t Size() const { return m_Size; }
    // Up to `size` bytes; 0 at the end. engine::Error on a read error or a damaged package entry
    // (its CRC-32 is compared when the last byte has been read).
    size_t Read(void* buffer, size_t size);

private:
    ContentStream() = default;
    std::string m_Url;
    uint64_t m_Size = 0;
    int m_Fd = -1;
    void* m_Package = nullptr; // zip_t
    void* m_Entry = nullptr;   // zip_file_t
};

} // namespace engine
