/*
 * Keeps handles to one transform's renderer and to the material it had before the first swap.
 * ChangeMaterial fills the saved handle and ResetMaterial puts that material back and empties it;
 * the colour methods work on whichever material is set at the time.
 */
#include "scene/GRender.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

GRender::GRender(engine::Transform* t) : transform(t)
{
    // A null transform leaves the renderer handle empty, which the other methods check for.
    if (t)
        m_Render = t->GetSceneObject()->GetComponent<engine::Renderer>();
}

void GRender::ChangeMaterial(engine::Material* mat)
{
    engine::Renderer* r = m_Render.Get();
    if (!r)
        return;
    // Swapping A to B to C keeps A, so one reset goes straight back to A.
    if (!m_Material)
        m_Material = r->material();
    r->SetMaterial(mat);
}

void GRender::ResetMaterial()
{
    engine::Renderer* r = m_Render.Get();
    engine::Material* saved = m_Material.Get();
    if (!r || !saved)
    {
        engine::Log::Warning("can't reset material.");
        return;
    }
    r->SetMaterial(saved);
    // Emptied so that the next swap saves afresh; a second reset in a row only warns.
    m_Material = nullptr;
}

void GRender::ChangeMaterialColor(int nameId, float r, float g, float b, float a)
{
    engine::Renderer* renderer = m_Render.Get();
    if (!renderer)
        return;
    engine::Material* m = renderer->material();
    if (!m || !m->HasProperty(nameId))
    {
        engine::Log::Warning("can't find property: {}", nameId);
        return;
    }
    m->SetColor(nameId, engine::Color(r, g, b, a));
}

void GRender::GetMaterialColor(int nameId, float& r, float& g, float& b, float& a) const
{
    // Zeroed first, so the early return below still leaves defined values.
    r = g = b = a = 0.0f;
    const engine::Renderer* renderer = m_Render.Get();
    const engine::Material* m = renderer ? renderer->sharedMaterial() : nullptr;
    if (!m || !m->HasProperty(nameId))
        return;
    const engine::Color c = m->GetColor(nameId);
    r = c.r, g = c.g, b = c.b, a = c.a;
}

void GRender::Dispose()
{
    // Drops the handles without undoing a swap; ResetMaterial has to come first if the old
    // material is wanted.
    m_Render = nullptr;
    m_Material = nullptr;
    transform = nullptr;
}

} // namespace game
