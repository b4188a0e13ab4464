// The pictures of native advertisements kept on the device by their address, so an ad shown again
// needs no second download: "AdvTemp" in the persistent data folder, one PNG file per address,
// named by the MD5 of the address and the address's extension.
#pragma once

#include <string>

namespace engine
{
class Texture;
}

namespace game
{

class NativeAdvHelper
{
public:
    static constexpr const char* CACHE_DIR = "AdvTemp";

    // The cached picture of `url`, or none when there is no file or it does not decode. Each
    // address has one texture, decoded again from its file on every call.
    static engine::Texture* GetTextureFromLocal(const std::string& url);
    // Stores `tex` for `url` as PNG, replacing an earlier file. A file system error reaches the
    // calling script as an error.
    static void SaveTextureToLocal(const std::string& url, const engine::Texture* tex);

    // The cache file of `url` below the persistent data folder: "AdvTemp/" + md5(url) + extension.
    static std::string GetCacheFileName(const std::string& url);
    // The extension of the address's last path segment, from its last dot (empty without one).
    static std::string ExtensionOf(const std::string& url);
};

} // namespace game
