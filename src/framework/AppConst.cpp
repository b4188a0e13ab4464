/*
 * Holds the host's settings and derived folder paths in one record that is built on first use.
 * Settings given as text are checked by ApplySetting and kept in a separate map, so they can
 * arrive before the record exists and survive a Reset. Get creates the record, and Form replays
 * the map into it and then derives the paths from the platform's folders. The path functions
 * combine those values with the current platform, and the reflection block at the end exposes them
 * all to the engine's registry.
 */
#include "framework/AppConst.h"

#include "engine/core/StringUtil.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace Tessary
{

namespace
{
// A function-local static is built on first call, so the record can be reached even while other
// static objects are still being initialised.
std::unique_ptr<AppConst::Values>& Record()
{
    static std::unique_ptr<AppConst::Values> record;
    return record;
}

std::string LowerAppName()
{
    return engine::StringUtil::ToLower(AppConst::AppName);
}

// Ignores case and leaves `out` untouched when the text is no switch: "TRUE" and "1" give true,
// while "yes" returns false as a failure.
bool ParseSwitch(const std::string& value, bool& out)
{
    std::string v = engine::StringUtil::ToLower(value);
    if (v == "true" || v == "1")
        out = true;
    else if (v == "false" || v == "0")
        out = false;
    else
        return false;
    return true;
}
} // namespace

std::map<std::string, std::string>& AppConst::Settings()
{
    static std::map<std::string, std::string> settings;
    return settings;
}

// The record is stored before Form runs, because ApplySetting finds it through Record(). A nested
// Get() during Form would likewise return the half-filled record instead of recursing.
AppConst::Values& AppConst::Get()
{
    auto& record = Record();
    if (!record)
    {
        record = std::make_unique<Values>();
        Form(*record);
    }
    return *record;
}

// Destroys the record, so references obtained from Get() dangle afterwards. The next Get() builds
// a fresh one: the settings come back from the map, but values written straight into the old
// record are lost.
void AppConst::Reset()
{
    Record().reset();
}

void AppConst::Form(Values& v)
{
    std::string unused;
    // ApplySetting writes each pair back into the map being walked. That is harmless here because
    // the key already exists, so nothing is inserted and the iteration stays valid.
    for (const auto& [name, value] : Settings())
        ApplySetting(name, value, unused);
    const std::string& app = engine::Platform::applicationDataPath();
    v.m_SimulateAssetBundleInEditor = -1;
    v.LuaTempDir = "LuaTemp/";
    v.UserId.clear();
    v.SocketPort = 0;
    v.SocketAddress.clear();
    v.FrameworkRoot = app + "/" + FrameWorkPath;
    v.AppRoot = app + "/" + AppPath;
    v.StreamingAssetsPath = app + "/" + AssetDir + "/";
    v.PublishAssetsPath = app + "/" + PublishAssetDir;
    v.EditorBuildsName = BuildsName;
    v.EditorBuilds = v.EditorBuildsName + "/";
    v.EditorBuildResourcePath = v.AppRoot + "/" + AppResName + "/" + v.EditorBuilds;
    v.ResourceNameSplit = "_";
    v.AssetName = "Assets";
    v.patchRoot.clear();
    // DataPath() doesn't read the record, so it can be called while the record is being filled.
    // The release and patch paths below are built from this value once; changing ReleasePathRoot
    // later doesn't move them.
    v.ReleasePathRoot = DataPath();
    v.PublishPathRoot = v.PublishAssetsPath + "/";
    v.PublishResourcePath = engine::Platform::streamingAssetsPath() + "/" + Builds;
    v.ReleaseResourcePath = v.ReleasePathRoot + Builds;
    v.PatchFileName = "patch_info.json";
    v.PatchRecordFile = v.ReleasePathRoot + "patch_info.r";
    v.PatchTempPath = v.ReleasePathRoot + "_patchs/";
}

// Every branch ends in the lower-cased application name and "/", so callers append names directly.
std::string AppConst::DataPath()
{
    const std::string game = LowerAppName() + "/";
    switch (engine::Platform::platform())
    {
    case engine::PlatformKind::Android:
    case engine::PlatformKind::IOS:
        return engine::Platform::persistentDataPath() + "/" + game;
    case engine::PlatformKind::Editor:
    {
        const std::string& app = engine::Platform::applicationDataPath();
        // Keeps everything up to the last slash, which puts the data beside the application
        // folder: "/work/Game/Assets" has it at index 10 and leaves "/work/Game/". Without a slash
        // the result is a relative path.
        size_t slash = app.find_last_of('/');
        return (slash == std::string::npos ? std::string() : app.substr(0, slash + 1)) + game;
    }
    case engine::PlatformKind::Desktop:
        break;
    }
    // The desktop's fixed root "c:/" stands for the folder the player was given.
    return engine::Platform::desktopRoot() + game;
}

// No separator is added after patchRoot, so a patch folder has to bring its own trailing "/". The
// value is read on each call, so a change takes effect at once.
std::string AppConst::PatchDataPath()
{
    return DataPath() + Get().patchRoot;
}

// Each result is a URL prefix ending in "/". On Android the content sits inside the application
// package, hence the "jar:" form with "!/" between the archive and the entry path.
std::string AppConst::AppContentPath()
{
    const std::string& app = engine::Platform::applicationDataPath();
    switch (engine::Platform::platform())
    {
    case engine::PlatformKind::IOS:
        return "file://" + app + "/Raw/";
    case engine::PlatformKind::Android:
        return "jar:file://" + app + "!/assets/";
    default:
        return "file://" + Get().StreamingAssetsPath;
    }
}

// A file in the patch folder wins over the shipped one of the same name. The error_code overload
// makes a failed lookup fall back to the shipped content instead of throwing.
std::string AppConst::ContentUrl(const std::string& name)
{
    const std::string path = PatchDataPath() + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return "file:///" + path;
    return AppContentPath() + name;
}

// Checks the value first, then updates the record if there is one and stores the text in the map.
// A refused value changes neither and sets `error`; on success `error` is left as it was.
bool AppConst::ApplySetting(const std::string& name, const std::string& value, std::string& error)
{
    Values* v = Record().get();
    bool flag = false;
    if (name == "UpdateMode" || name == "LuaBundleMode" || name == "LuaByteMode")
    {
        if (!ParseSwitch(value, flag))
        {
            error = "setting " + name + " takes true or false, not " + value;
            return false;
        }
        // Picks the field to assign by name; the outer condition has already limited the name to
        // these three.
        if (v)
            (name == "UpdateMode"      ? v->UpdateMode
             : name == "LuaBundleMode" ? v->LuaBundleMode
                                       : v->LuaByteMode) = flag;
    }
    else if (name == "WebUrl")
    {
        // The prefix test comes first, so back() is never called on an empty value. The closing
        // "/" lets file names be appended directly.
        if (!(engine::StringUtil::StartsWith(value, "http://") ||
              engine::StringUtil::StartsWith(value, "https://")) ||
            value.back() != '/')
        {
            error = "setting WebUrl takes an http:// or https:// address ending in \"/\", not " + value;
            return false;
        }
        if (v)
            v->WebUrl = value;
    }
    else if (name == "UpdateStallSeconds")
    {
        char* end = nullptr;
        double seconds = std::strtod(value.c_str(), &end);
        // The end test refuses trailing text such as "30s". Writing the lower bound as a negated
        // comparison also refuses NaN, which compares false with everything, and the upper bound
        // refuses infinity.
        if (value.empty() || *end != '\0' || !(seconds > 0.0) || seconds > 86400.0)
        {
            error = "setting UpdateStallSeconds takes a positive number of seconds, not " + value;
            return false;
        }
        if (v)
            v->UpdateStallSeconds = seconds;
    }
    else if (name == "UpdateMinBytesPerSecond" || name == "UpdateMaxFileBytes")
    {
        uint64_t number = 0;
        // from_chars accepts no sign or leading space and reports overflow through `ec`. For "12k"
        // it parses 12 but stops at the "k", so the comparison with the end of the text refuses
        // the value.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number == 0)
        {
            error = "setting " + name + " takes a positive whole number, not " + value;
            return false;
        }
        if (v)
            (name == "UpdateMaxFileBytes" ? v->UpdateMaxFileBytes : v->UpdateMinBytesPerSecond) = number;
    }
    else if (name == "UpdatePublicKey")
    {
        // Starts from the length test, and each character can only turn it false. The cast is
        // needed because isxdigit is undefined for negative char values.
        bool hex = value.size() == 64;
        for (char c : value)
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!value.empty() && !hex)
        {
            error = "setting UpdatePublicKey takes 64 hex digits (an Ed25519 public key), not " + value;
            return false;
        }
        if (v)
            v->UpdatePublicKey = value;
    }
    else
    {
        error = "unknown setting " + name +
                " (UpdateMode, LuaBundleMode, LuaByteMode, WebUrl, UpdateStallSeconds, "
                "UpdateMinBytesPerSecond, UpdateMaxFileBytes, UpdatePublicKey)";
        return false;
    }
    Settings()[name] = value;
    return true;
}

// Splits at the first "=", so the value may contain more of them: "A=B=C" gives name "A" and value
// "B=C". An empty name is refused, while an empty value is passed on for the setting's own check.
bool AppConst::ApplySetting(const std::string& assignment, std::string& error)
{
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
    {
        error = "a setting is NAME=VALUE, not " + assignment;
        return false;
    }
    return ApplySetting(assignment.substr(0, eq), assignment.substr(eq + 1), error);
}

// Both steps are needed: an existing record would keep the old values, and a map left full would
// bring them back on the next Get().
void AppConst::ClearSettings()
{
    Settings().clear();
    Reset();
}

// Registers a property under the field's own name. The unary plus turns the lambda into a plain
// function pointer, and each read goes through Get(), so it sees the current record even after a
// Reset.
#define TESSARY_APPCONST_READ(field)                                                                         \
    StaticProperty(                                                                                          \
        #field, +[] { return AppConst::Get().field; })
// A write goes into the live record only, not into the settings map, so the next Reset discards
// it.
#define TESSARY_APPCONST_WRITE(field)                                                                        \
    StaticProperty(                                                                                          \
        #field, +[] { return AppConst::Get().field; },                                                       \
        +[](decltype(AppConst::Values::field) value) { AppConst::Get().field = value; })

TESSARY_REFLECT(AppConst)
{
    using namespace engine::reflect;
    // Constants are registered by value, and fields through accessors. DataPath and PatchDataPath
    // are computed on each read, so PatchDataPath follows a newly written patchRoot, while paths
    // stored by Form keep their value.
    Register<AppConst>("AppConst")
        .Doc("The host's settings and content folders.")
        .Constant("kSimulateAssetBundles", AppConst::kSimulateAssetBundles)
        .Constant("SDKMode", AppConst::SDKMode)
        .Constant("TimerInterval", AppConst::TimerInterval)
        .Constant("GameFrameRate", AppConst::GameFrameRate)
        .Constant("AppName", AppConst::AppName)
        .Constant("AppPath", AppConst::AppPath)
        .Constant("AppResName", AppConst::AppResName)
        .Constant("FrameWorkPath", AppConst::FrameWorkPath)
        .Constant("AppPrefix", AppConst::AppPrefix)
        .Constant("ExtName", AppConst::ExtName)
        .Constant("LuaExtName", AppConst::LuaExtName)
        .Constant("LuaBundleName", AppConst::LuaBundleName)
        .Constant("AssetDir", AppConst::AssetDir)
        .Constant("PublishAssetDir", AppConst::PublishAssetDir)
        .TESSARY_APPCONST_READ(WebUrl)
        .Constant("FinalSingleFileExt", AppConst::FinalSingleFileExt)
        .Constant("FinalSingleFile", AppConst::FinalSingleFile)
        .Constant("FinalSingleFileInfoExt", AppConst::FinalSingleFileInfoExt)
        .Constant("FinalSingleFileInfo", AppConst::FinalSingleFileInfo)
        .Constant("FinalSingleFileInfoMD5", AppConst::FinalSingleFileInfoMD5)
        .Constant("BuildsName", AppConst::BuildsName)
        .Constant("Builds", AppConst::Builds)
        .TESSARY_APPCONST_READ(UpdateMode)
        .TESSARY_APPCONST_READ(LuaByteMode)
        .TESSARY_APPCONST_READ(LuaBundleMode)
        .TESSARY_APPCONST_READ(assetExtract)
        .TESSARY_APPCONST_READ(m_SimulateAssetBundleInEditor)
        .TESSARY_APPCONST_READ(LuaTempDir)
        .TESSARY_APPCONST_WRITE(UserId)
        .TESSARY_APPCONST_WRITE(SocketPort)
        .TESSARY_APPCONST_WRITE(SocketAddress)
        .TESSARY_APPCONST_READ(FrameworkRoot)
        .TESSARY_APPCONST_READ(AppRoot)
        .TESSARY_APPCONST_READ(StreamingAssetsPath)
        .TESSARY_APPCONST_READ(PublishAssetsPath)
        .TESSARY_APPCONST_READ(EditorBuildsName)
        .TESSARY_APPCONST_READ(EditorBuilds)
        .TESSARY_APPCONST_READ(EditorBuildResourcePath)
        .TESSARY_APPCONST_READ(ResourceNameSplit)
        .TESSARY_APPCONST_READ(AssetName)
        .TESSARY_APPCONST_WRITE(patchRoot)
        .TESSARY_APPCONST_WRITE(ReleasePathRoot)
        .TESSARY_APPCONST_READ(PublishPathRoot)
        .TESSARY_APPCONST_READ(PublishResourcePath)
        .TESSARY_APPCONST_READ(ReleaseResourcePath)
        .TESSARY_APPCONST_READ(PatchFileName)
        .TESSARY_APPCONST_WRITE(PatchRecordFile)
        .TESSARY_APPCONST_READ(PatchTempPath)
        .StaticProperty("SimulateAssetBundleInEditor", &AppConst::SimulateAssetBundleInEditor,
                        &AppConst::SetSimulateAssetBundleInEditor)
        .StaticProperty("DataPath", &AppConst::DataPath)
        .StaticProperty("PatchDataPath", &AppConst::PatchDataPath)
        .StaticMethod("AppContentPath", &AppConst::AppContentPath);
}

} // namespace Tessary
