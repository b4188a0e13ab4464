/*
 * Turns the live particles of the ParticleSystem on the same object into one mesh of quads.
 * PrepareForCamera must run before DrawMesh for each camera, because the quads are turned to that
 * camera's axes and every call overwrites the shared m_Quads. Positions, sizes and colours are
 * asked of the system at that moment, so nothing about a particle is stored here between calls.
 */
#include "engine/anim/ParticleRenderer.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

ParticleRenderer::~ParticleRenderer() = default;

const ParticleSystem* ParticleRenderer::System() const
{
    return GetSceneObject() ? GetSceneObject()->GetComponent<ParticleSystem>() : nullptr;
}

Bounds ParticleRenderer::LocalBounds() const
{
    const ParticleSystem* ps = System();
    const Transform* t = GetTransform();
    if (!ps || !t || ps->particleCount() == 0)
        return Bounds();
    const Matrix4x4 toLocal = t->WorldToLocalMatrix();
    const Vector3 scale = t->GetLossyScale();
    // The floor of 1e-6 keeps the division below finite when the object is scaled to zero.
    const float unit = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z), 1e-6f});
    // Starts inside out so that the first particle sets both corners. The early return for zero
    // particles keeps these extremes from reaching the result.
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const ParticleSystem::Particle& p : ps->particles())
    {
        const Vector3 c = Mat4::MultiplyPoint3x4(toLocal, ps->WorldPositionOf(p));
        // Half the quad's diagonal, in local units: the quad may face any way.
        const float r = ps->SizeOf(p) * particleSize * 0.7072f / unit;
        lo = glm::min(lo, c - Vector3(r));
        hi = glm::max(hi, c + Vector3(r));
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

void ParticleRenderer::PrepareForCamera(const Camera& camera) const
{
    // Cleared before the checks, so a missing system, transform or camera transform leaves an
    // empty mesh rather than the previous camera's quads.
    m_Quads.vertices.clear();
    m_Quads.colors.clear();
    m_Quads.uv.clear();
    m_Quads.triangles.clear();
    const ParticleSystem* ps = System();
    const Transform* t = GetTransform();
    const Transform* eye = camera.GetTransform();
    if (!ps || !t || !eye || ps->particleCount() == 0)
        return;
    // Corners are placed in the world along the camera's axes, then brought into this renderer's
    // space, where the drawers place every mesh.
    const Matrix4x4 toLocal = t->WorldToLocalMatrix();
    const Vector3 right = eye->Right();
    const Vector3 up = eye->Up();
    const size_t n = ps->particles().size();
    m_Quads.vertices.reserve(n * 4);
    m_Quads.colors.reserve(n * 4);
    m_Quads.uv.reserve(n * 4);
    m_Quads.triangles.reserve(n * 6);
    for (const ParticleSystem::Particle& p : ps->particles())
    {
        const Vector3 c = ps->WorldPositionOf(p);
        // Half the edge length: a size of 2 with particleSize 1 gives 1, so the quad spans 2
        // units.
        const float h = ps->SizeOf(p) * particleSize * 0.5f;
        const Vector3 r = right * h, u = up * h;
        const int base = static_cast<int>(m_Quads.vertices.size());
        // Corners go lower left, lower right, upper right, upper left as the camera sees them; the
        // uv list below must keep the same order.
        m_Quads.vertices.push_back(Mat4::MultiplyPoint3x4(toLocal, c - r - u));
        m_Quads.vertices.push_back(Mat4::MultiplyPoint3x4(toLocal, c + r - u));
        m_Quads.vertices.push_back(Mat4::MultiplyPoint3x4(toLocal, c + r + u));
        m_Quads.vertices.push_back(Mat4::MultiplyPoint3x4(toLocal, c - r + u));
        const Color colour = ps->ColorOf(p);
        for (int k = 0; k < 4; ++k)
            m_Quads.colors.push_back(colour);
        m_Quads.uv.insert(m_Quads.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Two triangles share the diagonal from the first to the third corner. For the second
        // particle base is 4, giving 4, 5, 6 and 4, 6, 7.
        m_Quads.triangles.insert(m_Quads.triangles.end(),
                                 {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m_Quads.RecalculateBounds();
}

const Mesh* ParticleRenderer::DrawMesh() const
{
    // Holds what the last PrepareForCamera built, and is never null even when there is nothing to
    // draw.
    return &m_Quads;
}

TESSARY_REFLECT(ParticleRenderer)
{
    using namespace engine::reflect;
    Register<ParticleRenderer>("ParticleRenderer")
        .Base<Renderer>()
        .Field("particleSize", &ParticleRenderer::particleSize);
}

} // namespace engine
