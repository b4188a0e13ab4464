#include "startup/KorvaneArchive.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/core/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary
{

namespace
{

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

KorvaneArchive::KorvaneArchive(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

KorvaneArchive::~KorvaneArchive()
{
    Close();
}

std::unique_ptr<KorvaneArchive> KorvaneArchive::OpenFile(const std::string& path)
{
    // Non-blocking, so a FIFO or a device planted under the archive's name cannot hold the start in
    // open(); only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw engine::Error("cannot open the archive " + path + ": " + std::strerror(errno));
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
    {
        int e = errno;
        ::close(fd);
        throw engine::Error("cannot read the archive " + path + ": " + std::strerror(e));
    }
    if (!S_ISREG(st.st_mode))
    {
        ::close(fd);
        throw engine::Error("cannot read the archive " + path + ": not a regular file");
    }
    std::unique_ptr<KorvaneArchive> archive(new KorvaneArchive());
    if (st.st_size > 0)
    {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED)
        {
            int e = errno;
            ::close(fd);
            throw engine::Error("cannot map the archive " + path + ": " + std::strerror(e));
        }
        // Entries are visited once, front to back.
        ::madvise(map, size_t(st.st_size), MADV_SEQUENTIAL);
        archive->m_Map = map;
        archive->m_MapSize = size_t(st.st_size);
        archive->m_Data = static_cast<const uint8_t*>(map);
        archive->m_Size = size_t(st.st_size);
    }
    ::close(fd);
    return archive;
}

std::unique_ptr<KorvaneArchive> KorvaneArchive::FromBytes(std::vector<uint8_t> bytes)
{
    std::unique_ptr<KorvaneArchive> archive(new KorvaneArchive());
    archive->m_Owned = std::move(bytes);
    archive->m_Data = archive->m_Owned.data();
    archive->m_Size = archive->m_Owned.size();
    return archive;
}

void KorvaneArchive::Close()
{
    if (m_Map)
        ::munmap(m_Map, m_MapSize);
    m_Map = nullptr;
    m_MapSize = 0;
    m_Owned.clear();
    m_Owned.shrink_to_fit();
    m_Data = nullptr;
    m_Size = 0;
    m_Pos = 0;
}

int KorvaneArchive::ReadCount()
{
    if (m_Size - m_Pos < 4)
        throw engine::Error("archive is truncated: no entry count");
    int32_t count = int32_t(Le32(m_Data + m_Pos));
    m_Pos += 4;
    if (count < 0)
        throw engine::Error("archive is malformed: negative entry count " + std::to_string(count));
    return count;
}

KorvaneArchive::Entry KorvaneArchive::ReadEntry()
{
    Entry e;
    if (m_Size - m_Pos < 2)
        throw engine::Error("archive is truncated at byte " + std::to_string(m_Pos) + ": no name length");
    size_t nameLen = size_t(m_Data[m_Pos]) | size_t(m_Data[m_Pos + 1]) << 8;
    m_Pos += 2;
    if (m_Size - m_Pos < nameLen)
        throw engine::Error("archive is truncated at byte " + std::to_string(m_Pos) +
                            ": name runs past the end");
    e.name = std::string_view(reinterpret_cast<const char*>(m_Data + m_Pos), nameLen);
    m_Pos += nameLen;
    if (!IsSafeName(e.name))
        throw engine::Error("archive entry name leaves the data folder or is not a plain path: \"" +
                            std::string(e.name) + "\"");
    if (m_Size - m_Pos < 4)
        throw engine::Error("archive is truncated at entry \"" + std::string(e.name) + "\": no data length");
    int32_t len = int32_t(Le32(m_Data + m_Pos));
    m_Pos += 4;
    if (len < 0)
        throw engine::Error("archive is malformed at entry \"" + std::string(e.name) +
                            "\": negative length " + std::to_string(len));
    if (m_Size - m_Pos < size_t(len))
        throw engine::Error("archive is truncated at entry \"" + std::string(e.name) +
                            "\": " + std::to_string(len) + " bytes announced, " +
                            std::to_string(m_Size - m_Pos) + " left");
    e.data = m_Data + m_Pos;
    e.size = size_t(len);
    m_Pos += size_t(len);
    return e;
}

bool KorvaneArchive::IsSafeName(std::string_view name)
{
    return engine::ConfinedFolder::IsPlainRelative(name);
}

} // namespace Tessary
