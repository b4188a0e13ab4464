/*
 * Gives scripts helpers over scene objects: shader and material swaps, layers, clip lengths,
 * transforms, material colours and debug lines. The functions keep no state and act at once on the
 * components they reach through the object or transform passed in. With a null object the setters
 * do nothing and the getters give a fallback: -1 for a clip length, zeros for positions and
 * colours. AddTo hangs them on the registration of Tools, so scripts see them as members of that
 * class.
 */
#include "files/ToolsScene.h"

#include "engine/anim/AnimationStateMachine.h"
#include "engine/core/Log.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "files/Tools.h"

#include <functional>

namespace Tessary
{

using namespace engine;

namespace
{

// One body for both renderer kinds; R needs materials() and SetMaterials().
template <typename R> void ReshadeAll(Transform& root, Shader* shader)
{
    for (R* renderer : root.GetSceneObject()->GetComponentsInChildren<R>())
    {
        // The list is held in a local vector and handed back once the shaders are changed. Null
        // entries stay in it, since resetMat skips them, so the other materials keep their slots.
        std::vector<Material*> own = renderer->materials();
        for (Material* m : own)
            ToolsScene::resetMat(m, shader);
        renderer->SetMaterials(own);
    }
}

} // namespace

void ToolsScene::setShaderInChildren(Transform* tr, Shader* defaultShader)
{
    // ReshadeAll calls through the scene object without testing it, so the check has to happen
    // here.
    if (!tr || !defaultShader || !tr->GetSceneObject())
        return;
    ReshadeAll<SkinnedMeshRenderer>(*tr, defaultShader);
    ReshadeAll<MeshRenderer>(*tr, defaultShader);
}

void ToolsScene::resetMat(Material* mat, Shader* defaultShader)
{
    if (mat && defaultShader)
        mat->SetShader(defaultShader);
}

void ToolsScene::setSkinnedMeshRendererMatieralInChildren(SceneObject* obj, Material* mat)
{
    if (!obj || !mat)
        return;
    // Every renderer is handed the same material pointer.
    for (SkinnedMeshRenderer* r : obj->GetComponentsInChildren<SkinnedMeshRenderer>())
        r->SetMaterial(mat);
}

void ToolsScene::setLayerInChildren(Transform* transform, int layer)
{
    if (!transform)
        return;
    // Held in a std::function so that the lambda can call itself by name. It captures by
    // reference, which works because it is not kept past this call.
    std::function<void(Transform&)> visit = [&](Transform& t)
    {
        // A transform without an object gets no layer, but its children are still visited.
        if (SceneObject* o = t.GetSceneObject())
            o->SetLayer(layer);
        for (int i = 0; i < t.childCount(); ++i)
            visit(*t.GetChild(i));
    };
    visit(*transform);
}

float ToolsScene::GetAnimClipLenght(AnimationStateMachine* anim, const std::string& name)
{
    // A null machine and one without a controller give the same -1 as an unknown clip name.
    const AnimationController* controller = anim ? anim->controller() : nullptr;
    if (!controller)
        return -1.0f;
    // When clips share a name, the first in the controller's order wins.
    for (const AnimationClip* clip : controller->clips())
        if (clip->GetName() == name)
            return clip->length();
    return -1.0f;
}

void ToolsScene::SetLocalPosition(SceneObject* go, float x, float y, float z)
{
    if (go)
        go->GetTransform()->SetLocalPosition({x, y, z});
}

void ToolsScene::SetPosition(SceneObject* go, float x, float y, float z)
{
    if (go)
        go->GetTransform()->SetPosition({x, y, z});
}

void ToolsScene::SetLocalScale(SceneObject* go, float x, float y, float z)
{
    if (go)
        go->GetTransform()->SetLocalScale({x, y, z});
}

// A null object gives 0, 0, 0, which a caller cannot tell from an object at its parent's origin.
void ToolsScene::GetLocalPosition(SceneObject* go, float& x, float& y, float& z)
{
    const Vector3 p = go ? go->GetTransform()->GetLocalPosition() : Vector3(0.0f);
    x = p.x, y = p.y, z = p.z;
}

void ToolsScene::GetPosition(SceneObject* go, float& x, float& y, float& z)
{
    const Vector3 p = go ? go->GetTransform()->GetPosition() : Vector3(0.0f);
    x = p.x, y = p.y, z = p.z;
}

void ToolsScene::ChangeMaterialColor(Transform* t, int nameId, float r, float g, float b, float a)
{
    Renderer* renderer =
        t && t->GetSceneObject() ? t->GetSceneObject()->GetComponentInChildren<Renderer>() : nullptr;
    if (!renderer)
    {
        Log::Warning("can't find render in transform.");
        return;
    }
    // Writes through material(), whereas GetMaterialColor reads through sharedMaterial(). A
    // renderer without a material is left alone and causes no warning.
    if (Material* m = renderer->material())
        m->SetColor(nameId, Color(r, g, b, a));
}

void ToolsScene::GetMaterialColor(Transform* t, int nameId, float& r, float& g, float& b, float& a)
{
    // Set first, so that both the early return and a renderer without a material leave defined
    // values: 0 in all four, alpha included.
    r = g = b = a = 0.0f;
    Renderer* renderer =
        t && t->GetSceneObject() ? t->GetSceneObject()->GetComponentInChildren<Renderer>() : nullptr;
    if (!renderer)
    {
        Log::Warning("can't find render in transform.");
        return;
    }
    if (const Material* m = renderer->sharedMaterial())
    {
        const Color c = m->GetColor(nameId);
        r = c.r, g = c.g, b = c.b, a = c.a;
    }
}

void ToolsScene::DrawLine(const Vector3& p1, const Vector3& p2)
{
    DebugDraw::DrawLine(p1, p2);
}

void ToolsScene::DrawRay(const Vector3& start, const Vector3& dir)
{
    DebugDraw::DrawRay(start, dir);
}

// The names and parameter lists given here are the script interface: renaming a C++ function
// leaves scripts working as long as its text here stays the same.
void ToolsScene::AddTo(engine::reflect::Registrar<Tools>& tools)
{
    using engine::reflect::Call;
    tools.StaticMethod("setShaderInChildren", &ToolsScene::setShaderInChildren, {"tr", "defaultShader"})
        .StaticMethod("resetMat", &ToolsScene::resetMat, {"mat", "defaultShader"})
        .StaticMethod("setSkinnedMeshRendererMatieralInChildren",
                      &ToolsScene::setSkinnedMeshRendererMatieralInChildren, {"obj", "mat"})
        .StaticMethod("setLayerInChildren", &ToolsScene::setLayerInChildren, {"transform", "layer"})
        .StaticMethod("GetAnimClipLenght", &ToolsScene::GetAnimClipLenght, {"anim", "name"})
        .StaticMethod("SetLocalPosition", &ToolsScene::SetLocalPosition, {"go", "x", "y", "z"})
        .StaticMethod("SetPosition", &ToolsScene::SetPosition, {"go", "x", "y", "z"})
        .StaticMethod("SetLocalScale", &ToolsScene::SetLocalScale, {"go", "x", "y", "z"})
        .StaticMethod("GetLocalPosition", &ToolsScene::GetLocalPosition, {"go", "x", "y", "z"})
        .StaticMethod("GetPosition", &ToolsScene::GetPosition, {"go", "x", "y", "z"})
        .StaticMethod("ChangeMaterialColor", &ToolsScene::ChangeMaterialColor,
                      {"t", "nameId", "r", "g", "b", "a"})
        .StaticMethod("GetMaterialColor", &ToolsScene::GetMaterialColor, {"t", "nameId", "r", "g", "b", "a"})
        .StaticMethod("DrawLine", &ToolsScene::DrawLine, {"p1", "p2"})
        .StaticMethod("DrawRay", &ToolsScene::DrawRay, {"start", "dir"});
}

} // namespace Tessary
