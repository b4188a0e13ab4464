/*
 * Manages a renderer's material slots, its place in the render system and its world box. Reading
 * through material, materials or MaterialAt sends a shared slot through OwnCopy, which puts a copy
 * in its place and marks the slot as own. Materials created here are also recorded in m_Copies,
 * apart from the slots, so they are deleted with the renderer even if their slot was reassigned.
 * Enabling registers the renderer, and disabling or destroying it takes it out.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine
{

Renderer::~Renderer()
{
    if (m_SystemIndex >= 0)
        if (World* world = GetWorld())
            if (RenderSystem* system = world->FindSystem<RenderSystem>())
                system->RemoveRenderer(*this);
    // Copies dropped from their slots live until here too, so replacing a material does not delete
    // the old copy. Deleting a null pointer does nothing.
    for (const Handle<Material>& copy : m_Copies)
        delete copy.Get();
}

void Renderer::OnEnable()
{
    if (World* world = GetWorld())
        world->GetSystem<RenderSystem>().AddRenderer(*this);
}

void Renderer::OnDisable()
{
    if (World* world = GetWorld())
        if (RenderSystem* system = world->FindSystem<RenderSystem>())
            system->RemoveRenderer(*this);
}

Material* Renderer::sharedMaterial() const
{
    return m_Slots.empty() ? nullptr : m_Slots.front().material.Get();
}

void Renderer::SetSharedMaterial(Material* material)
{
    if (m_Slots.empty())
        m_Slots.resize(1);
    // The slot is marked as shared again, so the next call to material makes a new copy.
    m_Slots.front() = Slot{Handle<Material>(material), false};
}

Material* Renderer::OwnCopy(size_t index)
{
    // The index is not checked here; callers pass one below m_Slots.size().
    Slot& slot = m_Slots[index];
    Material* current = slot.material.Get();
    if (!current)
        return nullptr;
    // Later calls get the same material back, so changes add up on one copy.
    if (slot.own)
        return current;
    auto* copy = new Material(*current);
    copy->SetName(current->GetName() + " (Instance)");
    m_Copies.emplace_back(copy);
    // From here on sharedMaterial returns the copy as well, since both read the same slot.
    slot = Slot{Handle<Material>(copy), true};
    return copy;
}

Material* Renderer::material()
{
    if (m_Slots.empty())
        m_Slots.resize(1);
    if (!m_Slots.front().material.Get())
    {
        // A renderer added with nothing to draw with gets its own default material here, so that
        // `renderer.material.color = ...` right after adding it colours what it draws.
        auto* made = new Material();
        made->SetName("Default (Instance)");
        m_Copies.emplace_back(made);
        m_Slots.front() = Slot{Handle<Material>(made), true};
        return made;
    }
    return OwnCopy(0);
}

void Renderer::SetMaterial(Material* material)
{
    if (m_Slots.empty())
        m_Slots.resize(1);
    // Marked as own so that material returns it without copying, but left out of m_Copies, so this
    // renderer does not delete it.
    m_Slots.front() = Slot{Handle<Material>(material), material != nullptr};
}

std::vector<Material*> Renderer::sharedMaterials() const
{
    std::vector<Material*> out;
    out.reserve(m_Slots.size());
    for (const Slot& s : m_Slots)
        out.push_back(s.material.Get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials)
{
    m_Slots.clear();
    for (Material* m : materials)
        m_Slots.push_back(Slot{Handle<Material>(m), false});
}

std::vector<Material*> Renderer::materials()
{
    std::vector<Material*> out;
    out.reserve(m_Slots.size());
    // An empty slot stays null here, whereas material fills an empty first slot with a default.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        out.push_back(OwnCopy(i));
    return out;
}

void Renderer::SetMaterials(const std::vector<Material*>& materials)
{
    m_Slots.clear();
    for (Material* m : materials)
        m_Slots.push_back(Slot{Handle<Material>(m), m != nullptr});
}

Material* Renderer::MaterialAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Slots.size()))
        return nullptr;
    return OwnCopy(static_cast<size_t>(index));
}

Bounds Renderer::LocalBounds() const
{
    return Bounds();
}

Bounds Renderer::bounds() const
{
    const Bounds local = LocalBounds();
    const Transform* t = GetTransform();
    if (!t)
        return local;
    // The box of the transformed box: centre moves, extents take the absolute matrix.
    const Matrix4x4& m = t->LocalToWorldMatrix();
    Bounds out;
    out.center = Vector3(m * Vector4(local.center, 1.0f));
    const Vector3& e = local.extents;
    // Matrix4x4 is indexed by column, then row, so each world axis sums one row. Absolute values
    // keep negative entries from shrinking the box: extents (1, 1, 1) turned 45 degrees about z
    // give about 1.41 in x and y, and 1 in z.
    for (int i = 0; i < 3; ++i)
        out.extents[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
    return out;
}

TESSARY_REFLECT(Renderer)
{
    using namespace engine::reflect;
    Register<Renderer>("Renderer")
        .Base<Component>()
        // Scene data names the shared materials (assets); the own copies are for scripts.
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial, Access::All)
        .Property("material", &Renderer::material, &Renderer::SetMaterial)
        .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials, Access::All)
        .Property("materials", &Renderer::materials, &Renderer::SetMaterials)
        .Property("isVisible", &Renderer::isVisible)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("lightmapIndex", &Renderer::lightmapIndex)
        .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset);
}

} // namespace engine
