/*
 * Draws a camera's view into a texture without the GPU. Draw filters the renderers by layer and
 * frustum, sorts them, transforms their vertices to clip space and cuts each triangle at the near
 * plane; Target then fills the pixels with depth test, texture, fog and blending. Target holds the
 * viewport bounds and a depth buffer that lives for one Draw call, so depth starts empty each time
 * even when the image is not cleared. The order of the sorted list matters, because blended pixels
 * mix with whatever is already there.
 */
#include "engine/render/SoftwareRasterizer.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{

// A vertex before the perspective divide. Attributes can still be interpolated linearly in this
// space, which is what makes Mix correct for clipping.
struct ClipVertex
{
    Vector4 clip;
    Color color;
    Vector2 uv;
};

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t)
{
    return {a.clip + (b.clip - a.clip) * t, a.color + (b.color - a.color) * t, a.uv + (b.uv - a.uv) * t};
}

struct Surface
{
    Color tint = Color::White();
    const Texture* texture = nullptr;
    Vector2 offset{0.0f};
    Vector2 scale{1.0f};
    bool transparent = false;
};

class Target
{
public:
    Target(Texture& image, const Rect& viewport) : m_Image(image)
    {
        // The bounds are cut to the image, with the upper ends exclusive: x = 10.5 and width 20
        // cover columns 10 to 30. The uncut viewport is kept as well, because projection must
        // scale by its full size even when part of it lies outside the image.
        m_X0 = std::max(0, static_cast<int>(std::floor(viewport.x)));
        m_Y0 = std::max(0, static_cast<int>(std::floor(viewport.y)));
        m_X1 = std::min(image.width(), static_cast<int>(std::ceil(viewport.xMax())));
        m_Y1 = std::min(image.height(), static_cast<int>(std::ceil(viewport.yMax())));
        m_Viewport = viewport;
        m_Depth.assign(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()),
                       std::numeric_limits<float>::infinity());
    }

    void Clear(const Camera& camera)
    {
        // With other clear flags the image keeps its earlier content and the camera draws over it.
        if (camera.clearFlags != CameraClearFlags::SolidColor)
            return;
        const Color32 c = Color32::From(camera.backgroundColor);
        for (int y = m_Y0; y < m_Y1; ++y)
            for (int x = m_X0; x < m_X1; ++x)
                m_Image.Pixels()[Index(x, y)] = c;
    }

    void Triangle(const ClipVertex* v, const Surface& s, float fogNear, float fogFar)
    {
        (void)fogNear;
        (void)fogFar;
        float sx[3], sy[3], sz[3], iw[3];
        for (int i = 0; i < 3; ++i)
        {
            // Division by w needs w above zero, which Draw checks for each triangle. The result
            // runs from -1 to 1 and is spread over the viewport, so 0 in a viewport 200 wide
            // starting at 0 lands on 100.
            iw[i] = 1.0f / v[i].clip.w;
            sx[i] = m_Viewport.x + (v[i].clip.x * iw[i] + 1.0f) * 0.5f * m_Viewport.width;
            sy[i] = m_Viewport.y + (v[i].clip.y * iw[i] + 1.0f) * 0.5f * m_Viewport.height;
            sz[i] = v[i].clip.z * iw[i];
        }
        // Twice the signed area, whose sign depends on the winding. Dividing by it below makes the
        // weights positive inside for both windings, so triangles are drawn from either side. Near
        // zero the triangle is seen edge on, and the division would blow up.
        const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::abs(area) < 1e-12f)
            return;
        const int minX = std::max(m_X0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        const int maxX = std::min(m_X1 - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        const int minY = std::max(m_Y0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        const int maxY = std::min(m_Y1 - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        const float invArea = 1.0f / area;
        const bool fogOn = RenderSettings::fog;
        const Color32 fogColor = Color32::From(RenderSettings::fogColor);
        for (int y = minY; y <= maxY; ++y)
        {
            const float py = static_cast<float>(y) + 0.5f;
            for (int x = minX; x <= maxX; ++x)
            {
                const float px = static_cast<float>(x) + 0.5f;
                float b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) * invArea;
                float b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) * invArea;
                float b2 = 1.0f - b0 - b1;
                // A pixel centre exactly on an edge counts as inside, so triangles that share the
                // edge do not both leave it out.
                if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f)
                    continue;
                const float z = b0 * sz[0] + b1 * sz[1] + b2 * sz[2];
                const size_t index = Index(x, y);
                // The range check does the work of clipping at the far plane, one pixel at a time.
                // At equal depth the earlier pixel stays.
                if (z < -1.0f || z > 1.0f || z >= m_Depth[index])
                    continue;
                // Perspective-correct attributes.
                const float p0 = b0 * iw[0], p1 = b1 * iw[1], p2 = b2 * iw[2];
                // 1/w is linear on screen, so norm is w at this pixel. Halfway along an edge with
                // w = 1 and w = 3, norm is 1.5 and a u going from 0 to 1 reads 0.25, not 0.5,
                // because the nearer end fills more of the screen.
                const float norm = 1.0f / (p0 + p1 + p2);
                Color c = (v[0].color * p0 + v[1].color * p1 + v[2].color * p2) * norm;
                c = c * s.tint;
                if (s.texture)
                {
                    const Vector2 uv = (v[0].uv * p0 + v[1].uv * p1 + v[2].uv * p2) * norm;
                    c = c * s.texture->Sample(uv.x * s.scale.x + s.offset.x, uv.y * s.scale.y + s.offset.y);
                }
                Color32 out = Color32::From(c);
                if (fogOn)
                {
                    // norm serves as the distance here: under a perspective projection, w grows
                    // with depth in front of the camera.
                    const float f = RenderSettings::FogFactor(norm);
                    out = Color32::From(Color::Lerp(c, fogColor.ToColor(), f));
                }
                Color32& dst = m_Image.Pixels()[index];
                // A blended pixel is tested against depth but does not write it, so surfaces
                // behind it that are drawn later still appear. This also applies to an opaque
                // material wherever its colour has alpha below 1. Blending uses the alpha from
                // before fog, and the stored alpha becomes 1.
                if (s.transparent || c.a < 1.0f)
                {
                    const Color blended = Color::Lerp(dst.ToColor(), out.ToColor(), Math::Clamp01(c.a));
                    dst = Color32::From(Color(blended.r, blended.g, blended.b, 1.0f));
                }
                else
                {
                    dst = out;
                    m_Depth[index] = z;
                }
            }
        }
    }

private:
    // Rows span the full image width, not the viewport's, so one index serves both the pixels and
    // the depth buffer.
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(m_Image.width()) + static_cast<size_t>(x);
    }

    Texture& m_Image;
    Rect m_Viewport;
    int m_X0 = 0, m_Y0 = 0, m_X1 = 0, m_Y1 = 0;
    std::vector<float> m_Depth;
};

Surface SurfaceOf(const Material* m)
{
    Surface s;
    // Without a material the surface is plain white, untextured and opaque, so vertex colours show
    // unchanged.
    if (!m)
        return s;
    if (m->HasProperty(Material::COLOR_ID))
        s.tint = m->GetColor(Material::COLOR_ID);
    s.texture = m->GetTexture(Material::MAIN_TEX_ID);
    // An empty texture has nothing to sample, so it is treated as none.
    if (s.texture && (s.texture->width() <= 0 || s.texture->height() <= 0))
        s.texture = nullptr;
    s.offset = m->GetTextureOffset(Material::MAIN_TEX_ID);
    s.scale = m->GetTextureScale(Material::MAIN_TEX_ID);
    s.transparent = m->renderQueue >= 3000;
    return s;
}

} // namespace

void SoftwareRasterizer::Draw(const Camera& camera, const std::vector<Renderer*>& renderers, Texture& image)
{
    Target target(image, camera.pixelRect());
    target.Clear(camera);

    const std::array<Plane, 6> planes = camera.FrustumPlanes();
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    struct Item
    {
        const Renderer* renderer;
        const Material* material;
        int queue;
    };
    std::vector<Item> items;
    for (const Renderer* r : renderers)
    {
        const SceneObject* o = r->GetSceneObject();
        // The layer picks one bit of the mask, so layer 5 tests the value 32. Masking with 31
        // keeps the shift within the 32 bits.
        if (!o || !r->IsActiveAndEnabled() || !(mask & (1u << (static_cast<uint32_t>(o->GetLayer()) & 31u))))
            continue;
        if (!Camera::BoxInPlanes(planes, r->bounds()))
            continue;
        const Material* m = r->sharedMaterial();
        // A renderer without a material is queued at 2000, ahead of the queues from 3000 up that
        // SurfaceOf treats as transparent.
        items.push_back({r, m, m ? m->renderQueue : 2000});
    }
    // The stable sort keeps the caller's order between items of equal queue and sortingOrder, so
    // the picture does not change from one run to the next.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) {
                         return a.queue != b.queue ? a.queue < b.queue
                                                   : a.renderer->sortingOrder < b.renderer->sortingOrder;
                     });

    const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    std::vector<ClipVertex> verts;
    for (const Item& item : items)
    {
        // Called before the mesh and transform are read, so whatever it changes for this camera
        // takes effect in this picture.
        item.renderer->PrepareForCamera(camera);
        const Mesh* mesh = item.renderer->DrawMesh();
        if (!mesh || mesh->vertices.empty())
            continue;
        const Surface surface = SurfaceOf(item.material);
        const Matrix4x4 mvp = viewProjection * item.renderer->GetTransform()->LocalToWorldMatrix();
        // Colours and uv are used only when there is one per vertex. White leaves the tint
        // unchanged when multiplied.
        const bool hasColors = mesh->colors.size() == mesh->vertices.size();
        const bool hasUv = mesh->uv.size() == mesh->vertices.size();
        verts.resize(mesh->vertices.size());
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            verts[i] = {mvp * Vector4(mesh->vertices[i], 1.0f), hasColors ? mesh->colors[i] : Color::White(),
                        hasUv ? mesh->uv[i] : Vector2(0.0f)};
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3)
        {
            // Checked before the indices are used, since verts is read without bounds checks. The
            // loop condition already ignores a leftover of one or two indices.
            if (!mesh->IsValidTriangle(t))
                continue;
            const ClipVertex tri[3] = {verts[static_cast<size_t>(mesh->triangles[t])],
                                       verts[static_cast<size_t>(mesh->triangles[t + 1])],
                                       verts[static_cast<size_t>(mesh->triangles[t + 2])]};
            // Clip against the near plane (z = -w); the other planes are handled by the pixel bounds and
            // depth range.
            ClipVertex poly[4];
            int n = 0;
            for (int i = 0; i < 3; ++i)
            {
                const ClipVertex& a = tri[i];
                const ClipVertex& b = tri[(i + 1) % 3];
                // Positive on the visible side of the plane. With da = 1 and db = -3 the cut is at
                // t = 0.25, where z + w is exactly 0. One corner inside gives three points, two
                // give four, which is why poly holds four.
                const float da = a.clip.z + a.clip.w, db = b.clip.z + b.clip.w;
                if (da >= 0.0f)
                    poly[n++] = a;
                if ((da >= 0.0f) != (db >= 0.0f))
                    poly[n++] = Mix(a, b, da / (da - db));
            }
            // A four-point result is drawn as (0, 1, 2) and (0, 2, 3). A triangle entirely behind
            // the plane leaves n at 0 and draws nothing.
            for (int i = 1; i + 1 < n; ++i)
            {
                const ClipVertex fan[3] = {poly[0], poly[i], poly[i + 1]};
                // Triangle divides by w, so a corner with w at or below zero rules the triangle
                // out even after clipping.
                if (fan[0].clip.w <= 0.0f || fan[1].clip.w <= 0.0f || fan[2].clip.w <= 0.0f)
                    continue;
                target.Triangle(fan, surface, camera.nearClipPlane, camera.farClipPlane);
            }
        }
    }
}

} // namespace engine
