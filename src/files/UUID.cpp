/*
 * Forms a device identity from a platform identifier or a network hardware address, derives a
 * platform-prefixed text and MD5 texts from it, and keeps the results in one process-wide cache.
 * The getters build on each other: uidMd5 asks uid, which asks uuid, and uuidMd5 asks uuid as
 * well. Their shared helper therefore runs the forming step while the cache's mutex is free.
 */
#include "files/UUID.h"

#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "files/FilePlatform.h"
#include "files/MD5Encrypt.h"

#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace Tessary
{
namespace
{

struct Cache
{
    std::mutex mutex;
    std::string cacheUUID;
    std::string cacheUUIDMD5;
    std::string cacheUID;
    std::string cacheUIDMD5;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// An empty cache counts as unset, so an empty answer is asked for again next time.
template <typename Make> std::string Cached(std::string Cache::*slot, Make make)
{
    // The mutex is not recursive, and make may come back here for another slot, as uidMd5 does
    // through uid and uuid. Holding the lock across make would deadlock.
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (!(cache.*slot).empty())
            return cache.*slot;
    }
    std::string value = make();
    std::lock_guard lock(cache.mutex);
    // Two threads may form the value at the same time; the first one stored stays, and the later
    // thread returns that one too.
    if ((cache.*slot).empty())
        cache.*slot = value;
    return cache.*slot;
}

} // namespace

std::string UUID::uuid()
{
    return Cached(&Cache::cacheUUID,
                  []
                  {
                      if (engine::Platform::IsMobile())
                          return FilePlatform::DeviceUniqueIdentifier();
                      // The "00" fallback is not empty, so it is cached like a real address.
                      return getMacAddress();
                  });
}

std::string UUID::uuidMd5()
{
    return Cached(&Cache::cacheUUIDMD5,
                  [] { return MD5Encrypt::encrypt(std::optional<std::string>(uuid())); });
}

std::string UUID::uid()
{
    return Cached(&Cache::cacheUID, [] { return FilePlatform::PlatformName() + "_" + uuid(); });
}

std::string UUID::uidMd5()
{
    return Cached(&Cache::cacheUIDMD5, [] { return MD5Encrypt::encrypt(std::optional<std::string>(uid())); });
}

std::string UUID::getMacAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "00";
    std::string result;
    for (ifaddrs* it = list; it && result.empty(); it = it->ifa_next)
    {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        // The loopback's all-zero address identifies nothing; it counts as empty.
        bool allZero = true;
        for (unsigned i = 0; i < link->sll_halen; ++i)
            allZero = allZero && link->sll_addr[i] == 0;
        if (link->sll_halen == 0 || allZero)
            continue;
        static const char* HEX = "0123456789ABCDEF";
        for (unsigned i = 0; i < link->sll_halen; ++i)
        {
            // High half first: a byte of 0x3A gives "3" and then "A".
            result.push_back(HEX[link->sll_addr[i] >> 4]);
            result.push_back(HEX[link->sll_addr[i] & 15]);
        }
    }
    freeifaddrs(list);
    return result.empty() ? "00" : result;
}

std::string UUID::Uid(const std::string& uid)
{
    // The last separator counts: "a_b_c" gives "c", and a text ending in "_" gives an empty
    // string.
    const size_t last = uid.rfind('_');
    if (last == std::string::npos)
        return uid;
    return uid.substr(last + 1);
}

void UUID::ResetCache()
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // The derived texts are built from the old uuid, so all four go together under one lock.
    cache.cacheUUID.clear();
    cache.cacheUUIDMD5.clear();
    cache.cacheUID.clear();
    cache.cacheUIDMD5.clear();
}

} // namespace Tessary

TESSARY_REFLECT(UUID)
{
    using Tessary::UUID;
    engine::reflect::Register<UUID>("UUID")
        .Doc("device identity and its MD5 forms")
        .StaticProperty("uuid", &UUID::uuid)
        .StaticProperty("uuidMd5", &UUID::uuidMd5)
        .StaticProperty("uid", &UUID::uid)
        .StaticProperty("uidMd5", &UUID::uidMd5)
        .StaticMethod("getMacAddress", &UUID::getMacAddress);
}
