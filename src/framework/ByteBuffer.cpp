/*
 * Keeps a message body in one growing vector: writes append at the end, while reads advance a
 * separate position and leave the consumed bytes in place. The typed methods turn their values
 * into unsigned bit patterns and pass them through Put and Take, which set the byte order. Strings
 * and byte blocks add a length prefix and check their body themselves. Buffers made by New belong
 * to a static table until Close passes them to the main-thread dispatcher for deletion.
 */
#include "framework/ByteBuffer.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/reflect/Registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace Tessary
{

namespace
{
// Keyed by the buffer's own address, so Close can find its owner from `this`.
std::map<const ByteBuffer*, std::unique_ptr<ByteBuffer>>& Owned()
{
    static std::map<const ByteBuffer*, std::unique_ptr<ByteBuffer>> owned;
    return owned;
}
} // namespace

ByteBuffer* ByteBuffer::New()
{
    auto buffer = std::make_unique<ByteBuffer>();
    // Taken before the move, which leaves `buffer` empty.
    ByteBuffer* raw = buffer.get();
    Owned().emplace(raw, std::move(buffer));
    return raw;
}

void ByteBuffer::Close()
{
    auto& owned = Owned();
    auto it = owned.find(this);
    // A buffer that New did not make, or one already closed and waiting for deletion, is not in
    // the table, so nothing is freed twice.
    if (it == owned.end())
        return;
    // The lambda captures a plain pointer, which keeps it copyable; capturing the unique_ptr
    // itself would not. Deleting the holder deletes the buffer.
    auto* holder = new std::unique_ptr<ByteBuffer>(std::move(it->second));
    owned.erase(it);
    engine::MainThreadDispatcher::Instance().Post([holder] { delete holder; });
}

void ByteBuffer::Put(uint64_t v, int bytes)
{
    // Highest byte first: 0x0102 in 2 bytes is shifted by 8, then by 0, and appends 01 02.
    for (int i = bytes - 1; i >= 0; --i)
        m_Data.push_back(uint8_t(v >> (8 * i)));
}

uint64_t ByteBuffer::Take(int bytes, const char* what)
{
    // Checked before anything is consumed, so a failed read leaves the position where it was. The
    // subtraction cannot wrap, because m_Read never passes the size.
    if (m_Data.size() - m_Read < size_t(bytes))
        throw std::out_of_range(std::string("ByteBuffer.") + what + ": " + std::to_string(bytes) +
                                " bytes wanted, " + std::to_string(m_Data.size() - m_Read) + " left");
    uint64_t v = 0;
    // Bytes 01 02 give 1, then (1 << 8) | 2 = 258.
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | m_Data[m_Read++];
    return v;
}

void ByteBuffer::WriteByte(int v)
{
    Put(uint64_t(v) & 0xff, 1);
}
void ByteBuffer::WriteShort(int v)
{
    // Only the low 16 bits are kept: 70000 is stored as 4464.
    Put(uint64_t(v) & 0xffff, 2);
}
void ByteBuffer::WriteInt(int32_t v)
{
    Put(uint32_t(v), 4);
}
void ByteBuffer::WriteLong(int64_t v)
{
    Put(uint64_t(v), 8);
}
void ByteBuffer::WriteFloat(float v)
{
    uint32_t bits;
    // Copies the bit pattern, not the numeric value, so ReadFloat restores exactly the same bits.
    std::memcpy(&bits, &v, 4);
    Put(bits, 4);
}
void ByteBuffer::WriteDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put(bits, 8);
}
void ByteBuffer::WriteString(const std::string& v)
{
    // The limit counts bytes, not characters. Checking before the first Put leaves the buffer
    // unchanged when a string is refused.
    if (v.size() > 0xffff)
        throw std::length_error("ByteBuffer.WriteString: " + std::to_string(v.size()) +
                                " bytes do not fit a 2-byte length");
    Put(v.size(), 2);
    m_Data.insert(m_Data.end(), v.begin(), v.end());
}
void ByteBuffer::WriteBytes(const std::vector<uint8_t>& v)
{
    Put(uint32_t(v.size()), 4);
    m_Data.insert(m_Data.end(), v.begin(), v.end());
}

int ByteBuffer::ReadByte()
{
    // Unsigned, 0 to 255: a byte written as -1 reads back as 255.
    return int(Take(1, "ReadByte"));
}
int ByteBuffer::ReadShort()
{
    // The int16_t step restores the sign: FF FE is 65534 unsigned and is returned as -2.
    return int(int16_t(uint16_t(Take(2, "ReadShort"))));
}
int32_t ByteBuffer::ReadInt()
{
    return int32_t(uint32_t(Take(4, "ReadInt")));
}
int64_t ByteBuffer::ReadLong()
{
    return int64_t(Take(8, "ReadLong"));
}
float ByteBuffer::ReadFloat()
{
    const uint32_t bits = uint32_t(Take(4, "ReadFloat"));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
double ByteBuffer::ReadDouble()
{
    const uint64_t bits = Take(8, "ReadDouble");
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
std::string ByteBuffer::ReadString()
{
    const size_t start = m_Read;
    const size_t n = size_t(Take(2, "ReadString"));
    if (m_Data.size() - m_Read < n)
    {
        // Steps back over the length as well, so a failed read consumes nothing.
        m_Read = start;
        throw std::out_of_range("ByteBuffer.ReadString: length " + std::to_string(n) + " runs past the end");
    }
    std::string v(m_Data.begin() + long(m_Read), m_Data.begin() + long(m_Read + n));
    m_Read += n;
    return v;
}
std::vector<uint8_t> ByteBuffer::ReadBytes()
{
    const size_t start = m_Read;
    const size_t n = size_t(Take(4, "ReadBytes"));
    if (m_Data.size() - m_Read < n)
    {
        // Undoes the 4-byte length already taken, as ReadString does with its own.
        m_Read = start;
        throw std::out_of_range("ByteBuffer.ReadBytes: length " + std::to_string(n) + " runs past the end");
    }
    std::vector<uint8_t> v(m_Data.begin() + long(m_Read), m_Data.begin() + long(m_Read + n));
    m_Read += n;
    return v;
}

TESSARY_REFLECT(ByteBuffer)
{
    using namespace engine::reflect;
    Register<ByteBuffer>("ByteBuffer")
        .StaticMethod("New", &ByteBuffer::New)
        .Method("Close", &ByteBuffer::Close)
        .Method("WriteByte", &ByteBuffer::WriteByte, {"v"})
        .Method("WriteShort", &ByteBuffer::WriteShort, {"v"})
        .Method("WriteInt", &ByteBuffer::WriteInt, {"v"})
        .Method("WriteLong", &ByteBuffer::WriteLong, {"v"})
        .Method("WriteFloat", &ByteBuffer::WriteFloat, {"v"})
        .Method("WriteDouble", &ByteBuffer::WriteDouble, {"v"})
        .Method("WriteString", &ByteBuffer::WriteString, {"v"})
        .Method("WriteBytes", &ByteBuffer::WriteBytes, {"v"})
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Property("Length", &ByteBuffer::Length)
        .Property("Position", &ByteBuffer::Position)
        .Property("Remaining", &ByteBuffer::Remaining);
}

} // namespace Tessary
