/*
 * Resolves UI elements by name or path and then measures or clicks them. Awake publishes the
 * helper and the overlay camera, which the position methods need, so they depend on it having run.
 * Both the position methods and tryClick go through findUi, which searches under the guide root
 * and then the whole scene. A click on an event listener is spread over two frames by a task,
 * while buttons and toggles react at once.
 */
#include "ui/KvGuideHelper.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "scene/CameraLinks.h"
#include "ui/KvToggle.h"
#include "ui/UIEventListener.h"

namespace game
{

KvGuideHelper::KvGuideHelper()
{
    SetName("KvGuideHelper");
}

void KvGuideHelper::Awake()
{
    // The newest helper replaces the earlier one in Instance. Without a guide root the camera slot
    // stays as it was, so the error below then appears only when no earlier camera is set either.
    Instance = engine::Handle<KvGuideHelper>(this);
    if (engine::Transform* root = guideRoot.Get())
        SetUiCamera(root->GetSceneObject()->GetComponentInChildren<engine::Camera>(false));
    if (!UiCamera())
        engine::Log::Error("KvGuideHelper not ready.");
}

bool KvGuideHelper::uiExists(const std::string& uiName) const
{
    // Looks only under the guide root, while findUi goes on to the whole scene, so this can be
    // false for a name that findUi resolves.
    engine::Transform* root = guideRoot.Get();
    return root && !uiName.empty() && root->Find(uiName) != nullptr;
}

engine::Transform* KvGuideHelper::findUi(const std::string& uiName) const
{
    if (uiName.empty())
        return nullptr;
    if (engine::Transform* root = guideRoot.Get())
        if (engine::Transform* t = root->Find(uiName))
            return t;
    engine::SceneObject* o = engine::SceneObject::Find(uiName);
    return o ? o->GetTransform() : nullptr;
}

// Gives (0, 0) when the element or the rectangle is missing or the projection fails, so that value
// alone does not prove the element was found.
engine::Vector2 KvGuideHelper::getUiPosition(const std::string& uiName, engine::RectTransform* trans,
                                             engine::Camera* camera) const
{
    engine::Transform* element = findUi(uiName);
    if (!element)
        return engine::Vector2(0.0f);
    const engine::Vector2 screen =
        engine::RectConversions::WorldToScreenPoint(camera, element->GetPosition());
    engine::Vector2 local(0.0f);
    if (!trans || !engine::RectConversions::ScreenPointToRectangle(trans, screen, UiCamera(), local))
        return engine::Vector2(0.0f);
    return local;
}

engine::Vector2 KvGuideHelper::getUiPosition(const std::string& uiName, engine::RectTransform* trans) const
{
    return getUiPosition(uiName, trans, UiCamera());
}

// A plain transform is first taken to its rectangle transform. Any other component leaves rect
// null, and the result is then (0, 0).
engine::Vector2 KvGuideHelper::getUiPositionOf(const std::string& uiName, engine::Component* trans,
                                               engine::Camera* camera) const
{
    engine::RectTransform* rect = dynamic_cast<engine::RectTransform*>(trans);
    if (!rect)
        if (auto* plain = dynamic_cast<engine::Transform*>(trans))
            rect = engine::RectTransform::Of(plain);
    return getUiPosition(uiName, rect, camera);
}

engine::Vector2 KvGuideHelper::getUiPositionOf(const std::string& uiName, engine::Component* trans) const
{
    return getUiPositionOf(uiName, trans, UiCamera());
}

void KvGuideHelper::tryClick(const std::string& uiName)
{
    engine::Transform* element = findUi(uiName);
    if (!element)
        return;
    engine::SceneObject* o = element->GetSceneObject();
    // One click goes to a single widget, tried in this order: listener, button, KvToggle, engine
    // toggle. An object with both a listener and a button gets only the press and release, and its
    // onClick is not invoked from here.
    if (auto* listener = o->GetComponent<UIEventListener>())
    {
        engine::PointerEvent press(engine::EventSystem::Current());
        listener->OnPointerDown(press);
        // Scripts that follow a guided click listen to press and release, never to the click.
        StartTask(ReleaseNextFrame(engine::Handle<UIEventListener>(listener)));
        return;
    }
    if (auto* button = o->GetComponent<engine::Button>())
    {
        button->onClick.Invoke();
        return;
    }
    if (auto* toggle = o->GetComponent<KvToggle>())
    {
        toggle->SetIsOn(!toggle->GetIsOn());
        return;
    }
    if (auto* toggle = o->GetComponent<engine::Toggle>())
    {
        toggle->SetIsOn(!toggle->GetIsOn());
        return;
    }
    engine::Log::Warning("KvGuideHelper: can't click any widget");
}

// The listener is held by handle because it may be destroyed or disabled in the frame between
// press and release; in either case no release is sent.
engine::Task KvGuideHelper::ReleaseNextFrame(engine::Handle<UIEventListener> listener)
{
    co_await engine::NextFrame{};
    UIEventListener* l = listener.Get();
    if (!l || !l->IsEnabled())
        co_return;
    engine::PointerEvent release(engine::EventSystem::Current());
    l->OnPointerUp(release);
}

} // namespace game

TESSARY_REFLECT(KvGuideHelper)
{
    using namespace engine::reflect;
    using game::KvGuideHelper;
    // Scripts see two getUiPosition overloads, but both are bound to getUiPositionOf, which
    // accepts a general component where the C++ overloads want a rectangle transform.
    Register<KvGuideHelper>("KvGuideHelper")
        .Base<engine::Component>()
        .Field("guideRoot", &KvGuideHelper::guideRoot)
        .StaticProperty("Instance", &KvGuideHelper::GetInstance, &KvGuideHelper::SetInstance, Access::Script)
        // The guide overlay's camera: the first camera under the guide root of the last helper
        // created with one. The scene objects own the slot because they project through it.
        .StaticProperty("uiCamera", &game::UiCamera, &game::SetUiCamera, Access::Script)
        .Method("uiExists", &KvGuideHelper::uiExists)
        .Method("findUi", &KvGuideHelper::findUi)
        .Method("getUiPosition", static_cast<engine::Vector2 (KvGuideHelper::*)(
                                     const std::string&, engine::Component*, engine::Camera*) const>(
                                     &KvGuideHelper::getUiPositionOf))
        .Method("getUiPosition",
                static_cast<engine::Vector2 (KvGuideHelper::*)(const std::string&, engine::Component*) const>(
                    &KvGuideHelper::getUiPositionOf))
        .Method("tryClick", &KvGuideHelper::tryClick);
}
