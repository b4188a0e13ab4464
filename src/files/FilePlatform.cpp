/*
 * Provides the device identity and a blocking read for the file helpers. An identifier set by the
 * program wins; otherwise one is computed from the machine id, or from the host name when there is
 * none, and kept for the process. ReadUrl sorts the outcome of the engine's read into bytes,
 * nothing or an exception.
 */
#include "files/FilePlatform.h"

#include "engine/content/UrlRead.h"
#include "engine/core/Error.h"
#include "engine/platform/Platform.h"

#include <openssl/evp.h>

#include <fstream>
#include <mutex>
#include <unistd.h>

namespace Tessary
{
namespace
{

// A file that cannot be opened gives an empty string, which MachineDeviceIdentifier takes as the
// sign to try its next source.
std::string ReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

std::string Sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i)
    {
        // High half first: the byte 0xa7 becomes "a7", and the 32 bytes of a SHA-256 digest become
        // 64 characters.
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 15]);
    }
    return out;
}

struct Identifier
{
    std::mutex mutex;
    std::string value;
};

Identifier& SetIdentifier()
{
    // Created on first use, so it is ready even when called while other static objects are being
    // initialised.
    static Identifier identifier;
    return identifier;
}

} // namespace

std::string FilePlatform::PlatformName()
{
    switch (engine::Platform::platform())
    {
    case engine::PlatformKind::Android:
        return "Android";
    case engine::PlatformKind::IOS:
        return "IPhonePlayer";
    default:
        return engine::Platform::PlatformName();
    }
}

std::string FilePlatform::DeviceUniqueIdentifier()
{
    {
        // The inner block releases the lock before the machine's identifier is computed, so file
        // reads do not hold up other callers.
        Identifier& set = SetIdentifier();
        std::lock_guard lock(set.mutex);
        if (!set.value.empty())
            return set.value;
    }
    // Computed once, even with several threads calling; clearing a set identifier brings back this
    // same value.
    static const std::string machine = MachineDeviceIdentifier();
    return machine;
}

void FilePlatform::SetDeviceUniqueIdentifier(std::string identifier)
{
    Identifier& set = SetIdentifier();
    std::lock_guard lock(set.mutex);
    set.value = std::move(identifier);
}

std::optional<Bytes> FilePlatform::ReadUrl(const std::string& url)
{
    const std::shared_ptr<engine::UrlRead> read = engine::UrlRead::ReadNow(url);
    // The search from position 0 matches only at the start of the text, so an error that mentions
    // the words later on still throws.
    if (read->Failed())
    {
        // The engine words a missing file or package entry this way; that is "no bytes", not a failure.
        if (read->error().rfind("file not found", 0) == 0)
            return std::nullopt;
        throw engine::Error(read->error());
    }
    return read->TakeBytes();
}

// Returns the first 40 of the digest's 64 hex digits.
std::string FilePlatform::MachineDeviceIdentifier()
{
    std::string id = ReadFirstLine("/etc/machine-id");
    if (id.empty())
        id = ReadFirstLine("/var/lib/dbus/machine-id");
    if (id.empty())
    {
        // Zeroed and one byte longer than the size passed on, so the name ends in a null even if
        // it is cut short.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        id = host;
    }
    // Keyed by the application so two programs on one machine cannot correlate their identifiers.
    return Sha256Hex("tessary device:" + id).substr(0, 40);
}

} // namespace Tessary
