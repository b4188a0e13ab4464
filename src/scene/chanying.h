// The afterimage trail behind a character: at a fixed interval it bakes the character's skinned
// meshes into static snapshots that fade from white to black and go. Started by `jihuo`, which scene
// data binds (a clip event, a button); nothing in the host calls it.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ScriptComponent.h"

#include <vector>

namespace game
{

class chanying : public engine::ScriptComponent
{
public:
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> meshs;
    // Its shader draws vertex colours; the fade writes them.
    engine::Handle<engine::Material> material;
    engine::Vector3 eulerAngle{0.0f, 0.0f, 0.0f};
    engine::Vector3 size{1.0f, 1.0f, 1.0f};
    float xiaosanshij = 0.5f; // fade time of one snapshot
    float shichang = 1.0f;    // length of the trail
    float jiange = 0.02f;     // interval between snapshots

    // Starts one snapshot sequence per mesh.
    void jihuo();
    // Makes one snapshot of the mesh's current pose: a scene object "yingzi" without a parent that
    // owns its baked mesh.
    engine::SceneObject* chuxian(engine::SkinnedMeshRenderer* zhujian);

    // Creation step: sizes the snapshot slots.
    void Awake() override;
    // Destruction step: the live snapshots go at once.
    void OnDestroy() override;

    int SnapshotSlots() const { return count; }
    int LiveSnapshots() const;

private:
    engine::Task shengcheng(engine::Handle<engine::SkinnedMeshRenderer> zujian);
    engine::Task xiaosan(engine::Handle<engine::MeshFilter> shuru, int idx);

    int count = 0;
    std::vector<engine::Handle<engine::SceneObject>> m_Cache;
};

} // namespace game
