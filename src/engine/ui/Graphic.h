// Base of everything a canvas draws: a colour, an alpha that can cross-fade over time, whether it
// catches pointer hits, and the mesh it rebuilds when its geometry is marked dirty.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/CanvasElement.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiMesh.h"

namespace engine
{

class Camera;
class Canvas;
struct ScreenView;

class Graphic : public UiComponent, public CanvasElement
{
public:
    Graphic();

    Color GetColor() const { return m_Color; }
    void SetColor(const Color& c);
    // Whether pointer events may hit this graphic.
    bool raycastTarget = true;

    // The fade multiplier of the alpha (1 unless a cross-fade moved it).
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    // Moves the fade alpha to `alpha` over `duration` seconds of real time (ignoreTimeScale) or of
    // the game's scaled time; a duration of 0 or less sets it at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool IsFading() const { return m_FadeDuration > 0.0f; }
    // A colour the graphic's colour is multiplied by (a selectable's state tint).
    Color GetTint() const { return m_Tint; }
    void SetTint(const Color& tint);
    // Colour with the tint and the fade alpha applied: what is drawn.
    Color DrawnColor() const;
    // Colour with the tint: what the mesh's vertices carry (the fade alpha is applied when drawn,
    // so a fade does not rebuild the mesh).
    Color VertexColor() const { return m_Color * m_Tint; }

    // The nearest enabled canvas at or above this element.
    Canvas* canvas() const;
    // Index in its canvas's drawing order (later draws on top); -1 when not on a canvas.
    int depth() const { return m_Depth; }

    // Whether a pointer at `screenPoint` hits this graphic, seen through `view` (the canvas's
    // event camera, or the overlay view).
    virtual bool Raycast(const Vector2& screenPoint, const ScreenView& view) const;

    void SetAllDirty();
    void SetVerticesDirty();
    void SetLayoutDirty();
    void SetMaterialDirty();

    // The mesh from the last rebuild, in the graphic's own space.
    const UiMesh& Mesh() const { return m_Mesh; }
    // Rebuilds the mesh now.
    void UpdateGeometry();

    // ---- canvas element ----
    void Rebuild(CanvasUpdateStage stage) override;
    Transform* ElementTransform() const override { return GetTransform(); }
    bool IsDestroyed() const override { return IsDestroying(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    // Advances a running fade (the registry calls it each frame).
    void StepFade(float scaledDelta, float unscaledDelta);

protected:
    // The hook that fills the mesh when legacy generation is off; the default is the rectangle.
    virtual void OnPopulateMesh(UiMesh& mesh);
    // With legacy generation on the graphic is the plain rectangle quad, whatever the hook says.
    bool useLegacyMeshGeneration = true;

private:
    friend class Canvas;
    Color m_Color = Color::White();
    Color m_Tint = Color::White();
    float m_Alpha = 1.0f;
    float m_FadeFrom = 1.0f;
    float m_FadeTo = 1.0f;
    float m_FadeDuration = 0.0f;
    float m_FadeElapsed = 0.0f;
    bool m_FadeRealTime = true;
    bool m_VerticesDirty = true;
    int m_Depth = -1;
    UiMesh m_Mesh;
};

} // namespace engine
