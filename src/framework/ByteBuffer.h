// A growable byte buffer with a read position: the body of a network message. Numbers are
// big-endian; a string is a 2-byte length then its UTF-8 bytes; a byte block a 4-byte length then
// the bytes. Reading past the end raises an error (a Lua error in scripts).
#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessary
{

class ByteBuffer : public engine::Object
{
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::vector<uint8_t> data) : m_Data(std::move(data)) {}

    // A buffer for a script to fill; it lives until Close().
    static ByteBuffer* New();
    // Frees a buffer made by New() (at the end of the frame, so the current call can finish).
    void Close();

    void WriteByte(int v);
    void WriteShort(int v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& v);
    void WriteBytes(const std::vector<uint8_t>& v);

    int ReadByte();
    int ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();

    int Length() const { return int(m_Data.size()); }
    int Position() const { return int(m_Read); }
    int Remaining() const { return int(m_Data.size() - m_Read); }
    // Every byte written so far, read position ignored.
    std::vector<uint8_t> ToBytes() const { return m_Data; }
    const std::vector<uint8_t>& Data() const { return m_Data; }

private:
    void Put(uint64_t v, int bytes);
    uint64_t Take(int bytes, const char* what);

    std::vector<uint8_t> m_Data;
    size_t m_Read = 0;
};

} // namespace Tessary
