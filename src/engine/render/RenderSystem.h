// The render pass of a world: keeps the enabled cameras and renderers, works out each frame which
// renderers some camera sees (sending the became-visible and became-invisible notices), and draws
// camera images with the software rasterizer and the cameras' screen passes when asked (snapshots).
#pragma once

#include "engine/scene/WorldSystem.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine
{

class Camera;
class Renderer;
class RenderTexture;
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

    // Enabled cameras, lowest depth first (ties in the order they were enabled).
    std::vector<Camera*> Cameras() const;
    const std::vector<Renderer*>& Renderers() const { return m_Renderers; }

    // Recomputes visibility and sends notices for the changes; the Render phase calls it.
    void UpdateVisibility();
    // One camera into `target` (sized to the camera's target): geometry, then its screen passes.
    void RenderCamera(Camera& camera, RenderTexture& target);
    // Every camera without a target image, by depth, into one screen-sized image, then the overlays.
    void RenderFrame(RenderTexture& out);
    // Something drawn over the cameras' image in every RenderFrame (the UI canvases), in the order added.
    void AddOverlay(std::function<void(RenderTexture&)> draw) { m_Overlays.push_back(std::move(draw)); }

    // Snapshots: every `every` frames (0 = off) and at the listed frames, PNG files in `folder`
    // named "frame_" + the frame number padded to six digits + ".png".
    void SetSnapshots(int every, std::vector<uint64_t> frames, std::string folder);
    const std::vector<std::string>& WrittenSnapshots() const { return m_Written; }

private:
    World& m_World;
    std::vector<Renderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
    int m_SnapshotEvery = 0;
    std::set<uint64_t> m_SnapshotFrames;
    std::string m_SnapshotFolder;
    std::vector<std::string> m_Written;
    std::vector<std::function<void(RenderTexture&)>> m_Overlays;
};

} // namespace engine
