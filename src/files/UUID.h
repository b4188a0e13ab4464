// The device identity: the engine's device identifier on phones, a network hardware address elsewhere,
// the platform-prefixed form, and their MD5 texts, each formed once and then kept for the process.
#pragma once

#include <string>

namespace Tessary
{

class UUID
{
public:
    static std::string uuid();
    static std::string uuidMd5();
    // Platform name + "_" + uuid.
    static std::string uid();
    static std::string uidMd5();

    // The first non-empty hardware address of the network interfaces in the system's order, as
    // upper-case hex digits without separators; "00" when there is none.
    static std::string getMacAddress();

    // `Util.Uid`: the part after the last "_", or the whole text without one.
    static std::string Uid(const std::string& uid);

    // Forgets the cached values (tests that change the platform).
    static void ResetCache();
};

} // namespace Tessary
