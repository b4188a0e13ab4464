// Base of everything drawn: the material list (shared materials, and the renderer's own copies
// made on first access), draw order, light-map placement, world bounds, and whether some camera
// sees it this frame. Renderers join the render system while enabled.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine
{

class Camera;
class Material;
class Mesh;
class RenderSystem;

class Renderer : public Component
{
public:
    Renderer() = default;
    ~Renderer() override;

    // The first material as assigned, shared with every other user of it.
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    // The renderer's own material: on first access a copy of the shared one replaces it in the
    // list, so changes never reach other users. Without a material, a new default one (white, the
    // default shader) becomes the renderer's own.
    Material* material();
    // Makes `material` the renderer's own material as it is (no copy); the caller keeps it.
    void SetMaterial(Material* material);

    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    // Own copies of every slot, made as for `material`.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials);
    int materialCount() const { return static_cast<int>(m_Slots.size()); }
    // Own copy of slot `index` (null when out of range).
    Material* MaterialAt(int index);

    // World-space box of what is drawn.
    Bounds bounds() const;
    bool isVisible() const { return m_Visible; }

    int sortingOrder = 0;
    int lightmapIndex = -1;
    Vector4 lightmapScaleOffset{1, 1, 0, 0};

    // The mesh the rasterizer draws in the renderer's local space (null: nothing to draw).
    virtual const Mesh* DrawMesh() const { return nullptr; }
    // Skin matrices for a mesh the drawer deforms on the GPU (null: drawn as it is). Valid until
    // the next call.
    virtual const std::vector<Matrix4x4>* DrawSkin() const { return nullptr; }
    // Called by the drawers for each camera, before DrawMesh: geometry that depends on the viewer
    // (camera-facing particle quads) is rebuilt for it here.
    virtual void PrepareForCamera(const Camera& /*camera*/) const {}
    // Bounds in the renderer's local space.
    virtual Bounds LocalBounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    struct Slot
    {
        Handle<Material> material;
        bool own = false;
    };
    Material* OwnCopy(size_t index);

    std::vector<Slot> m_Slots;
    // Copies this renderer made; deleted with it.
    std::vector<Handle<Material>> m_Copies;
    bool m_Visible = false;
    int m_SystemIndex = -1;
};

} // namespace engine
