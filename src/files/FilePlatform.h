// What the file helpers need beyond the engine's platform record: the platform's name as the device
// identity spells it, the device identifier, and the blocking URL read.
#pragma once

#include "files/Bytes.h"

#include <optional>
#include <string>

namespace Tessary
{

class FilePlatform
{
public:
    // "Android" and "IPhonePlayer" on the phones, the engine's own name elsewhere.
    static std::string PlatformName();

    // The engine's device identifier: the one set, else one derived from the machine id.
    static std::string DeviceUniqueIdentifier();
    // An empty identifier goes back to the machine's.
    static void SetDeviceUniqueIdentifier(std::string identifier);
    // A stable identifier of this machine for this application: a digest of the machine id, so the
    // machine id itself is never handed out.
    static std::string MachineDeviceIdentifier();

    // Reads the URL to the end through the engine: the bytes, nothing when the file or package entry
    // does not exist, engine::Error with the read's text for any other failure.
    static std::optional<Bytes> ReadUrl(const std::string& url);
};

} // namespace Tessary
