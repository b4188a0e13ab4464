// The render pass of a world: keeps the enabled cameras, renderers and lights, works out each frame
// which renderers some camera sees (sending the became-visible and became-invisible notices), and
// draws frames on the graphics device when something wants them: a snapshot, the window, or a
// camera rendered by hand. A frame nobody looks at costs no GPU work.
#pragma once

#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/render/SnapshotWriter.h"
#include "engine/scene/WorldSystem.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine
{

class Camera;
class Light;
class Renderer;
class World;

class RenderSystem : public WorldSystem
{
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    int Order() const override { return 100; }
    void Render() override;
    void EndOfFrame() override;

    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    // Enabled cameras, lowest depth first (ties in the order they were enabled).
    std::vector<Camera*> Cameras() const;
    const std::vector<Renderer*>& Renderers() const { return m_Renderers; }
    // The light surfaces are lit by: the first enabled one, or null.
    const Light* MainLight() const { return m_Lights.empty() ? nullptr : m_Lights.front(); }

    // Recomputes visibility and sends notices for the changes; the Render phase calls it.
    void UpdateVisibility();
    // One camera into `target` (sized to the camera's target): geometry, then its screen passes; the
    // pixels are read back into `target`. False when there is no graphics device.
    bool RenderCamera(Camera& camera, RenderTexture& target);
    // Every camera without a target image, by depth, into one screen-sized image, then the overlays
    // and debug lines; read back into `out`. False (nothing drawn) when there is no graphics device.
    bool RenderFrame(RenderTexture& out);
    // Something drawn over the cameras' image in every frame (the UI canvases), in the order added:
    // it adds its triangles to the frame's screen-space list.
    void AddOverlay(std::function<void(ScreenDrawList&)> draw) { m_Overlays.push_back(std::move(draw)); }

    // Snapshots: every `every` frames (0 = off) and at the listed frames, PNG files in `folder`
    // named "frame_" + the frame number padded to six digits + ".png".
    void SetSnapshots(int every, std::vector<uint64_t> frames, std::string folder);
    // The next frame drawn is also written to `folder` as frame_NNNNNN.png, whatever the schedule
    // (the window's screenshot key); the path is logged.
    void RequestSnapshot(std::string folder);
    // Snapshots drawn and read back but neither encoded nor written: a benchmark's floor.
    void SetSnapshotsReadOnly(bool readOnly) { m_SnapshotsReadOnly = readOnly; }
    // The snapshot files written so far, in frame order; waits for the ones still being encoded.
    const std::vector<std::string>& WrittenSnapshots();
    // Told of every snapshot written, with its frame number and picture (the player's contact sheet).
    void SetSnapshotListener(std::function<void(uint64_t, const Texture&)> listener)
    {
        m_SnapshotListener = std::move(listener);
    }

    // A window that shows every frame: `drawableSize` answers its size in pixels, `present` shows
    // what was drawn on the window's framebuffer. Empty functions turn it off.
    void SetWindow(std::function<void(int&, int&)> drawableSize, std::function<void()> present);

private:
    // Draws the frame into `frame` on the device; false without a device.
    bool DrawFrame(RenderTexture& frame);
    // The camera's screen passes over `image` on the device, in component order.
    void RunPasses(Camera& camera, RenderTexture& image);

    World& m_World;
    std::vector<Renderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
    std::vector<Light*> m_Lights;
    int m_SnapshotEvery = 0;
    bool m_SnapshotsReadOnly = false;
    std::set<uint64_t> m_SnapshotFrames;
    std::string m_SnapshotFolder;
    std::string m_RequestedFolder; // a snapshot asked for once; empty: none
    SnapshotWriter m_Writer;
    std::function<void(uint64_t, const Texture&)> m_SnapshotListener;
    std::vector<std::function<void(ScreenDrawList&)>> m_Overlays;
    std::function<void(int&, int&)> m_WindowSize;
    std::function<void()> m_Present;
    RenderTexture m_Frame;
    RenderTexture m_Scratch;
    ScreenDrawList m_List;
};

} // namespace engine
