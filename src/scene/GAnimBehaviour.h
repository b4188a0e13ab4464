// The scripted scene object with an animated view ("View" carries the state machine, "View/Render"
// the body's renderer): numbered attachment roots, the effects it carries along them at its own
// animation speed, spare body materials and colour changes, and the state machine's parameters.
#pragma once

#include "scene/GAnimator.h"
#include "scene/GBehaviour.h"
#include "scene/GRender.h"

#include "engine/scene/Handle.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine
{
class Material;
class Object;
} // namespace engine

namespace game
{

class GEffect;

class GAnimBehaviour : public GBehaviour
{
public:
    GAnimBehaviour();
    ~GAnimBehaviour() override;

    // Builds the animator wrapper for "View" and the render wrapper for "View/Render".
    virtual void Init();

    void AddRoot(const std::string& child);
    void ChangeRoot(int idx, const std::string& child);
    // Never fails: an unknown number, or a root whose transform is gone, gives root 0.
    engine::Transform* GetRoot(int idx) const;
    void GetRootPosition(int idx, float& x, float& y, float& z) const;
    void GetRootRotation(int idx, float& x, float& y, float& z, float& w) const;
    void GetRootEuler(int idx, float& x, float& y, float& z) const;
    void CopyRootTo(GBehaviour* b, int rootIdx) const;

    // A script-ended effect: it follows root `rootId` until ClearEffect.
    void AddEffect(GEffect* e, int rootId);
    // A self-ending effect: it counts its own life down and is dropped once finished.
    void AddAutoEffect(GEffect* e, int rootId);
    void ClearEffect(GEffect* e);
    void ClearAutoEffect();

    void SetAnimPosition(float x, float y, float z);
    void ChangeMaterial(int idx);
    // Ownership passes to the object, which destroys the material in Dispose.
    void AddMaterial(engine::Material* mat);
    void ChangeMaterialColor(int nameId, float r, float g, float b, float a);
    void ResetMaterial();
    void SetAnimInteger(int nameId, int value);
    int GetAnimInteger(int nameId) const;
    void SetAnimatorController(engine::Object* obj);
    void SetAnimSpeed(float s);
    float GetAnimSpeed() const;
    void PlayAnimFromBegin();
    void SetFrameEventCallback(const lua::Function& callback);
    void ShowPointer();
    void Dispose() override;

    // The attached effects that still exist, and their root numbers (tests, tools).
    int EffectCount() const { return static_cast<int>(m_EffectMap.size()); }
    bool HasEffect(const GEffect* e) const;
    int RootCount() const { return static_cast<int>(m_RootList.size()); }

    // Creation step: fills the five roots; onAwake is not called.
    void Awake() override;
    // Per-frame step: carries the attached effects, then calls onUpdate.
    void Update() override;

protected:
    // The effect half of the per-frame step, for subclasses that replace the rest.
    void UpdateEffects();

    std::unique_ptr<GRender> m_GRender;
    std::unique_ptr<GAnimator> m_GAnimator;

private:
    using EffectEntry = std::pair<engine::Handle<GEffect>, int>;
    static constexpr int ROOT_COUNT = 5;

    void Attach(GEffect* e, int rootId, bool autoClear);
    void Detach(const engine::Handle<GEffect>& e);
    void DetachPending(std::vector<engine::Handle<GEffect>>& pending);

    std::vector<engine::Handle<engine::Material>> m_MatList;
    // In attachment order, so effects move (and finish) in a fixed order every run.
    std::vector<EffectEntry> m_EffectMap;
    std::vector<engine::Handle<GEffect>> m_PendingRemoveList;
    std::vector<engine::Handle<engine::Transform>> m_RootList;
    // Set by Dispose: the lists are gone, so later calls find nothing to act on.
    bool m_Dropped = false;
};

} // namespace game
