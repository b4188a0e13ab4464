/*
 * Drives the loading panel from facade messages. Awake subscribes the view, and OnMessage turns
 * each body into text and passes it to the handler for its name. The start handler creates the
 * panel and keeps handles to its label and slider, which the progress handlers look up on each
 * use; the end handler destroys the panel and clears the handles. Progress that arrives while no
 * panel is up is dropped.
 */
#include "startup/AppView.h"

#include "assets/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup/NotiConst.h"

#include <charconv>
#include <cmath>

namespace Tessary
{

namespace
{

// Senders use different body types, so each is tried in turn. Of a progress body only the notice
// is taken, and an unknown body gives empty text.
std::string TextOf(const Message& message)
{
    if (const auto* s = message.BodyAs<std::string>())
        return *s;
    if (const auto* c = message.BodyAs<const char*>())
        return *c ? *c : "";
    if (const auto* p = message.BodyAs<NotiConst::MsgProgress>())
        return p->notice;
    return {};
}

} // namespace

std::vector<std::string> AppView::MessageList()
{
    return {NotiConst::LOADING_START,  NotiConst::LOADING_PROGRESS, NotiConst::LOADING_END,
            NotiConst::UPDATE_EXTRACT, NotiConst::UPDATE_PROGRESS,  NotiConst::UPDATE_MESSAGE,
            NotiConst::UPDATE_DOWNLOAD};
}

void AppView::Awake()
{
    // Removing first keeps an earlier registration of this view from standing beside the new one.
    RemoveMessage(this, MessageList());
    RegisterMessage(this, MessageList());
}

// Subscribed names without a branch here, such as UPDATE_DOWNLOAD, are ignored.
void AppView::OnMessage(const Message& message)
{
    const std::string& name = message.GetName();
    if (name == NotiConst::LOADING_START)
        LoadingStart(TextOf(message));
    else if (name == NotiConst::LOADING_PROGRESS || name == NotiConst::UPDATE_MESSAGE)
        LoadingProgress(TextOf(message));
    else if (name == NotiConst::LOADING_END)
        LoadingEnd();
    else if (name == NotiConst::UPDATE_PROGRESS)
        UpdateProgress(TextOf(message));
}

void AppView::LoadingStart(const std::string&)
{
    // A start can be announced again while the panel is up, as GameManager does when it reports a
    // failure; the existing panel then stays.
    if (panel.Get())
        return;
    auto* res = dynamic_cast<ResourceManager*>(GetResManager());
    engine::Object* original = res ? res->ResourceLoad("PanelLoading") : nullptr;
    if (!original)
    {
        engine::Log::Warning("AppView: no built-in template PanelLoading; the loading panel is not shown");
        return;
    }
    engine::SceneObject* canvas = engine::SceneObject::FindWithTag("Canvas");
    // Without an object tagged "Canvas" the panel is created with no parent.
    engine::SceneObject* instance =
        engine::InstantiateAny(original, canvas ? canvas->GetTransform() : nullptr);
    if (!instance)
        return;
    instance->SetName("PanelLoading");
    panel = engine::Handle<engine::SceneObject>(instance);
    // The template is content: its own label and slider are the ones to drive.
    text = engine::Handle<engine::Text>(instance->GetComponentInChildren<engine::Text>(true));
    progress = engine::Handle<engine::Slider>(instance->GetComponentInChildren<engine::Slider>(true));
}

void AppView::LoadingProgress(const std::string& msg)
{
    if (engine::Text* t = text.Get())
        t->SetText(msg);
}

void AppView::UpdateProgress(const std::string& msg)
{
    engine::Slider* s = progress.Get();
    if (!s)
        return;
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(msg.data(), msg.data() + msg.size(), value);
    // The whole text must be one finite number: "0.5" moves the slider, while "50%" stops at the
    // percent sign and is ignored. from_chars also reads "inf" and "nan", hence the isfinite test.
    if (ec == std::errc() && ptr == msg.data() + msg.size() && std::isfinite(value))
        s->SetValue(value);
}

void AppView::LoadingEnd()
{
    if (engine::SceneObject* p = panel.Get())
        if (engine::World* world = engine::World::Current())
            world->DestroyNow(p);
    // Cleared even when there was no panel or no world, so the next start builds a fresh one.
    panel = {};
    text = {};
    progress = {};
}

TESSARY_REFLECT(AppView)
{
    using namespace engine::reflect;
    // Scripts can call the handlers directly by these names, without sending a message.
    Register<AppView>("AppView")
        .Base<View>()
        .Method("LoadingStart", &AppView::LoadingStart, {"data"})
        .Method("LoadingProgress", &AppView::LoadingProgress, {"msg"})
        .Method("UpdateProgress", &AppView::UpdateProgress, {"msg"})
        .Method("LoadingEnd", &AppView::LoadingEnd)
        .Method("PassUpdate", &AppView::PassUpdate);
}

} // namespace Tessary
