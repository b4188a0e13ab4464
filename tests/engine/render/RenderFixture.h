// Small scenes for render tests: a camera at the origin looking along +z, boxes with a colour.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <memory>
#include <vector>

namespace engine::testing
{

class RenderScene
{
public:
    RenderScene()
    {
        Screen::ResetResolution();
        cameraObject = w.Create("Camera");
        cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
        camera = cameraObject->AddComponent<Camera>();
    }

    MeshRenderer* Box(const Vector3& position, const Color& color, int layer = 0,
                      const Vector3& size = {1, 1, 1})
    {
        SceneObject* o = w.Create("Box");
        o->SetLayer(layer);
        o->GetTransform()->SetPosition(position);
        meshes.emplace_back(Mesh::CreateBox(size));
        o->AddComponent<MeshFilter>()->SetMesh(meshes.back().get());
        auto* r = o->AddComponent<MeshRenderer>();
        materials.push_back(std::make_unique<Material>(Shader::Find(Shader::UNLIT_COLOR)));
        materials.back()->SetColor("_Color", color);
        r->SetSharedMaterial(materials.back().get());
        return r;
    }

    // Materials and meshes die after the world, as a bundle's assets would.
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Mesh>> meshes;
    TestWorld w;
    SceneObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

} // namespace engine::testing
