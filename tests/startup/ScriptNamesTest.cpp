// Every name the scripts of the settings, startup, script host, asset and file helpers are promised,
// looked up in the registry the binding exposes: a binding that goes missing, or a value that
// becomes writable or read-only by mistake, fails here.
#include "engine/reflect/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine::reflect;

// What a script may do with a name. Methods and constants have lookups of their own in the
// registry, while Read and Write share the field lookup and differ only in whether assignment has
// to work.
enum class Kind
{
    Method,   // a static or instance method
    Constant, // a fixed value of the class table, never assigned
    Read,     // a field or property scripts read and cannot assign
    Write,    // a field or property scripts read and assign
};

// Names of one class that share a kind. A class can appear in several groups, and even twice with
// the same kind, as Util does for its methods, because each group is checked on its own.
struct Names
{
    const char* cls;
    Kind kind;
    // Spelled exactly as registered, odd spellings included: GetAnimClipLenght has to be found
    // with just these letters.
    std::vector<const char*> names;
};

// The access value is a set of bits, so a field can carry ScriptRead and ScriptWrite together.
// Comparing with == instead would reject a field that has both when only one is asked for.
bool HasAccess(const FieldInfo& f, Access a)
{
    return (uint8_t(f.access) & uint8_t(a)) != 0;
}

// The promise itself. A name that changes from read-only to assignable has to move to the other
// group, or the test fails. The check runs from this table to the registry and not back, so a
// bound name that is not listed here goes unnoticed.
const Names NAMES[] = {
    // Settings and paths.
    {"AppConst",
     Kind::Constant,
     {"kSimulateAssetBundles",
      "SDKMode",
      "TimerInterval",
      "GameFrameRate",
      "AppName",
      "AppPath",
      "AppResName",
      "FrameWorkPath",
      "AppPrefix",
      "ExtName",
      "LuaExtName",
      "LuaBundleName",
      "AssetDir",
      "PublishAssetDir",
      "FinalSingleFileExt",
      "FinalSingleFile",
      "FinalSingleFileInfoExt",
      "FinalSingleFileInfo",
      "FinalSingleFileInfoMD5",
      "BuildsName",
      "Builds"}},
    {"AppConst",
     Kind::Read,
     {"WebUrl",
      "UpdateMode",
      "LuaByteMode",
      "LuaBundleMode",
      "assetExtract",
      "m_SimulateAssetBundleInEditor",
      "LuaTempDir",
      "FrameworkRoot",
      "AppRoot",
      "StreamingAssetsPath",
      "PublishAssetsPath",
      "EditorBuildsName",
      "EditorBuilds",
      "EditorBuildResourcePath",
      "ResourceNameSplit",
      "AssetName",
      "PublishPathRoot",
      "PublishResourcePath",
      "ReleaseResourcePath",
      "PatchFileName",
      "PatchTempPath",
      "DataPath",
      "PatchDataPath"}},
    {"AppConst",
     Kind::Write,
     {"UserId", "SocketPort", "SocketAddress", "patchRoot", "ReleasePathRoot", "PatchRecordFile",
      "SimulateAssetBundleInEditor"}},
    {"AppConst", Kind::Method, {"AppContentPath"}},
    {"Util", Kind::Read, {"DataPath", "NetAvailable", "IsWifi"}},
    {"Util", Kind::Method, {"AppContentPath", "GetRelativePath"}},
    // Loading view and notifications.
    {"NotiConst",
     Kind::Constant,
     {"START_UP", "DISPATCH_MESSAGE", "UPDATE_MESSAGE", "UPDATE_EXTRACT", "UPDATE_DOWNLOAD",
      "UPDATE_PROGRESS", "REBOOT_GAME", "LOADING_START", "LOADING_PROGRESS", "LOADING_END"}},
    // Lua behaviour.
    {"LuaBehaviour",
     Kind::Method,
     {"OnInit", "AddClick", "RemoveClick", "ClearClick", "setLuaScript", "getLuaScript"}},
    {"LuaBehaviour", Kind::Write, {"initialize", "luaTableObject"}},
    // Script utilities, hashes among them.
    {"Util", Kind::Method, {"CallMethod",   "CheckEnvironment",
                            "AddLuaScript", "Int",
                            "Long",         "Float",
                            "Random",       "GetTime",
                            "Uid",          "Child",
                            "Peer",         "Get",
                            "Add",          "ClearChild",
                            "md5",          "md5file",
                            "md5Byte",      "ReadZipBytes",
                            "GetFileText",  "Log",
                            "LogWarning",   "LogError",
                            "ClearMemory",  "CheckRuntimeFile"}},
    // Resource manager.
    {"ResourceManager",
     Kind::Method,
     {"Initialize", "LoadPrefab", "LoadLuaPrefab", "UnloadAssetBundle", "ResourceLoad"}},
    // File tools.
    {"Tools",
     Kind::Method,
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
      "SendMessageCommand",
      "setShaderInChildren",
      "resetMat",
      "setSkinnedMeshRendererMatieralInChildren",
      "setLayerInChildren",
      "GetAnimClipLenght",
      "SetLocalPosition",
      "SetPosition",
      "SetLocalScale",
      "GetLocalPosition",
      "GetPosition",
      "ChangeMaterialColor",
      "GetMaterialColor",
      "DrawLine",
      "DrawRay"}},
    {"Tools", Kind::Read, {"isApplePlatform", "isAndroidPlatform", "isEditorPlatform"}},
    // ZIP archives.
    {"ZIP2",
     Kind::Method,
     {"compress", "decompress", "checkFileSeparatorChar", "checkDirectorSeparatorChar"}},
    {"ZIP2", Kind::Read, {"DirectorySeparatorChar"}},
    {"ZIP", Kind::Method, {"compress", "decompress", "checkFileSeparatorChar", "checkDirectorSeparatorChar"}},
    // Hashes and device identity.
    {"MD5Encrypt", Kind::Method, {"encrypt", "encrypt16"}},
    {"UUID", Kind::Method, {"getMacAddress"}},
    {"UUID", Kind::Read, {"uuid", "uuidMd5", "uid", "uidMd5"}},
};

// Missing methods and wrong access are reported with EXPECT, so one run can list many of them. A
// missing class or field ends the test at once, because its pointer is used right afterwards.
TEST(ScriptNames, EveryPromisedNameIsBoundWithItsAccess)
{
    for (const Names& group : NAMES)
    {
        const ClassInfo* cls = FindClass(group.cls);
        // A class that is not found hides the results of the groups after it, so fix this failure
        // before reading the run as complete.
        ASSERT_NE(cls, nullptr) << group.cls;
        for (const char* name : group.names)
        {
            // Names the entry in the failure text, for example "Util.md5", since the line number
            // is the same for the whole table.
            const std::string what = std::string(group.cls) + "." + name;
            switch (group.kind)
            {
            case Kind::Method:
            {
                // Only the presence of the name is checked, not its parameters or whether it is
                // static.
                const MethodInfo* m = cls->FindMethod(name);
                EXPECT_NE(m, nullptr) << what << " is not bound";
                break;
            }
            case Kind::Constant:
                EXPECT_NE(cls->FindConstant(name), nullptr) << what << " is not a constant";
                // Finding the constant is not enough: a field bound under the same name would be a
                // second, assignable way to it, so the field lookup has to come back empty.
                EXPECT_EQ(cls->FindField(name), nullptr) << what << " is a field, so it could be assigned";
                break;
            case Kind::Read:
            // Both kinds take the same path up to the comparison at the end, so a Write name has
            // to be readable as well.
            case Kind::Write:
            {
                const FieldInfo* f = cls->FindField(name);
                ASSERT_NE(f, nullptr) << what << " is not bound";
                EXPECT_TRUE(HasAccess(*f, Access::ScriptRead)) << what << " is not readable";
                // Assignment needs both the access bit and a setter. A field marked ScriptWrite
                // without a setter counts as read-only here.
                const bool writable = HasAccess(*f, Access::ScriptWrite) && f->set;
                // Fails in both directions: AppConst.UserId has to give true and AppConst.WebUrl
                // false, so a field that gains write access is caught just like one that loses it.
                EXPECT_EQ(writable, group.kind == Kind::Write)
                    << what << (writable ? " can be assigned" : " cannot be assigned");
                break;
            }
            }
        }
    }
}

} // namespace
