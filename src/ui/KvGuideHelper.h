// Serves the tutorial scripts: finds the UI element a guide step names by path, tells whether it
// exists, where it sits in the guide overlay's coordinates, and clicks it when the guide advances
// by itself. One helper sits in the scene with the overlay; scripts reach it through Instance.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/ScriptComponent.h"

#include <string>

namespace engine
{
class Camera;
class RectTransform;
class Transform;
} // namespace engine

namespace game
{

class UIEventListener;

class KvGuideHelper : public engine::ScriptComponent
{
public:
    KvGuideHelper();

    // The helper created last.
    static inline engine::Handle<KvGuideHelper> Instance;

    // Elements are looked up under it first; its subtree holds the overlay's camera.
    engine::Handle<engine::Transform> guideRoot;

    bool uiExists(const std::string& uiName) const;
    engine::Transform* findUi(const std::string& uiName) const;
    // The element's place in the local plane of `trans`: its world position seen through `camera`
    // (the camera that draws it), brought into the rectangle through the overlay's camera.
    engine::Vector2 getUiPosition(const std::string& uiName, engine::RectTransform* trans,
                                  engine::Camera* camera) const;
    engine::Vector2 getUiPosition(const std::string& uiName, engine::RectTransform* trans) const;
    // What scripts call: `trans` is a rectangle transform, or a transform taken as its element's
    // rectangle transform (none when it is not a UI element).
    engine::Vector2 getUiPositionOf(const std::string& uiName, engine::Component* trans,
                                    engine::Camera* camera) const;
    engine::Vector2 getUiPositionOf(const std::string& uiName, engine::Component* trans) const;
    void tryClick(const std::string& uiName);

    void Awake() override;

    static KvGuideHelper* GetInstance() { return Instance.Get(); }
    static void SetInstance(KvGuideHelper* helper) { Instance = engine::Handle<KvGuideHelper>(helper); }

private:
    engine::Task ReleaseNextFrame(engine::Handle<UIEventListener> listener);
};

} // namespace game
