// The manager that runs the content pipeline of the startup: patch folder, first-run extraction,
// the update from the content server, the bundle manifest, then the scripts' entry; and the
// restart the scripts ask for with "RebootGame".
#pragma once
#include "engine/scene/Handle.h"
#include "engine/scene/Task.h"
#include "framework/Manager.h"
#include "framework/Message.h"
#include "framework/NotiData.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class ScriptComponent;
}

namespace Tessary
{

class LuaManager;

class GameManager : public Manager
{
public:
    // Shown on the loading view's label when a step ends the startup.
    static constexpr const char* EXTRACT_FAILED = "解压失败!>";
    static constexpr const char* PATCH_FAILED = "补丁信息损坏!>";
    static constexpr const char* UPDATE_FAILED = "更新失败!>";

    void Awake() override;
    void OnDestroy() override;

    void Init();
    void OnMessage(const Message& message);

    // False (logged, and shown on the label) when the packaged description is damaged.
    bool CheckPatchFile();
    void CheckExtractResource();
    engine::Task OnExtractResource();
    engine::Task OnUpdateResource();
    engine::Task OnResourceInited();
    engine::Task OnResourceReload();
    void OnInitialize();

    // `root` is the folder the file must stay in (the data folder).
    void BeginDownload(const std::string& url, const std::string& file, const std::string& digest = {},
                       const std::string& root = {});
    // Files the update fetches at once, each on its own connection.
    static constexpr size_t DOWNLOADS_AT_ONCE = 4;
    // Files handed to the worker before the earliest of them has been taken back: when a connection
    // frees, the worker has the next file at hand instead of waiting for the main thread's next frame.
    static constexpr size_t DOWNLOADS_QUEUED = 4 * DOWNLOADS_AT_ONCE;
    // A listed path as a URL path: each segment percent-encoded, "/" kept.
    static std::string PercentEncodePath(std::string_view path);
    bool IsDownOK(const std::string& file) const;
    void OnThreadCompleted(const NotiData& data);
    void OnUpdateFailed(const std::string& file);

    std::vector<std::string> downloadFiles;

    // Where the pipeline stopped, for tests and the player: empty while it runs or after success.
    const std::string& FailureText() const { return m_Failure; }
    bool ScriptsStarted() const { return m_ScriptsStarted; }

private:
    // Runs the script "Main" and calls Main.main; a failure of either ends the run.
    void RunMain(LuaManager& lua);
    void StartPipelineTask(engine::Task task);
    void Fail(const std::string& labelText, const std::string& logText);
    // A headless run ends with status 1 once the startup has failed; a window stays up.
    void EndFailedStart();
    void Send(const char* name, std::string text);

    engine::Handle<engine::ScriptComponent> m_Tasks;
    std::set<std::string> m_FailedDownloads;
    std::string m_Failure;
    std::string m_Message;
    bool m_ScriptsStarted = false;
};

} // namespace Tessary
