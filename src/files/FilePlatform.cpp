#include "files/FilePlatform.h"

#include "engine/core/Error.h"
#include "files/ZipEntryReader.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace Tessary
{
namespace
{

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
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 15]);
    }
    return out;
}

std::optional<Bytes> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw engine::Error("cannot open {}: {}", path, std::strerror(errno));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw engine::Error("cannot read {}", path);
    return bytes;
}

} // namespace

FilePlatform& FilePlatform::Current()
{
    static FilePlatform platform = []
    {
        FilePlatform p;
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            p.applicationDataPath = buffer;
        return p;
    }();
    return platform;
}

std::string FilePlatform::StreamingAssetsPath() const
{
    if (!streamingAssetsPath.empty())
        return streamingAssetsPath;
    return applicationDataPath + "/StreamingAssets";
}

std::string FilePlatform::AppContentPath() const
{
    if (!appContentPath.empty())
        return appContentPath;
    if (kind == PlatformKind::Android)
        return "jar:file://" + applicationDataPath + "!/assets/";
    std::string folder = StreamingAssetsPath();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return "file://" + folder;
}

std::string FilePlatform::DeviceUniqueIdentifier() const
{
    if (!deviceUniqueIdentifier.empty())
        return deviceUniqueIdentifier;
    static const std::string machine = MachineDeviceIdentifier();
    return machine;
}

std::optional<Bytes> FilePlatform::ReadUrl(const std::string& url) const
{
    if (readUrl)
        return readUrl(url);
    return ReadLocalUrl(url);
}

std::optional<Bytes> FilePlatform::ReadLocalUrl(const std::string& url)
{
    static const std::string JAR = "jar:file://";
    static const std::string FILE = "file://";
    if (url.rfind(JAR, 0) == 0)
    {
        const size_t bang = url.find("!/", JAR.size());
        if (bang == std::string::npos)
            throw engine::Error("malformed archive URL {}", url);
        const std::string archive = url.substr(JAR.size(), bang - JAR.size());
        const std::string entry = url.substr(bang + 2);
        ZipEntryReader::Result result = ZipEntryReader::Read(archive, entry);
        if (!result.error.empty())
            throw engine::Error(result.error);
        return result.bytes;
    }
    if (url.rfind(FILE, 0) == 0)
        return ReadWholeFile(url.substr(FILE.size()));
    if (url.find("://") != std::string::npos)
        throw engine::Error("unsupported URL {}", url);
    return ReadWholeFile(url);
}

std::string FilePlatform::MachineDeviceIdentifier()
{
    std::string id = ReadFirstLine("/etc/machine-id");
    if (id.empty())
        id = ReadFirstLine("/var/lib/dbus/machine-id");
    if (id.empty())
    {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        id = host;
    }
    // Keyed by the application so two programs on one machine cannot correlate their identifiers.
    return Sha256Hex("tessary device:" + id).substr(0, 40);
}

} // namespace Tessary
