#include "engine/reflect/Registry.h"

#include <gtest/gtest.h>

namespace
{

using engine::reflect::FindClass;

TEST(FilesRegistration, ScriptNamesAreRegistered)
{
    const std::pair<const char*, std::vector<const char*>> methods[] = {
        {"Tools",
         {"FindAllFile",
          "ExistsFile",
          "DeleteFile",
          "CopyFile",
          "GetFileName",
          "GetDirectoryName",
          "ExistsDirectory",
          "DeleteDirectory",
          "CreateDirectory",
          "CopyDirectory",
          "ReadAllText",
          "WriteAllText",
          "WriteAllBytes",
          "ReadContentFileText",
          "ReadByteFromFileImm",
          "ReadAllTextBySearch",
          "Compress",
          "Decompress",
          "Encode",
          "Decode",
          "getNowTicks",
          "getUID",
          "getStringFromAsset",
          "setLayerInChildren",
          "GetPosition",
          "SendMessageCommand"}},
        {"ZIP2", {"compress", "decompress", "checkFileSeparatorChar", "checkDirectorSeparatorChar"}},
        {"ZIP", {"compress", "decompress", "checkFileSeparatorChar", "checkDirectorSeparatorChar"}},
        {"MD5Encrypt", {"encrypt", "encrypt16"}},
        {"UUID", {"getMacAddress"}},
    };
    for (const auto& [className, names] : methods)
    {
        const auto* cls = FindClass(className);
        ASSERT_NE(cls, nullptr) << className;
        for (const char* name : names)
            EXPECT_NE(cls->FindMethod(name), nullptr) << className << "." << name;
    }
    EXPECT_EQ(FindClass("ZIP")->FindOverloads("decompress").size(), 2u);

    const std::pair<const char*, std::vector<const char*>> fields[] = {
        {"Tools", {"isApplePlatform", "isAndroidPlatform", "isEditorPlatform"}},
        {"UUID", {"uuid", "uuidMd5", "uid", "uidMd5"}},
        {"ZIP2", {"DirectorySeparatorChar"}},
    };
    for (const auto& [className, names] : fields)
        for (const char* name : names)
            EXPECT_NE(FindClass(className)->FindField(name), nullptr) << className << "." << name;
}

} // namespace
