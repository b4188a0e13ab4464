/*
 * Holds a graphic's colour, fade and mesh, and queues it for rebuilding when they change. The
 * dirty setters only mark and register; the mesh is built later, when the registry calls Rebuild
 * at the PreRender stage. Fades are stepped from outside through StepFade and change the alpha
 * without touching the mesh.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/LayoutRootRebuild.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"

namespace engine
{

Graphic::Graphic()
{
    SetName("Graphic");
}

void Graphic::SetColor(const Color& c)
{
    if (c == m_Color)
        return;
    m_Color = c;
    SetVerticesDirty();
}

void Graphic::SetAlpha(float alpha)
{
    // A zero duration means no fade is running, so setting the alpha directly cancels one in
    // progress.
    m_FadeDuration = 0.0f;
    m_Alpha = alpha;
}

void Graphic::SetTint(const Color& tint)
{
    if (tint == m_Tint)
        return;
    m_Tint = tint;
    SetVerticesDirty();
}

Color Graphic::DrawnColor() const
{
    Color c = m_Color * m_Tint;
    c.a *= m_Alpha;
    return c;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    if (duration <= 0.0f)
    {
        SetAlpha(alpha);
        return;
    }
    // Starts from the present alpha, so a fade begun in the middle of another goes on without a
    // jump.
    m_FadeFrom = m_Alpha;
    m_FadeTo = alpha;
    m_FadeDuration = duration;
    m_FadeElapsed = 0.0f;
    m_FadeRealTime = ignoreTimeScale;
    if (auto* registry = LayoutRebuildRegistry::Instance())
        registry->AddFade(this);
}

void Graphic::StepFade(float scaledDelta, float unscaledDelta)
{
    if (m_FadeDuration <= 0.0f)
        return;
    m_FadeElapsed += m_FadeRealTime ? unscaledDelta : scaledDelta;
    // Fading from 1 to 0 over 2 seconds, 0.5 seconds in gives t = 0.25 and an alpha of 0.75.
    // Clamping keeps a long frame from overshooting the target.
    float t = Math::Clamp01(m_FadeElapsed / m_FadeDuration);
    m_Alpha = Math::LerpUnclamped(m_FadeFrom, m_FadeTo, t);
    if (t >= 1.0f)
    {
        m_Alpha = m_FadeTo;
        m_FadeDuration = 0.0f;
    }
}

// Returns the nearest active canvas, starting with the graphic's own object, whereas
// Canvas::rootCanvas goes on to the topmost.
Canvas* Graphic::canvas() const
{
    for (const SceneObject* o = GetSceneObject(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->IsActive())
                return cv;
    return nullptr;
}

bool Graphic::Raycast(const Vector2& screenPoint, const ScreenView& view) const
{
    return RectConversions::RectangleContainsScreenPoint(rectTransform(), screenPoint, view);
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty()
{
    // Marks made while inactive are dropped; OnEnable makes up for them by marking everything.
    if (!IsActive())
        return;
    m_VerticesDirty = true;
    LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    LayoutRootRebuild::MarkLayoutForRebuild(rectTransform());
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    // Leaves m_VerticesDirty alone, so this mark by itself does not rebuild the mesh.
    LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::UpdateGeometry()
{
    // Both branches add to the mesh, so the old quads must go first.
    m_Mesh.Clear();
    if (useLegacyMeshGeneration)
        m_Mesh.AddQuad(rectTransform()->GetRect(), VertexColor());
    else
        OnPopulateMesh(m_Mesh);
    m_VerticesDirty = false;
}

void Graphic::OnPopulateMesh(UiMesh& mesh)
{
    mesh.AddQuad(rectTransform()->GetRect(), VertexColor());
}

void Graphic::Rebuild(CanvasUpdateStage stage)
{
    // Rebuild is called for each stage. Waiting for PreRender, after the layout stages, lets the
    // mesh use the rectangle that layout settled on.
    if (stage == CanvasUpdateStage::PreRender && m_VerticesDirty)
        UpdateGeometry();
}

void Graphic::OnEnable()
{
    if (Canvas* c = canvas())
        c->MarkGraphicOrderDirty();
    SetAllDirty();
}

void Graphic::OnDisable()
{
    if (Canvas* c = canvas())
        c->MarkGraphicOrderDirty();
    LayoutRebuildRegistry::UnRegisterCanvasElementForRebuild(this);
    // Called directly because SetLayoutDirty does nothing for an inactive graphic, and the layout
    // must still close the gap it leaves.
    LayoutRootRebuild::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    // The mesh is built from the rectangle, so a new size makes it stale.
    SetVerticesDirty();
}

} // namespace engine

TESSARY_REFLECT(Graphic)
{
    using namespace engine::reflect;
    using engine::Graphic;
    // Colour and alpha go through their setters, so a write by name marks the vertices or cancels
    // a fade just as a call does.
    Register<Graphic>("Graphic")
        .Base<engine::UiComponent>()
        .Property("color", &Graphic::GetColor, &Graphic::SetColor, Access::All)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("alpha", &Graphic::GetAlpha, &Graphic::SetAlpha)
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha, {"alpha", "duration", "ignoreTimeScale"})
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
}
