// Reads a received frame with a sequence of typed reads chosen by the first bytes; a read past the
// end throws std::out_of_range and moves nothing, and every read stays inside the frame.
#include "framework/ByteBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t plan = size < 8 ? size : 8;
    Tessary::ByteBuffer buffer(std::vector<uint8_t>(data + plan, data + size));
    for (size_t i = 0; i < plan * 4; ++i)
    {
        const int before = buffer.Position();
        try
        {
            switch ((data[i / 4] >> ((i % 4) * 2)) & 7)
            {
            case 0:
                buffer.ReadByte();
                break;
            case 1:
                buffer.ReadShort();
                break;
            case 2:
                buffer.ReadInt();
                break;
            case 3:
                buffer.ReadLong();
                break;
            case 4:
                buffer.ReadFloat();
                break;
            case 5:
                buffer.ReadDouble();
                break;
            case 6:
                buffer.ReadString();
                break;
            default:
                buffer.ReadBytes();
                break;
            }
        }
        catch (const std::out_of_range&)
        {
            if (buffer.Position() != before)
                std::abort();
        }
        if (buffer.Position() > buffer.Length() || buffer.Remaining() < 0)
            std::abort();
    }
    return 0;
}
