#include "startup/GameManager.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/StartupTimes.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/ScriptComponent.h"
#include "engine/scene/World.h"
#include "files/MD5Encrypt.h"
#include "files/Tools.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"
#include "framework/AssetBundleManager.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "framework/ThreadManager.h"
#include "scripting/LuaBehaviour.h"
#include "scripting/Util.h"
#include "startup/DigestCache.h"
#include "startup/FilesList.h"
#include "startup/FilesListSignature.h"
#include "startup/KorvaneArchive.h"
#include "startup/LocalDigests.h"
#include "startup/NotiConst.h"
#include "startup/PatchDecision.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <vector>

namespace Tessary
{

namespace
{

constexpr const char* MANIFEST = "PublishAssets";

// Hands "RebootGame" to the game manager: the facade's receivers are views, the manager is not one.
class RebootCommand : public ControllerCommand
{
public:
    explicit RebootCommand(engine::Handle<GameManager> manager) : m_Manager(manager) {}
    void Execute(const Message& message) override
    {
        if (GameManager* gm = m_Manager.Get())
            gm->OnMessage(message);
    }

private:
    engine::Handle<GameManager> m_Manager;
};

// Year, minute, day, hour (12-hour clock), minute, second: it only has to change between updates.
std::string VersionToken()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%M%d%I%M%S", &local);
    return buf;
}

// A download must hash to its listed digest; the body is hashed as it arrives.
class DigestCheck : public ThreadManager::DownloadCheck
{
public:
    explicit DigestCheck(std::string listed) : m_Listed(std::move(listed)) {}
    void Feed(const char* data, size_t size) override { m_Stream.Update(data, size); }
    std::string Finish() override
    {
        std::string actual = m_Stream.Finish();
        return actual == m_Listed ? std::string() : "MD5 " + actual + " differs from the listed " + m_Listed;
    }

private:
    std::string m_Listed;
    MD5Stream m_Stream;
};

} // namespace

std::string GameManager::PercentEncodePath(std::string_view path)
{
    // Each segment of a listed path is data, not URL syntax: a space, "#", "?" or "%" in a name must
    // reach the server as the name, so everything but the unreserved characters is escaped and the
    // "/" between segments is kept.
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/')
            out.push_back(char(c));
        else
        {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

namespace
{

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The cache is a convenience: failing to keep it costs time on the next update, nothing else.
void SaveDigests(const DigestCache& cache, const std::string& dataPath)
{
    try
    {
        cache.Save(dataPath);
    }
    catch (const std::exception& e)
    {
        engine::Log::Warning("update: the digests of the local files are not kept: {}", e.what());
    }
}

} // namespace

void GameManager::Awake()
{
    Init();
}

void GameManager::OnDestroy()
{
    engine::Log::Info("~GameManager was destroyed");
}

void GameManager::Send(const char* name, std::string text)
{
    facade().SendMessageCommand(name, std::move(text));
}

void GameManager::StartPipelineTask(engine::Task task)
{
    if (engine::ScriptComponent* tasks = m_Tasks.Get())
        tasks->StartTask(std::move(task));
}

void GameManager::Fail(const std::string& labelText, const std::string& logText)
{
    engine::Log::Error("{}", logText);
    m_Failure = labelText;
    // The panel may not be up yet (a damaged description stops the startup before "LoadingStart").
    Send(NotiConst::LOADING_START, "正在准备游戏");
    Send(NotiConst::UPDATE_MESSAGE, labelText);
    EndFailedStart();
}

void GameManager::EndFailedStart()
{
    // The startup stops here and the label says why. Someone watching a window reads it; a headless
    // run would wait for ever, so it ends with a failure status for the pipeline that started it.
    if (engine::App::IsInteractive())
        return;
    engine::Log::Error("GameManager: the start failed ({}); the run ends", m_Failure);
    if (engine::World* world = engine::World::Current())
        world->RequestQuit(1);
}

void GameManager::Init()
{
    engine::SceneObject* host = GetSceneObject();
    host->SetSurvivesSceneChange(true);
    // Tasks live on a companion component: managers are plain components.
    m_Tasks = engine::Handle<engine::ScriptComponent>(host->AddComponent<engine::ScriptComponent>());
    bool patchOk = CheckPatchFile();
    engine::Handle<GameManager> self(this);
    facade().RegisterCommand(NotiConst::REBOOT_GAME,
                             [self] { return std::unique_ptr<ControllerCommand>(new RebootCommand(self)); });
    if (patchOk)
        CheckExtractResource();
    engine::Time::targetFrameRate = AppConst::GameFrameRate;
}

bool GameManager::CheckPatchFile()
{
    AppConst::Values& v = AppConst::Get();
    std::string description =
        Tools::ReadContentFileText(v.PatchFileName.empty() ? "patch_info.json" : v.PatchFileName);
    std::string record = Tools::ReadAllText(v.PatchRecordFile);
    PatchDecision d;
    try
    {
        d = PatchDecision::Decide(description, record);
    }
    catch (const std::exception& e)
    {
        v.ReleasePathRoot = AppConst::PatchDataPath();
        Fail(PATCH_FAILED + std::string(e.what()), std::string("CheckPatchFile: ") + e.what());
        return false;
    }
    if (!d.recordProblem.empty())
        engine::Log::Warning("patch record {} is damaged ({}); it counts as absent", v.PatchRecordFile,
                             d.recordProblem);
    if (d.hasDescription)
    {
        v.patchRoot = std::to_string(d.baseId) + "/";
        if (d.deleteBase)
        {
            std::string stale = AppConst::DataPath() + std::to_string(*d.deleteBase) + "/";
            if (Tools::ExistsDirectory(stale))
                Tools::DeleteDirectory(stale);
        }
    }
    v.ReleasePathRoot = AppConst::PatchDataPath();
    engine::Log::Info("patchRoot:{}", AppConst::PatchDataPath());
    return true;
}

void GameManager::CheckExtractResource()
{
    Send(NotiConst::LOADING_START, "正在准备游戏");
    StartPipelineTask(OnExtractResource());
}

namespace
{
// `path` (the data folder or a folder below it) as a confined folder whose own parts, below the
// folder the host was given, are opened without following links.
engine::ConfinedFolder DataFolder(const std::string& path)
{
    std::string given = AppConst::DataPath();
    while (!given.empty() && given.back() == '/')
        given.pop_back();
    const size_t slash = given.rfind('/');
    const std::string trusted = slash == std::string::npos ? std::string(".") : given.substr(0, slash + 1);
    if (path.compare(0, trusted.size(), trusted) != 0)
        return engine::ConfinedFolder(path);
    return engine::ConfinedFolder(trusted, std::string_view(path).substr(trusted.size()));
}
} // namespace

engine::Task GameManager::OnExtractResource()
{
    engine::Log::Info("------> extract start <------");
    const std::string dataPath = AppConst::PatchDataPath();
    const std::string contentUrl = AppConst::AppContentPath();
    // The folder the host was given may hold links; the data folder inside it ("game/" and the
    // patch folder) is ours, and one of its folders being a link would carry every file elsewhere.
    const engine::ConfinedFolder data = DataFolder(dataPath);
    try
    {
        data.OpenRoot();
    }
    catch (const std::exception& e)
    {
        Fail(EXTRACT_FAILED + dataPath, std::string("extract failed: ") + e.what());
        co_return;
    }
    co_await engine::NextFrame{};

    const std::string stampUrl = contentUrl + AppConst::FinalSingleFileInfoMD5;
    const std::string savedStampPath = dataPath + AppConst::FinalSingleFileInfoMD5;
    bool hasSaved = IsFile(savedStampPath);
    std::string savedStamp = hasSaved ? Tools::ReadAllText(savedStampPath) : std::string();
    auto stampRead = engine::UrlRead::Start(stampUrl);
    co_await stampRead;
    std::string packagedStamp = stampRead->Failed() ? std::string() : stampRead->text();
    // Without a packaged stamp nothing says which content is unpacked, so the archive is unpacked
    // on every start rather than never again.
    const bool stamped = !packagedStamp.empty();
    if (!stamped)
        engine::Log::Warning("the packaged version stamp {} is missing or empty{}; the content is unpacked "
                             "on every start",
                             stampUrl, stampRead->Failed() ? " (" + stampRead->error() + ")" : std::string());
    stampRead->Dispose();
    stampRead.reset();
    if (stamped && hasSaved && savedStamp == packagedStamp)
    {
        StartPipelineTask(OnUpdateResource());
        co_return;
    }

    // Streamed in bounded pieces, from a plain file or the package entry alike, so unpacking takes the
    // same small buffer whatever the archive's size.
    const std::string archiveUrl = contentUrl + AppConst::FinalSingleFile;
    std::unique_ptr<KorvaneArchive> archive;
    std::string error;
    try
    {
        archive = KorvaneArchive::Open(archiveUrl);
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }

    int idx = 0, curIndex = 0, count = 0;
    if (archive)
    {
        try
        {
            // The old stamp goes first: a run stopped half-way must not find it next time.
            if (hasSaved)
                std::filesystem::remove(savedStampPath);
            count = archive->ReadCount();
            for (int i = 0; i < count; ++i)
            {
                const KorvaneArchive::Entry entry = archive->ReadEntry();
                engine::ConfinedFolder::File file = data.Create(entry.name);
                for (auto piece = archive->ReadData(); !piece.empty(); piece = archive->ReadData())
                    file.Write(piece.data(), piece.size());
                file.Commit();
                ++curIndex;
                if (idx++ > 10)
                {
                    idx = 0;
                    float progress = float(curIndex) / float(count);
                    NotiConst::MsgProgress msg{fmt::format("正在解压:({}%)", int(progress * 100.0f)),
                                               progress};
                    facade().SendMessageCommand(NotiConst::LOADING_PROGRESS, msg);
                    co_await engine::NextFrame{};
                }
            }
            archive->Close();
            if (stamped)
                data.WriteWhole(AppConst::FinalSingleFileInfoMD5, packagedStamp.data(), packagedStamp.size());
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
    }
    if (!error.empty())
    {
        if (archive)
            archive->Close();
        Fail(EXTRACT_FAILED + error, "extract failed after " + std::to_string(curIndex) + " of " +
                                         std::to_string(count) + " entries: " + error);
        co_return;
    }
    StartPipelineTask(OnUpdateResource());
}

engine::Task GameManager::OnUpdateResource()
{
    const AppConst::Values& settings = AppConst::Get();
    if (!settings.UpdateMode)
    {
        StartPipelineTask(OnResourceInited());
        co_return;
    }
    ThreadManager* worker = facade().AddManager<ThreadManager>(ManagerName::Thread);
    if (!worker)
    {
        engine::Log::Error("update: the download worker could not be registered");
        OnUpdateFailed("");
        co_return;
    }
    worker->SetStallSeconds(settings.UpdateStallSeconds);
    worker->SetMinBytesPerSecond(settings.UpdateMinBytesPerSecond);
    worker->SetMaxFileBytes(settings.UpdateMaxFileBytes);
    worker->SetConnections(int(DOWNLOADS_AT_ONCE));
    worker->SetCheck(
        [](const ThreadEvent& item) -> std::unique_ptr<ThreadManager::DownloadCheck>
        {
            const std::string* digest =
                item.evParams.size() > 2 ? std::any_cast<std::string>(&item.evParams[2]) : nullptr;
            if (!digest || digest->empty())
                return nullptr;
            return std::make_unique<DigestCheck>(*digest);
        });

    const std::string dataPath = AppConst::PatchDataPath();
    const std::string base = settings.WebUrl;
    m_Message.clear();
    const std::string token = VersionToken();
    const std::string listUrl = base + "files.txt?v=" + token;
    engine::Log::Warning("LoadUpdate---->>>{}", listUrl);
    auto read = engine::UrlRead::Start(listUrl);
    co_await read;
    if (read->Failed())
    {
        engine::Log::Error("update: files list not reachable: {}", read->error());
        OnUpdateFailed("");
        co_return;
    }
    std::string listText = read->text();
    read->Dispose();

    if (!settings.UpdatePublicKey.empty())
    {
        auto sigRead = engine::UrlRead::Start(base + "files.txt.sig?v=" + token);
        co_await sigRead;
        bool valid = !sigRead->Failed() &&
                     FilesListSignature::Verify(listText, sigRead->text(), settings.UpdatePublicKey);
        if (!valid)
        {
            engine::Log::Error("update: files.txt has no valid signature files.txt.sig{}",
                               sigRead->Failed() ? ": " + sigRead->error() : std::string());
            OnUpdateFailed("files.txt.sig");
            co_return;
        }
    }

    try
    {
        DataFolder(dataPath).WriteWhole("files.txt", listText.data(), listText.size());
    }
    catch (const std::exception& e)
    {
        engine::Log::Error("update: {}", e.what());
        OnUpdateFailed("files.txt");
        co_return;
    }
    FilesList list = FilesList::Parse(listText);
    for (const std::string& line : list.rejected)
        engine::Log::Warning("update: files.txt line leaves the data folder, skipped: {}", line);

    // A list that names the cache file itself gets no cache: the listed file wins.
    const bool cached =
        std::none_of(list.items.begin(), list.items.end(),
                     [](const FilesList::Item& item) { return item.path == DigestCache::FILE_NAME; });
    LocalDigests digests(list, dataPath, cached ? DigestCache::Load(dataPath) : DigestCache());
    // What is learnt about the local files is kept, also when the update ends early.
    struct KeepDigests
    {
        DigestCache known;
        const std::string& dataPath;
        bool enabled;
        bool changed = false;
        ~KeepDigests()
        {
            if (enabled && changed)
                SaveDigests(known, dataPath);
        }
    } keep{{}, dataPath, cached};
    // Several files are fetched at once (the worker keeps a connection for each); they are started
    // and announced in list order, and their completions are taken in list order, so the messages
    // and the failure that ends the update are those of a walk one file at a time.
    std::deque<size_t> inflight;
    auto inFlight = [&](const std::string& path)
    {
        return std::any_of(inflight.begin(), inflight.end(),
                           [&](size_t k) { return list.items[k].path == path; });
    };
    const auto frameTime = std::chrono::microseconds(1000000 / std::max(1, engine::Time::targetFrameRate));
    size_t i = 0;
    while (i < list.items.size() || !inflight.empty())
    {
        while (!inflight.empty())
        {
            const FilesList::Item& done = list.items[inflight.front()];
            const std::string donePath = dataPath + done.path;
            if (m_FailedDownloads.count(donePath))
            {
                OnUpdateFailed(done.path);
                co_return;
            }
            if (!IsDownOK(donePath))
                break;
            if (auto identity = DigestCache::Identify(donePath); identity && !done.digest.empty())
            {
                keep.known.Record(done.path, *identity, done.digest);
                keep.changed = true;
            }
            inflight.pop_front();
        }
        if (i < list.items.size() && inflight.size() < DOWNLOADS_QUEUED && !inFlight(list.items[i].path))
        {
            const FilesList::Item& item = list.items[i];
            // A short wait keeps the walk from losing a frame to a file still being hashed; a long
            // file lets the frames (and the loading view) go on.
            if (!digests.WaitReady(i, std::chrono::milliseconds(inflight.empty() ? 4 : 0)))
            {
                co_await engine::EndOfFrame{};
                continue;
            }
            const LocalDigests::Result& local = digests.Get(i);
            ++i;
            if (!local.error.empty())
                engine::Log::Warning("update: {}", local.error);
            if (!local.digest.empty())
            {
                keep.known.Record(item.path, *local.identity, local.digest);
                keep.changed |= local.hashed;
                if (local.digest == item.digest)
                    continue;
            }
            const std::string localPath = dataPath + item.path;
            const std::string fileUrl = base + PercentEncodePath(item.path) + "?v=" + token;
            engine::Log::Info("{}", fileUrl);
            m_Message = "downloading>>" + fileUrl;
            Send(NotiConst::UPDATE_MESSAGE, m_Message);
            BeginDownload(fileUrl, localPath, item.digest, dataPath);
            inflight.push_back(i - 1);
            continue;
        }
        if (inflight.empty())
            continue;
        // Only the worker can move the update on: sleep until it posts or a frame's time has passed,
        // rather than spinning through empty frames.
        engine::MainThreadDispatcher::Instance().WaitForPost(frameTime);
        co_await engine::EndOfFrame{};
    }
    co_await engine::EndOfFrame{};
    m_Message = "更新完成!!";
    Send(NotiConst::UPDATE_MESSAGE, m_Message);
    // The update is the part of the content phase that depends on the server: shown on its own.
    engine::StartupTimes::EndPhase("update");
    StartPipelineTask(OnResourceInited());
}

void GameManager::BeginDownload(const std::string& url, const std::string& file, const std::string& digest,
                                const std::string& root)
{
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {url, file, digest, root};
    auto* worker = dynamic_cast<ThreadManager*>(GetThreadManager());
    if (!worker)
    {
        m_FailedDownloads.insert(file);
        return;
    }
    engine::Handle<GameManager> self(this);
    worker->AddEvent(std::move(ev),
                     [self](const NotiData& data)
                     {
                         if (GameManager* gm = self.Get())
                             gm->OnThreadCompleted(data);
                     });
}

bool GameManager::IsDownOK(const std::string& file) const
{
    for (const std::string& f : downloadFiles)
        if (f == file)
            return true;
    return false;
}

void GameManager::OnThreadCompleted(const NotiData& data)
{
    const std::string* path = std::any_cast<std::string>(&data.evParam);
    if (data.evName == NotiConst::UPDATE_DOWNLOAD && path)
        downloadFiles.push_back(*path);
    else if (data.evName == ThreadManager::DOWNLOAD_FAILED && path)
        m_FailedDownloads.insert(*path);
}

void GameManager::OnUpdateFailed(const std::string& file)
{
    m_Failure = UPDATE_FAILED + file;
    Send(NotiConst::UPDATE_MESSAGE, m_Failure);
    EndFailedStart();
}

engine::Task GameManager::OnResourceInited()
{
    if (auto* abm = dynamic_cast<AssetBundleManager*>(GetAssetBundleManager()))
        if (auto op = abm->Initialize(MANIFEST))
            co_await op;
    OnInitialize();
}

void GameManager::OnInitialize()
{
    auto* lua = GetLuaManager();
    if (!lua)
    {
        engine::Log::Error("GameManager: no LuaManager to start the scripts");
        return;
    }
    engine::StartupTimes::EndPhase("content");
    lua->InitStart();
    engine::StartupTimes::EndPhase("Lua start");
    LuaBehaviour::initialize = true;
    RunMain(*lua);
    engine::StartupTimes::EndPhase("Main.main");
    engine::StartupTimes::LogOnce();
}

void GameManager::RunMain(LuaManager& lua)
{
    // A game whose entry script is broken cannot be played: end the run with a failure status (the
    // error itself is already in the log), so a build pipeline notices instead of a player waiting.
    auto fail = [](const char* what)
    {
        engine::Log::Error("GameManager: {}; the run ends", what);
        if (engine::World* world = engine::World::Current())
            world->RequestQuit(1);
    };
    if (!lua.DoFile("Main"))
        return fail("the script \"Main\" failed");
    m_ScriptsStarted = true;
    switch (lua.TryCallFunction("Main.main"))
    {
    case LuaManager::CallStatus::Done:
        break;
    case LuaManager::CallStatus::Missing:
        engine::Log::Warning("GameManager: the script \"Main\" defines no function Main.main (a global table "
                             "Main with a function main); nothing was started");
        break;
    case LuaManager::CallStatus::Failed:
        return fail("Main.main failed");
    }
}

engine::Task GameManager::OnResourceReload()
{
    if (auto* abm = dynamic_cast<AssetBundleManager*>(GetAssetBundleManager()))
        if (auto op = abm->Initialize(MANIFEST))
            co_await op;
    LuaBehaviour::initialize = true;
    auto* lua = GetLuaManager();
    if (!lua)
        co_return;
    lua->Restart();
    RunMain(*lua);
}

void GameManager::OnMessage(const Message& message)
{
    if (message.GetName() != NotiConst::REBOOT_GAME)
        return;
    engine::Log::Info("------> OnReboot <------");
    if (auto* abm = dynamic_cast<AssetBundleManager*>(GetAssetBundleManager()))
        abm->Unload(MANIFEST);
    if (!CheckPatchFile())
        return;
    StartPipelineTask(OnResourceReload());
}

TESSARY_REFLECT(GameManager)
{
    using namespace engine::reflect;
    Register<GameManager>("GameManager")
        .Base<Manager>()
        .Field("downloadFiles", &GameManager::downloadFiles, Access::ScriptRead)
        .Method("IsDownOK", &GameManager::IsDownOK)
        .Method("OnUpdateFailed", &GameManager::OnUpdateFailed);
}

} // namespace Tessary
