// Facts about the machine the player runs on, read from the system (on Linux from /proc) once and
// kept: memory, processor count and processor type.
#pragma once

#include <string>

namespace engine
{

class DeviceInfo
{
public:
    // Total system memory in megabytes; 0 when the system does not say.
    static int SystemMemorySize();
    // Logical processors; at least 1.
    static int ProcessorCount();
    // The processor's model text, "unknown" when the system does not say.
    static const std::string& ProcessorType();

    // Parsers of the /proc texts, for tests.
    static int MemoryFromMeminfo(const std::string& meminfo);
    static int CountFromCpuinfo(const std::string& cpuinfo);
    static std::string TypeFromCpuinfo(const std::string& cpuinfo);
};

} // namespace engine
