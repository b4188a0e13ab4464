/*
 * Checks how the device identity is put together: a raw identifier, the same with a platform
 * prefix, and the MD5 of both. On desktop the raw part is the hardware address; on phones it is
 * the identifier handed to FilePlatform. The first value is cached for the process, so the fixture
 * clears platform, identifier and cache around each test, and a test has to configure before it
 * asks.
 */
#include "files/UUID.h"
#include "FilesTestSupport.h"
#include "engine/platform/Platform.h"
#include "files/FilePlatform.h"
#include "files/MD5Encrypt.h"
#include "files/Tools.h"

#include <gtest/gtest.h>
#include <net/if.h>

namespace Tessary
{
namespace
{

// Puts the platform back to an unconfigured desktop and forgets the cached identity around each test.
class UUIDTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        engine::Platform::Reset();
        FilePlatform::SetDeviceUniqueIdentifier("");
        UUID::ResetCache();
    }
    static void Configure(const char* platform)
    {
        engine::PlatformOptions options;
        options.platform = platform;
        options.appFolder = "/nonexistent/app";
        options.dataFolder = "/nonexistent/data";
        std::string error;
        ASSERT_TRUE(engine::Platform::Configure(options, error)) << error;
    }
};

// The first non-zero address by interface index, read from the kernel's per-interface files.
std::string FirstAddressFromSysfs()
{
    // The array ends with an entry of index 0 and is released as a whole with if_freenameindex.
    struct if_nameindex* names = if_nameindex();
    std::string result;
    for (struct if_nameindex* it = names; it && it->if_index != 0 && result.empty(); ++it)
    {
        std::string text = test::ReadFile(std::string("/sys/class/net/") + it->if_name + "/address");
        std::string hex;
        // Keeps the hex digits alone, in upper case: "ab:0c" and its line end become "AB0C".
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        // Addresses made up of zeros, such as the loopback's, are passed over; if nothing else is
        // found the answer is "00".
        if (!hex.empty() && hex.find_first_not_of('0') != std::string::npos)
            result = hex;
    }
    if_freenameindex(names);
    return result.empty() ? "00" : result;
}

TEST_F(UUIDTest, MacAddressIsTheFirstRealHardwareAddressInSystemOrder)
{
    const std::string mac = UUID::getMacAddress();
    EXPECT_EQ(mac, FirstAddressFromSysfs());
    EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(UUIDTest, DesktopIdentityIsTheMacAddressWithThePlatformPrefix)
{
    Configure("desktop");
    EXPECT_EQ(UUID::uuid(), UUID::getMacAddress());
    EXPECT_EQ(UUID::uid(), "desktop_" + UUID::getMacAddress());
    EXPECT_EQ(UUID::uuidMd5(), MD5Encrypt::md5(UUID::uuid()));
    EXPECT_EQ(UUID::uidMd5(), MD5Encrypt::md5(UUID::uid()));
    // Uid undoes the prefix: the address is plain hex, so the last underscore is the one after
    // "desktop".
    EXPECT_EQ(UUID::Uid(UUID::uid()), UUID::uuid());
}

TEST_F(UUIDTest, PhonesUseTheDeviceIdentifierAndTheFirstValueIsKept)
{
    Configure("android");
    FilePlatform::SetDeviceUniqueIdentifier("device-1");
    EXPECT_EQ(UUID::uid(), "Android_device-1");
    EXPECT_EQ(Tools::getUID(), "device-1");

    Configure("ios");
    FilePlatform::SetDeviceUniqueIdentifier("device-2");
    EXPECT_EQ(FilePlatform::PlatformName(), "IPhonePlayer");
    // Platform and identifier have both changed, yet the old values stay, prefix included, because
    // nothing has called ResetCache.
    EXPECT_EQ(UUID::uuid(), "device-1");
    EXPECT_EQ(UUID::uid(), "Android_device-1");
}

TEST_F(UUIDTest, MachineDeviceIdentifierIsStableAndHidesTheMachineId)
{
    const std::string id = FilePlatform::MachineDeviceIdentifier();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(id, FilePlatform::MachineDeviceIdentifier());
    const std::string machine = test::ReadFile("/etc/machine-id").substr(0, 32);
    // An empty search text is found at position 0 of any string, so the check below would fail
    // without this guard.
    if (!machine.empty())
    {
        EXPECT_EQ(id.find(machine), std::string::npos);
    }
    EXPECT_EQ(Tools::getUID(), id);
}

TEST(UUIDUid, PartAfterTheLastUnderscore)
{
    // The last underscore counts: "a_b_c" gives "c", "ends_" gives an empty part, and text without
    // one comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Android_abc", "abc"}, {"a_b_c", "c"}, {"plain", "plain"}, {"ends_", ""}, {"", ""}, {"_x", "x"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UUID::Uid(in), out) << in;
}

} // namespace
} // namespace Tessary
