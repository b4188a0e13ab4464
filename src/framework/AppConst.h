// The host's settings record: fixed names of the content files, the switches that choose how content
// and scripts load, and the folders content is read from and written to. Formed once on first use
// from the platform folders (configure the platform first); the computed paths are evaluated on
// every read.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Tessary
{

class AppConst
{
public:
    // ---- fixed settings ----
    static constexpr const char* kSimulateAssetBundles = "SimulateAssetBundles";
    static constexpr bool SDKMode = false;
    static constexpr int TimerInterval = 1;
    static constexpr int GameFrameRate = 30;
    static constexpr const char* AppName = "Game";
    static constexpr const char* AppPath = "Game";
    static constexpr const char* AppResName = "Res";
    static constexpr const char* FrameWorkPath = "Tessary";
    static constexpr const char* AppPrefix = "Game_";
    static constexpr const char* ExtName = ".quenta3d";
    static constexpr const char* LuaExtName = ".bytes";
    static constexpr const char* LuaBundleName = "lua.quenta3d";
    static constexpr const char* AssetDir = "StreamingAssets";
    static constexpr const char* PublishAssetDir = "PublishAssets";
    static constexpr const char* FinalSingleFileExt = ".korvane";
    static constexpr const char* FinalSingleFile = "data.korvane";
    static constexpr const char* FinalSingleFileInfoExt = ".korvaneinfo";
    static constexpr const char* FinalSingleFileInfo = "fileInfo.korvaneinfo";
    static constexpr const char* FinalSingleFileInfoMD5 = "fileInfoMD5.korvaneinfo";
    static constexpr const char* BuildsName = "Builds";
    static constexpr const char* Builds = "Builds/";
    // The content server of a development machine; `WebUrl` starts with it.
    static constexpr const char* DEFAULT_WEB_URL = "http://127.0.0.1:6688/";

    // ---- switches and values, in the order they are formed ----
    struct Values
    {
        // Switches (read-only for scripts).
        bool UpdateMode = false;
        bool LuaByteMode = false;
        bool LuaBundleMode = true;
        bool assetExtract = false;
        std::string WebUrl = DEFAULT_WEB_URL;
        // A download slower than UpdateMinBytesPerSecond for this long fails the update.
        double UpdateStallSeconds = 30.0;
        uint64_t UpdateMinBytesPerSecond = 1;
        // A downloaded file larger than this fails the update at once (1 GiB).
        uint64_t UpdateMaxFileBytes = uint64_t(1) << 30;
        // Hex Ed25519 public key; when set, "files.txt" must come with a valid "files.txt.sig".
        std::string UpdatePublicKey;

        int m_SimulateAssetBundleInEditor = -1;
        std::string LuaTempDir;
        std::string UserId;        // script-writable
        int SocketPort = 0;        // script-writable
        std::string SocketAddress; // script-writable
        std::string FrameworkRoot;
        std::string AppRoot;
        std::string StreamingAssetsPath;
        std::string PublishAssetsPath;
        std::string EditorBuildsName;
        std::string EditorBuilds;
        std::string EditorBuildResourcePath;
        std::string ResourceNameSplit;
        std::string AssetName;
        std::string patchRoot;       // script-writable
        std::string ReleasePathRoot; // script-writable
        std::string PublishPathRoot;
        std::string PublishResourcePath;
        std::string ReleaseResourcePath;
        std::string PatchFileName;
        std::string PatchRecordFile; // script-writable
        std::string PatchTempPath;
    };

    // The record, formed on first use.
    static Values& Get();
    // Forms the record again from the current platform folders and the applied settings (a new
    // platform configuration; tests).
    static void Reset();

    // ---- computed paths ----
    static std::string DataPath();
    static std::string PatchDataPath();
    static std::string AppContentPath();
    static bool SimulateAssetBundleInEditor() { return false; }
    static void SetSimulateAssetBundleInEditor(bool) {}

    // The URL of the content file `name` by the lookup order: the plain file under the patch data
    // folder when it exists, else the packaged content.
    static std::string ContentUrl(const std::string& name);

    // The player's `--set NAME=VALUE`: UpdateMode, LuaBundleMode, LuaByteMode (true/false/1/0) and
    // WebUrl (an http:// or https:// address ending in "/"), UpdateStallSeconds (a positive number of
    // seconds), UpdateMinBytesPerSecond and UpdateMaxFileBytes (positive whole numbers) and UpdatePublicKey
    // (64 hex digits, or empty). Kept across Reset. False with a reason for an unknown name or a bad value.
    static bool ApplySetting(const std::string& name, const std::string& value, std::string& error);
    // "NAME=VALUE".
    static bool ApplySetting(const std::string& assignment, std::string& error);
    static void ClearSettings();

private:
    static void Form(Values& v);
    static std::map<std::string, std::string>& Settings();
};

} // namespace Tessary
