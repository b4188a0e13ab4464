// The GPU the renderer draws with: an OpenGL ES 3.0 context, off-screen on EGL's surfaceless
// platform (Mesa's llvmpipe without a GPU) or the desktop window's context. Made on the first
// drawing, so a run that never draws does no GPU work. Keeps the uploaded copies of textures and
// the framebuffers of render textures. Nothing outside the renderer sees a GL type.
#pragma once

#include "engine/render/gles/ShaderLibrary.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine
{

class RenderTexture;
class Texture;

class GraphicsDevice
{
public:
    // The device, made on the first call. Null when no context can be made; the reason is logged
    // once as an error and later calls answer null quietly.
    static GraphicsDevice* Get();
    // Whether a device was made (no call to Get makes one).
    static bool Exists() { return s_Device != nullptr; }
    // Makes the device on the OpenGL ES context current on this thread (the window's). False (logged)
    // when the context is not ES 3.0 or a device already runs on another context.
    static bool AdoptCurrentContext();
    // The adopted context is going away (the window closes): nothing draws from here on, quietly,
    // and textures and render textures freed later leave the GL alone.
    static void ReleaseContext();

    const std::string& rendererName() const { return m_RendererName; }
    int maxTextureSize() const { return m_MaxTextureSize; }
    ShaderLibrary& shaders() { return m_Shaders; }

    // The texture object with the texture's current pixels (uploaded when they changed; a render
    // texture drawn on the device is used as it is). A texture larger than the driver takes is
    // refused once with an error and answers the white texture.
    unsigned TextureFor(const Texture& texture);
    unsigned WhiteTexture() const { return m_White; }
    // Drops the uploaded copy of a texture that is going away.
    static void Forget(int textureInstanceId);

    // Makes `target` a device image of the given size (keeping its contents when the size stays) with
    // a depth buffer, and binds its framebuffer.
    void BindTarget(RenderTexture& target, int width, int height);
    // Binds the multisampled image cameras draw into before it is averaged into their target: one,
    // remade at the size and sample count asked, since cameras draw one after another. False (and
    // nothing bound) when `samples` is 1 or less or the device cannot multisample.
    bool BindMultisampled(int width, int height, int samples);
    // Averages the rectangle of the multisampled image into the same rectangle of `target`, which
    // is left bound.
    void ResolveMultisampled(RenderTexture& target, int x, int y, int width, int height);
    int maxSamples() const { return m_MaxSamples; }
    // Copies a device image into its pixels (row 0 at the bottom, as textures keep them).
    void ReadBack(const RenderTexture& target);
    // Exchanges the device images of two render textures (the passes' last result becomes the camera's).
    static void SwapImages(RenderTexture& a, RenderTexture& b);
    // Frees the device side of a render texture.
    static void Release(RenderTexture& target);
    // Copies a device image to the window's framebuffer, scaled to `width` x `height`.
    void PresentToWindow(RenderTexture& frame, int width, int height);

    // The streaming buffers the drawers fill each draw.
    unsigned vertexArray() const { return m_VertexArray; }
    unsigned vertexBuffer() const { return m_VertexBuffer; }
    unsigned indexBuffer() const { return m_IndexBuffer; }
    // A vertex array without attributes, for the screen passes' one triangle.
    unsigned emptyVertexArray() const { return m_EmptyVertexArray; }
    // Bilinear, clamped sampling: how screen passes read their source.
    unsigned screenSampler() const { return m_ScreenSampler; }

private:
    friend class RenderTexture;
    GraphicsDevice() = default;
    void UploadIfChanged(const RenderTexture& target);
    bool Start(bool headless);
    void KeepDriverLoaded();

    static inline GraphicsDevice* s_Device = nullptr;
    static inline bool s_Failed = false;
    static inline GraphicsDevice* s_Retired = nullptr; // kept reachable after ReleaseContext

    struct Upload
    {
        unsigned id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        int filter = -1, wrap = -1;
    };
    std::unordered_map<int, Upload> m_Uploads;
    std::unordered_map<int, bool> m_Refused;

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::string m_RendererName;
    int m_MaxTextureSize = 0;
    unsigned m_White = 0;
    unsigned m_VertexArray = 0, m_VertexBuffer = 0, m_IndexBuffer = 0, m_EmptyVertexArray = 0,
             m_ScreenSampler = 0;
    ShaderLibrary m_Shaders;
    struct Multisampled
    {
        unsigned framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
    } m_Multisampled;
    int m_MaxSamples = 0;
};

} // namespace engine
