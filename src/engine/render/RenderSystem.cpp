/*
 * Tracks cameras, renderers and lights through pointers it does not own, and turns them into
 * pictures. Render is the per-frame path: it updates visibility, stops there if neither a window
 * nor a snapshot wants the frame, and otherwise draws into m_Frame, presents it and passes its
 * pixels to the snapshot writer. DrawFrame does the drawing for both Render and RenderFrame, while
 * RenderCamera draws a single camera by hand. The scratch image and the draw list are members
 * reused from call to call, so their contents mean nothing between frames.
 */
#include "engine/render/RenderSystem.h"
#include "engine/core/Profiler.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/gles/FrameDrawer.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <filesystem>

namespace engine
{

RenderSystem::RenderSystem(World& world) : m_World(world) {}

// Finishes the snapshot writer first, then marks the remaining renderers as unregistered, so none
// keeps an index into a list that is gone.
RenderSystem::~RenderSystem()
{
    m_Writer.Finish();
    for (Renderer* r : m_Renderers)
        r->m_SystemIndex = -1;
}

void RenderSystem::AddRenderer(Renderer& renderer)
{
    // The stored index doubles as the membership mark: -1 means not registered, so adding a
    // renderer twice has no effect.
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
    // Removal in constant time: the last renderer moves into the freed slot and takes over its
    // index. Removing index 1 of 4 moves the renderer at 3 to 1, so list order is not kept. When
    // the removed renderer is itself the last, it is briefly given its own index again, which is
    // why the reset to -1 must come afterwards.
    m_Renderers[static_cast<size_t>(index)] = m_Renderers.back();
    m_Renderers[static_cast<size_t>(index)]->m_SystemIndex = index;
    m_Renderers.pop_back();
    renderer.m_SystemIndex = -1;
    // A renderer that stops drawing is no longer seen by anyone.
    if (renderer.m_Visible)
    {
        // Cleared before the notice goes out, so listeners already see the renderer as not
        // visible. An object whose renderer is being destroyed gets no notice.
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

void RenderSystem::AddLight(Light& light)
{
    if (std::find(m_Lights.begin(), m_Lights.end(), &light) == m_Lights.end())
        m_Lights.push_back(&light);
}

void RenderSystem::RemoveLight(Light& light)
{
    m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), &light), m_Lights.end());
}

std::vector<Camera*> RenderSystem::Cameras() const
{
    // Sorts a copy, leaving m_Cameras in the order of enabling that the stable sort relies on for
    // equal depths.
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
    // Planes and masks are worked out once per camera here rather than again for each renderer.
    std::vector<View> views;
    views.reserve(m_Cameras.size());
    for (const Camera* c : m_Cameras)
        views.push_back({c->FrustumPlanes(), static_cast<uint32_t>(c->cullingMask)});

    // Handles rather than raw pointers, because a listener called below may destroy a renderer
    // still waiting for its notice; Get is checked for null before use.
    std::vector<Handle<Renderer>> changed;
    for (Renderer* r : m_Renderers)
    {
        const SceneObject* o = r->GetSceneObject();
        const int layer = o ? o->GetLayer() : 0;
        // Masking with 31 keeps the shift within the 32 bits of the culling mask. A renderer
        // without an object counts as layer 0.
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

bool RenderSystem::RenderCamera(Camera& camera, RenderTexture& target)
{
    const ProfileScope profile(ProfilePart::Drawing);
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
        return false;
    FrameDrawer::DrawCamera(*device, camera, m_Renderers, m_Lights, target);
    RunPasses(camera, target);
    return true; // the pixels are fetched when read
}

void RenderSystem::RunPasses(Camera& camera, RenderTexture& image)
{
    SceneObject* object = camera.GetSceneObject();
    if (!object || !Graphics::SupportsImagePostProcessing())
        return;
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
        return;
    // Each pass reads the previous pass's result and writes a fresh image; the two images take
    // turns, and the last result becomes the camera's image.
    RenderTexture* source = &image;
    // With two passes the first goes from image to scratch and the second from scratch back to
    // image. With one pass the result is left in scratch.
    RenderTexture* destination = &m_Scratch;
    m_World.ForEachListener(*object, StepBit::ImagePass,
                            [&](Component& c)
                            {
                                FrameDrawer::Clear(*device, *destination, source->width(), source->height(),
                                                   Color(0, 0, 0, 0));
                                c.OnScreenPass(source, destination);
                                // Both pointers are captured by reference, so this swap makes the
                                // result just written the source of the next pass.
                                std::swap(source, destination);
                            });
    // After an odd number of passes the result sits in m_Scratch, and exchanging the two images
    // puts it in the caller's image without another draw.
    if (source != &image)
        GraphicsDevice::SwapImages(image, m_Scratch);
}

bool RenderSystem::DrawFrame(RenderTexture& frame)
{
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
        return false;
    const int w = Screen::width(), h = Screen::height();
    // Clearing to opaque black up front gives a defined picture even when no camera draws to the
    // screen.
    FrameDrawer::Clear(*device, frame, w, h, Color(0, 0, 0, 1));
    for (Camera* camera : Cameras())
    {
        if (camera->targetTexture.Get())
            continue;
        FrameDrawer::DrawCamera(*device, *camera, m_Renderers, m_Lights, frame);
        RunPasses(*camera, frame);
    }
    m_List.Clear();
    // Lists that cannot grow (memory ran out) cost this frame its overlays, not the run.
    try
    {
        for (auto& draw : m_Overlays)
            draw(m_List);
        DebugDraw::AddTo(m_List, Camera::main());
    }
    catch (const std::exception& e)
    {
        // Drops whatever was added before the failure, so the DrawList call below gets an empty
        // list instead of half an overlay.
        m_List.Clear();
        Log::Error("renderer: the UI of frame {} is not drawn: {}", m_World.FrameCount(), e.what());
    }
    FrameDrawer::DrawList(*device, m_List, frame);
    return true;
}

bool RenderSystem::RenderFrame(RenderTexture& out)
{
    const ProfileScope profile(ProfilePart::Drawing);
    return DrawFrame(out); // the pixels are fetched when read
}

void RenderSystem::SetSnapshots(int every, std::vector<uint64_t> frames, std::string folder)
{
    // A negative interval becomes 0, which turns the periodic schedule off and keeps the modulo in
    // Render from dividing by it.
    m_SnapshotEvery = std::max(0, every);
    m_SnapshotFrames = std::set<uint64_t>(frames.begin(), frames.end());
    m_SnapshotFolder = std::move(folder);
}

void RenderSystem::RequestSnapshot(std::string folder)
{
    // An empty m_RequestedFolder means no request, so an empty argument is stored as the current
    // directory.
    m_RequestedFolder = folder.empty() ? std::string(".") : std::move(folder);
}

void RenderSystem::SetWindow(std::function<void(int&, int&)> drawableSize, std::function<void()> present)
{
    m_WindowSize = std::move(drawableSize);
    m_Present = std::move(present);
}

void RenderSystem::Render()
{
    const ProfileScope profile(ProfilePart::Drawing);
    // Runs before the early return below, so visibility notices are sent even for frames that are
    // not drawn.
    UpdateVisibility();
    m_Writer.Collect();
    const uint64_t frame = m_World.FrameCount();
    // An interval of 10 picks frames 0, 10, 20 and so on; listed frames are added to these.
    // Without a folder the schedule is off.
    const bool scheduled = !m_SnapshotFolder.empty() &&
                           ((m_SnapshotEvery > 0 && frame % static_cast<uint64_t>(m_SnapshotEvery) == 0) ||
                            m_SnapshotFrames.count(frame));
    const bool requested = !m_RequestedFolder.empty();
    const bool snapshot = scheduled || requested;
    const bool window = m_Present && m_WindowSize;
    if (!snapshot && !window)
        return;
    // A failed draw leaves m_RequestedFolder set, so the request waits for a later frame.
    if (!DrawFrame(m_Frame))
        return;
    if (window)
    {
        int w = 0, h = 0;
        m_WindowSize(w, h);
        if (GraphicsDevice* device = GraphicsDevice::Get(); device && w > 0 && h > 0)
            device->PresentToWindow(m_Frame, w, h);
        // Called even when the window has no area and nothing was copied to it.
        m_Present();
    }
    if (!snapshot)
        return;
    if (m_SnapshotsReadOnly && !requested)
    {
        // Fetches the pixels so the cost of the read-back is still paid, then skips folder,
        // listener and file.
        m_Frame.ReadPixels();
        return;
    }
    const std::string folder = scheduled ? m_SnapshotFolder : m_RequestedFolder;
    // Cleared before the folder is created, so a request that fails there is logged once and not
    // retried on the next frame.
    m_RequestedFolder.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
    {
        Log::Error("snapshot: cannot create the folder {}: {}", folder, ec.message());
        return;
    }
    // The longest name is 6 characters, 20 digits for the largest 64-bit number, 4 for the
    // extension and a terminator: 31 bytes. Frame 42 becomes frame_000042.png.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (requested)
        Log::Info("screenshot: {}", path);
    // Writing the file is the player's work, not the game's drawing.
    const ProfileScope writing(ProfilePart::Snapshots);
    try
    {
        // Must run before TakePixels, which moves the picture's pixels out of m_Frame and leaves
        // the spare buffer in their place.
        if (m_SnapshotListener && scheduled)
            m_SnapshotListener(frame, m_Frame);
        const int width = m_Frame.width(), height = m_Frame.height();
        m_Writer.Write(path, width, height, m_Frame.TakePixels(m_Writer.TakeSpare()));
    }
    catch (const std::exception& e)
    {
        // A frame the size of the largest screen needs a gigabyte of pixels, and more to encode.
        Log::Error("snapshot: frame {} is not written: {}", frame, e.what());
    }
}

const std::vector<std::string>& RenderSystem::WrittenSnapshots()
{
    // Waits for pending files first, so the list returned includes them.
    m_Writer.Finish();
    return m_Writer.Written();
}

// Kept apart from DrawFrame, which may run several times in one frame or not at all.
void RenderSystem::EndOfFrame()
{
    DebugDraw::EndFrame();
}

} // namespace engine
