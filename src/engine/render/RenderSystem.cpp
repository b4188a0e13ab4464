#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <filesystem>

namespace engine
{

RenderSystem::RenderSystem(World& world) : m_World(world) {}

RenderSystem::~RenderSystem()
{
    for (Renderer* r : m_Renderers)
        r->m_SystemIndex = -1;
}

void RenderSystem::AddRenderer(Renderer& renderer)
{
    if (renderer.m_SystemIndex >= 0)
        return;
    renderer.m_SystemIndex = static_cast<int>(m_Renderers.size());
    m_Renderers.push_back(&renderer);
}

void RenderSystem::RemoveRenderer(Renderer& renderer)
{
    const int index = renderer.m_SystemIndex;
    if (index < 0 || index >= static_cast<int>(m_Renderers.size()) ||
        m_Renderers[static_cast<size_t>(index)] != &renderer)
        return;
    m_Renderers[static_cast<size_t>(index)] = m_Renderers.back();
    m_Renderers[static_cast<size_t>(index)]->m_SystemIndex = index;
    m_Renderers.pop_back();
    renderer.m_SystemIndex = -1;
    // A renderer that stops drawing is no longer seen by anyone.
    if (renderer.m_Visible)
    {
        renderer.m_Visible = false;
        if (SceneObject* o = renderer.GetSceneObject(); o && !renderer.IsDestroying())
            m_World.ForEachListener(*o, StepBit::Visibility, [](Component& c) { c.OnBecameInvisible(); });
    }
}

void RenderSystem::AddCamera(Camera& camera)
{
    if (std::find(m_Cameras.begin(), m_Cameras.end(), &camera) == m_Cameras.end())
        m_Cameras.push_back(&camera);
}

void RenderSystem::RemoveCamera(Camera& camera)
{
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), &camera), m_Cameras.end());
}

std::vector<Camera*> RenderSystem::Cameras() const
{
    std::vector<Camera*> out = m_Cameras;
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void RenderSystem::UpdateVisibility()
{
    struct View
    {
        std::array<Plane, 6> planes;
        uint32_t mask;
    };
    std::vector<View> views;
    views.reserve(m_Cameras.size());
    for (const Camera* c : m_Cameras)
        views.push_back({c->FrustumPlanes(), static_cast<uint32_t>(c->cullingMask)});

    std::vector<Handle<Renderer>> changed;
    for (Renderer* r : m_Renderers)
    {
        const SceneObject* o = r->GetSceneObject();
        const int layer = o ? o->GetLayer() : 0;
        const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
        bool visible = false;
        if (!views.empty())
        {
            const Bounds box = r->bounds();
            for (const View& v : views)
                if ((v.mask & bit) && Camera::BoxInPlanes(v.planes, box))
                {
                    visible = true;
                    break;
                }
        }
        if (visible != r->m_Visible)
        {
            r->m_Visible = visible;
            changed.emplace_back(r);
        }
    }
    // Notices go out after the pass: a listener may enable or disable renderers.
    for (const Handle<Renderer>& h : changed)
    {
        Renderer* r = h.Get();
        if (!r || !r->GetSceneObject())
            continue;
        const bool visible = r->m_Visible;
        m_World.ForEachListener(*r->GetSceneObject(), StepBit::Visibility,
                                [visible](Component& c)
                                {
                                    if (visible)
                                        c.OnBecameVisible();
                                    else
                                        c.OnBecameInvisible();
                                });
    }
}

void RenderSystem::RenderCamera(Camera& camera, RenderTexture& target)
{
    const int w = camera.TargetWidth(), h = camera.TargetHeight();
    if (target.width() != w || target.height() != h)
        target.Reinitialize(w, h);
    SoftwareRasterizer::Draw(camera, m_Renderers, target);

    SceneObject* object = camera.GetSceneObject();
    if (!object || !Graphics::SupportsImagePostProcessing())
        return;
    // Each pass reads the previous pass's result and writes a fresh image.
    RenderTexture scratch(w, h);
    RenderTexture* source = &target;
    RenderTexture* destination = &scratch;
    m_World.ForEachListener(*object, StepBit::ImagePass,
                            [&](Component& c)
                            {
                                destination->Reinitialize(source->width(), source->height());
                                c.OnRenderImage(source, destination);
                                std::swap(source, destination);
                            });
    if (source != &target)
        target.Pixels() = source->Pixels();
}

void RenderSystem::RenderFrame(RenderTexture& out)
{
    const int w = Screen::width(), h = Screen::height();
    out.Reinitialize(w, h);
    out.Fill(Color32{0, 0, 0, 255});
    for (Camera* camera : Cameras())
    {
        if (camera->targetTexture.Get())
            continue;
        RenderTexture image(w, h);
        image.Pixels() = out.Pixels();
        RenderCamera(*camera, image);
        out.Pixels() = image.Pixels();
    }
    for (auto& draw : m_Overlays)
        draw(out);
    DebugDraw::DrawInto(out, Camera::main());
}

void RenderSystem::SetSnapshots(int every, std::vector<uint64_t> frames, std::string folder)
{
    m_SnapshotEvery = std::max(0, every);
    m_SnapshotFrames = std::set<uint64_t>(frames.begin(), frames.end());
    m_SnapshotFolder = std::move(folder);
}

void RenderSystem::Render()
{
    UpdateVisibility();
    if (m_SnapshotFolder.empty())
        return;
    const uint64_t frame = m_World.FrameCount();
    const bool wanted = (m_SnapshotEvery > 0 && frame % static_cast<uint64_t>(m_SnapshotEvery) == 0) ||
                        m_SnapshotFrames.count(frame);
    if (!wanted)
        return;
    std::error_code ec;
    std::filesystem::create_directories(m_SnapshotFolder, ec);
    if (ec)
    {
        Log::Error("snapshot: cannot create the folder {}: {}", m_SnapshotFolder, ec.message());
        return;
    }
    RenderTexture image;
    RenderFrame(image);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    const std::string path = (std::filesystem::path(m_SnapshotFolder) / name).string();
    if (image.SavePNG(path))
        m_Written.push_back(path);
}

void RenderSystem::EndOfFrame()
{
    DebugDraw::EndFrame();
}

} // namespace engine
