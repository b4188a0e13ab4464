// A desktop application in a temporary folder for the startup tests: its streaming content, the
// data folder, an archive writer, and a view that records the messages it is sent.
#pragma once

#include "engine/content/ContentTestSupport.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"
#include "framework/View.h"
#include "startup/NotiConst.h"
#include "support/TestWorld.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessary::testing
{
using namespace engine::testing;

// The bytes of a "data.korvane" holding `entries` in order.
inline std::vector<uint8_t> Korvane(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<uint8_t> out;
    // Appends the low n bytes of v, least significant first, whatever the byte order of the host:
    // le(5, 2) gives 05 00. Higher bytes are dropped, so a name has to stay below 65536 bytes for
    // its two-byte length.
    auto le = [&](uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // The layout has no padding: a four-byte count, then for each entry a two-byte name length,
    // the name, a four-byte size and the data. The single entry a.txt with "x" takes 4 + 2 + 5 + 4
    // + 1 = 16 bytes.
    le(uint32_t(entries.size()), 4);
    for (const auto& [name, data] : entries)
    {
        le(uint32_t(name.size()), 2);
        out.insert(out.end(), name.begin(), name.end());
        le(uint32_t(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

inline std::string ReadText(const std::string& path)
{
    auto b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

struct Recorded
{
    std::string name;
    std::string text;
    // Stays at -1 for a message without progress, since 0 could be a real value.
    float progress = -1.0f;
};

// Records every message of the loading list, in order.
class RecorderView : public View
{
public:
    // Shared by all recorders and not owned: it points into the living StartupApp, so only one of
    // those can record at a time.
    static inline std::vector<Recorded>* sink = nullptr;
    void Awake() override
    {
        RegisterMessage(this,
                        {NotiConst::LOADING_START, NotiConst::LOADING_PROGRESS, NotiConst::UPDATE_MESSAGE,
                         NotiConst::LOADING_END, NotiConst::UPDATE_PROGRESS});
    }
    void OnMessage(const Message& m) override
    {
        if (!sink)
            return;
        Recorded r{m.GetName(), {}, -1.0f};
        // A body of any other type is still recorded, by name alone.
        if (auto* s = m.BodyAs<std::string>())
            r.text = *s;
        else if (auto* p = m.BodyAs<NotiConst::MsgProgress>())
        {
            r.text = p->notice;
            r.progress = p->progress;
        }
        sink->push_back(r);
    }
};

struct StartupApp
{
    TempFolder dir;
    TestWorld world;
    std::vector<Recorded> messages;

    StartupApp()
    {
        std::string error;
        engine::Platform::Configure({dir / "app", dir / "data", "desktop"}, error);
        AppConst::ClearSettings();
        AppConst::Reset();
        AppFacade::Reset();
        RecorderView::sink = &messages;
    }
    ~StartupApp()
    {
        // Cleared first, because messages is destroyed before world, and a view that is still
        // alive must not write into it.
        RecorderView::sink = nullptr;
        AppFacade::Reset();
        // Reset alone keeps applied settings, which UpdateRun relies on, so they are dropped
        // explicitly to keep them out of the next test.
        AppConst::ClearSettings();
        AppConst::Reset();
        engine::Platform::Reset();
    }

    std::string Streaming(const std::string& name) const { return dir / ("app/StreamingAssets/" + name); }
    std::string Data(const std::string& name = {}) const { return AppConst::DataPath() + name; }
    void Package(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& stamp)
    {
        WriteBytes(Streaming("data.korvane"), Korvane(entries));
        WriteBytes(Streaming("fileInfoMD5.korvaneinfo"), Bytes(stamp));
    }
    // The "GameManager" object with the recorder; managers are added by the test.
    engine::SceneObject* Host()
    {
        engine::SceneObject* host = engine::SceneObject::Find("GameManager");
        if (!host)
        {
            // The recorder goes on when the object is created, before any manager, so messages
            // sent while a manager starts are kept. Later calls find the same object and add no
            // second recorder.
            host = world.Create("GameManager");
            host->AddComponent<RecorderView>();
        }
        return host;
    }
    std::vector<Recorded> Named(const std::string& name) const
    {
        std::vector<Recorded> out;
        for (const Recorded& r : messages)
            if (r.name == name)
                out.push_back(r);
        return out;
    }
};

} // namespace Tessary::testing
