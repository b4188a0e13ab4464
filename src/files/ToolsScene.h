// The scene helpers of Tools: material and shader swaps, layers, clip lengths, transform access by
// plain numbers and debug lines. Tools' registration adds them to the script class with AddTo.
#pragma once

#include "engine/core/Math.h"

#include <string>

namespace engine
{
class AnimationStateMachine;
class Material;
class SceneObject;
class Shader;
class Transform;
namespace reflect
{
template <typename T> class Registrar;
}
} // namespace engine

namespace Tessary
{

class Tools;

class ToolsScene
{
public:
    // For every skinned mesh renderer, then every mesh renderer, under `tr` (itself included): its own
    // material list, each material given `defaultShader`, assigned back. Nothing unless both are given.
    static void setShaderInChildren(engine::Transform* tr, engine::Shader* defaultShader);
    static void resetMat(engine::Material* mat, engine::Shader* defaultShader);
    static void setSkinnedMeshRendererMatieralInChildren(engine::SceneObject* obj, engine::Material* mat);
    // The object's layer and, depth first, every descendant's.
    static void setLayerInChildren(engine::Transform* transform, int layer);
    // Length in seconds of the first clip of the machine's controller named `name`; -1 when none.
    static float GetAnimClipLenght(engine::AnimationStateMachine* anim, const std::string& name);

    static void SetLocalPosition(engine::SceneObject* go, float x, float y, float z);
    static void SetPosition(engine::SceneObject* go, float x, float y, float z);
    static void SetLocalScale(engine::SceneObject* go, float x, float y, float z);
    static void GetLocalPosition(engine::SceneObject* go, float& x, float& y, float& z);
    static void GetPosition(engine::SceneObject* go, float& x, float& y, float& z);

    // The first renderer on `t` or below: colour `nameId` of its own material; warns without one.
    static void ChangeMaterialColor(engine::Transform* t, int nameId, float r, float g, float b, float a);
    // The first renderer's shared material colour `nameId`; zeros (and the warning) without a renderer.
    static void GetMaterialColor(engine::Transform* t, int nameId, float& r, float& g, float& b, float& a);

    static void DrawLine(const engine::Vector3& p1, const engine::Vector3& p2);
    static void DrawRay(const engine::Vector3& start, const engine::Vector3& dir);

    // Adds the helpers above to the Tools class registration.
    static void AddTo(engine::reflect::Registrar<Tools>& tools);
};

} // namespace Tessary
