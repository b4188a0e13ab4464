// An image a camera draws into and screen passes read from and write to. With the GPU renderer its
// newest pixels may live on the device; `ReadPixels` brings them into the texture's pixels.
#pragma once

#include "engine/render/Texture.h"

namespace engine
{

class RenderTexture : public Texture
{
public:
    RenderTexture() : Texture(0, 0, "RenderTexture") {}
    RenderTexture(int width, int height) : Texture(width, height, "RenderTexture") {}
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    ~RenderTexture() override;

    // True when the device holds newer pixels than this side (drawn there, not read back yet).
    // Reading or writing the pixels here fetches them first.
    bool OnDevice() const { return m_DeviceNewer; }
    // Fetches the device's pixels now; nothing to do when they are current.
    void ReadPixels() { Sync(); }
    // Hands the device's current pixels over without copying them and keeps `spare` as this side's
    // storage; the device still holds the image, so the next read here fetches it again.
    std::vector<Color32> TakePixels(std::vector<Color32> spare)
    {
        Sync();
        std::swap(m_Pixels, spare);
        m_Pixels.resize(spare.size());
        m_DeviceNewer = m_DeviceFramebuffer != 0;
        return spare;
    }

private:
    friend class GraphicsDevice;
    void FetchFromDevice() const override;
    unsigned m_DeviceTexture = 0;
    unsigned m_DeviceFramebuffer = 0;
    unsigned m_DeviceDepth = 0;
    int m_DeviceWidth = 0;
    int m_DeviceHeight = 0;
    mutable uint64_t m_SyncedVersion = 0; // the pixels' version when they last matched the device
};

} // namespace engine
