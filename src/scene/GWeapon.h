// A weapon model attached to a character: its own state machine and body renderer, spare
// materials, and a list of parent points between which scripts move it.
#pragma once

#include "scene/GAnimator.h"
#include "scene/GBehaviour.h"
#include "scene/GRender.h"

#include "engine/scene/Handle.h"

#include <memory>
#include <vector>

namespace engine
{
class Material;
class Transform;
} // namespace engine

namespace lua
{
class Function;
}

namespace game
{

class GWeapon : public GBehaviour
{
public:
    GWeapon();

    void AddMaterial(engine::Material* mat);
    void ChangeMaterial(int idx);
    void ChangeMaterialColor(int nameId, float r, float g, float b, float a);
    void GetMaterialColor(int nameId, float& r, float& g, float& b, float& a);
    void ResetMaterial();
    void SetAnimInteger(int nameId, int value);
    int GetAnimInteger(int nameId);
    void SetAnimSpeed(float s);
    void SetRenderLayer(int layer);
    void SetFrameEventCallback(const lua::Function& callback);
    void AddParentRoot(engine::Transform* root);
    void ChangeToRoot(int index);
    void PlayMaterialTween(bool stop);
    void Dispose() override;

    size_t ParentRootCount() const { return m_ParentRoots.size(); }

    // Creation step: the wrappers; onAwake is not called.
    void Awake() override;

private:
    std::unique_ptr<GRender> m_GRender;
    std::unique_ptr<GAnimator> m_GAnimator;
    std::vector<engine::Handle<engine::Material>> m_MatList;
    std::vector<engine::Handle<engine::Transform>> m_ParentRoots;
};

} // namespace game
