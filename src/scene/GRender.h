// Wraps the renderer of one transform: material swaps that can be undone, and colour changes on the
// renderer's own material instance (never on a material other objects share).
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace game
{

class GRender final
{
public:
    explicit GRender(engine::Transform* t);

    engine::Handle<engine::Transform> transform;

    // The first swap saves the material the renderer had; later swaps keep that one.
    void ChangeMaterial(engine::Material* mat);
    void ResetMaterial();
    void ChangeMaterialColor(int nameId, float r, float g, float b, float a);
    // (0, 0, 0, 0) when the material lacks the property.
    void GetMaterialColor(int nameId, float& r, float& g, float& b, float& a) const;
    void Dispose();

    engine::Renderer* Render() const { return m_Render.Get(); }

private:
    engine::Handle<engine::Renderer> m_Render;
    engine::Handle<engine::Material> m_Material;
};

} // namespace game
