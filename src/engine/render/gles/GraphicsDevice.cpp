/*
 * Runs the process's current OpenGL ES device and keeps images in step between the pixels on the
 * CPU side and their copies on the GPU. A device makes its own headless context or adopts the one
 * a window has made current, and the GL calls here rely on that context being current. TextureFor
 * sends up changed pixels before a texture is sampled; BindTarget readies a render texture for
 * drawing and marks its device image as the newer side. ReadBack brings that image down on
 * request, and version numbers prevent needless copies.
 */
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/Screen.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/GlesFunctions.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

std::string EglErrorText()
{
    const EGLint e = eglGetError();
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(e));
    return text;
}

GLint FilterOf(const Texture& t)
{
    return t.filterMode == FilterMode::Bilinear ? GL_LINEAR : GL_NEAREST;
}

GLint WrapOf(const Texture& t)
{
    return t.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

} // namespace

// Starts a headless device when there is none yet. A failed start is remembered, so later calls
// return null at once instead of trying and logging again. ReleaseContext sets the same flag,
// which keeps a headless device from starting after the window's context has gone.
GraphicsDevice* GraphicsDevice::Get()
{
    if (s_Device || s_Failed)
        return s_Device;
    auto* device = new GraphicsDevice();
    if (!device->Start(true))
    {
        delete device;
        s_Failed = true;
        return nullptr;
    }
    // The device lives until the process ends: textures and render textures released at exit still
    // find it, and the driver's memory stays reachable.
    s_Device = device;
    return s_Device;
}

// Needs the window's context to be current on this thread. It may follow a failed start or
// ReleaseContext: success clears s_Failed, so Get hands out this device, while a failure leaves
// the flag as it was.
bool GraphicsDevice::AdoptCurrentContext()
{
    if (s_Device)
    {
        Log::Error("renderer: a device already runs; the window's context cannot take over");
        return false;
    }
    auto* device = new GraphicsDevice();
    if (!device->Start(false))
    {
        delete device;
        return false;
    }
    s_Device = device;
    s_Failed = false;
    return true;
}

// From here on Forget and Release skip their GL calls, which need the context being given up. The
// device object is kept in s_Retired, not deleted.
void GraphicsDevice::ReleaseContext()
{
    if (!s_Device)
        return;
    s_Retired = s_Device;
    s_Device = nullptr;
    s_Failed = true;
}

bool GraphicsDevice::Start(bool headless)
{
    if (std::string error; !LoadGles(error))
    {
        Log::Error("renderer: no OpenGL ES driver ({}); frames are not drawn", error);
        return false;
    }
    if (headless)
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                                                     EGL_DEFAULT_DISPLAY, nullptr)
                                                : EGL_NO_DISPLAY;
        if (display == EGL_NO_DISPLAY)
        {
            Log::Error("renderer: no EGL display (surfaceless platform unavailable); frames are not drawn");
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor))
        {
            Log::Error("renderer: the EGL display does not start ({}); frames are not drawn", EglErrorText());
            return false;
        }
        // Only objects already loaded are found, so this has to follow eglInitialize, which brings
        // the driver in.
        KeepDriverLoaded();
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        eglChooseConfig(display, configAttributes, &config, 1, &configs);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                            EGL_NONE};
        EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR,
                                              EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        {
            Log::Error("renderer: no OpenGL ES 3.0 context on the EGL display ({}); frames are not drawn",
                       EglErrorText());
            return false;
        }
        m_Display = display;
        m_Context = context;
    }
    else
    {
        // The string is null when no context is current. OpenGL ES 3.2 passes; OpenGL ES 2.0 or a
        // desktop version that starts with a number does not.
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || !std::strstr(version, "OpenGL ES 3"))
        {
            Log::Error("renderer: the window's context is not OpenGL ES 3 ({})", version ? version : "none");
            return false;
        }
        KeepDriverLoaded(); // the window's library may unload it when it closes
    }

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_RendererName = renderer ? renderer : "unknown";
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A target needs a colour texture, a depth renderbuffer and a viewport of its full size, so
    // the smallest limit counts: 16384 for textures, 8192 for renderbuffers and 32768 x 32768 for
    // the viewport give 8192.
    Screen::SetDeviceLimit(std::min({GLint(m_MaxTextureSize), renderbuffer, viewport[0], viewport[1]}));

    glGetIntegerv(GL_MAX_SAMPLES, &m_MaxSamples);

    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &m_VertexArray);
    glGenBuffers(1, &m_VertexBuffer);
    glGenBuffers(1, &m_IndexBuffer);
    glGenVertexArrays(1, &m_EmptyVertexArray);
    glGenSamplers(1, &m_ScreenSampler);
    glSamplerParameteri(m_ScreenSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_ScreenSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_ScreenSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_ScreenSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_Shaders.CompileAll();
    Log::Info("renderer: OpenGL ES on {}", m_RendererName);
    return true;
}

void GraphicsDevice::KeepDriverLoaded()
{
    // The driver would be unloaded at exit with memory it still holds, which leak checkers then
    // report as lost. Opening each loaded driver object again with NODELETE keeps it until the end.
    std::vector<std::string> drivers;
    // Names are collected first and opened after the walk, so the loader's list is not touched
    // while it is being gone through. Returning 0 continues the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libEGL_mesa") != std::string::npos ||
                name.find("libgallium") != std::string::npos || name.find("libglapi") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD keeps this from loading anything new; it only adds the NODELETE flag to an
    // object already present. The handle is dropped because nothing has to close it.
    for (const std::string& name : drivers)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The caller has to bind the result itself: a render texture whose image is up to date comes back
// without a bind, while the other paths may change what the active unit holds. A render texture
// without a device image takes the ordinary path, by its pixels.
unsigned GraphicsDevice::TextureFor(const Texture& texture)
{
    if (auto* rt = dynamic_cast<const RenderTexture*>(&texture); rt && rt->m_DeviceTexture)
    {
        UploadIfChanged(*rt);
        return rt->m_DeviceTexture;
    }
    if (texture.width() <= 0 || texture.height() <= 0)
        return m_White;
    const int id = texture.GetInstanceID();
    // m_Refused limits the error to one per texture, however often it is drawn; Forget clears the
    // entry.
    if (texture.width() > m_MaxTextureSize || texture.height() > m_MaxTextureSize)
    {
        if (!m_Refused[id])
        {
            m_Refused[id] = true;
            Log::Error("renderer: texture {} is {} x {}, larger than the {} pixels a side the driver takes; "
                       "drawn without it",
                       texture.GetName(), texture.width(), texture.height(), m_MaxTextureSize);
        }
        return m_White;
    }
    Upload& up = m_Uploads[id];
    const bool fresh = up.id == 0;
    if (fresh)
        glGenTextures(1, &up.id);
    glBindTexture(GL_TEXTURE_2D, up.id);
    if (fresh || up.version != texture.version() || up.width != texture.width() ||
        up.height != texture.height())
    {
        // Storage is allocated only for a new texture or size. Going from version 3 to 4 at 64 x
        // 64 rewrites the texels in place; going to 128 x 64 allocates again.
        if (fresh || up.width != texture.width() || up.height != texture.height())
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, texture.Pixels().data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, texture.Pixels().data());
        up.version = texture.version();
        up.width = texture.width();
        up.height = texture.height();
    }
    if (up.filter != FilterOf(texture))
    {
        up.filter = FilterOf(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, up.filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, up.filter);
    }
    if (up.wrap != WrapOf(texture))
    {
        up.wrap = WrapOf(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, up.wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, up.wrap);
    }
    return up.id;
}

// Does nothing without a device. The entry has to go along with the GL texture, or TextureFor
// would go on returning a deleted name for this id.
void GraphicsDevice::Forget(int textureInstanceId)
{
    if (!s_Device)
        return;
    auto it = s_Device->m_Uploads.find(textureInstanceId);
    if (it != s_Device->m_Uploads.end())
    {
        glDeleteTextures(1, &it->second.id);
        s_Device->m_Uploads.erase(it);
    }
    s_Device->m_Refused.erase(textureInstanceId);
}

// Leaves the target bound with a viewport over the whole image. The first call, or one with
// another size, rebuilds the GL objects; otherwise the image keeps its content, since nothing is
// cleared here.
void GraphicsDevice::BindTarget(RenderTexture& target, int width, int height)
{
    if (target.m_DeviceFramebuffer == 0 || target.m_DeviceWidth != width || target.m_DeviceHeight != height)
    {
        // Whatever the device held is given up: the image starts from the pixels on this side.
        target.Sync();
        Release(target);
        glGenTextures(1, &target.m_DeviceTexture);
        glBindTexture(GL_TEXTURE_2D, target.m_DeviceTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Screen passes read camera images bilinear and clamped at the edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &target.m_DeviceDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.m_DeviceDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &target.m_DeviceFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.m_DeviceFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_DeviceTexture,
                               0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.m_DeviceDepth);
        target.m_DeviceWidth = width;
        target.m_DeviceHeight = height;
        // Sizes the CPU pixels to the new image, because UploadIfChanged reads width x height x 4
        // bytes from them: 1,228,800 for 640 x 480.
        if (target.width() != width || target.height() != height)
            target.Reinitialize(width, height);
        target.m_SyncedVersion = 0; // the new image has not taken the pixels yet
    }
    UploadIfChanged(target);
    glBindFramebuffer(GL_FRAMEBUFFER, target.m_DeviceFramebuffer);
    glViewport(0, 0, target.m_DeviceWidth, target.m_DeviceHeight);
    // Set only after the upload, which it would otherwise suppress. The caller is expected to draw
    // now, so the pixels on this side count as stale from here.
    target.m_DeviceNewer = true;
}

// False leaves the bound framebuffer as it was, so the caller can go on drawing without
// multisampling. The count is cut to the driver's limit: 8 samples where the driver takes 4 become
// 4.
bool GraphicsDevice::BindMultisampled(int width, int height, int samples)
{
    samples = std::min(samples, m_MaxSamples);
    if (samples <= 1 || width <= 0 || height <= 0)
        return false;
    Multisampled& m = m_Multisampled;
    // One framebuffer is kept between calls and shared by them, so two sizes used in turn rebuild
    // it each time.
    if (m.framebuffer == 0 || m.width != width || m.height != height || m.samples != samples)
    {
        if (m.framebuffer)
        {
            glDeleteFramebuffers(1, &m.framebuffer);
            glDeleteRenderbuffers(1, &m.color);
            glDeleteRenderbuffers(1, &m.depth);
        }
        glGenRenderbuffers(1, &m.color);
        glBindRenderbuffer(GL_RENDERBUFFER, m.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &m.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &m.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
        m.width = width;
        m.height = height;
        m.samples = samples;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
    glViewport(0, 0, width, height);
    return true;
}

// Merges the samples of each pixel into the same place in the target; OpenGL ES demands equal
// rectangles for this. With x 10, y 20 and 100 x 50 it covers (10, 20) to (110, 70). BindTarget
// must have made the target's framebuffer before. Only colour is copied, not depth.
void GraphicsDevice::ResolveMultisampled(RenderTexture& target, int x, int y, int width, int height)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Multisampled.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.m_DeviceFramebuffer);
    // The scissor rectangle clips a blit too, so one left from drawing would cut the copy. The
    // test stays off afterwards.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target.m_DeviceFramebuffer);
    target.m_DeviceNewer = true;
}

// While the device image is newer, the pixels here are stale, and sending them would overwrite
// what was drawn. Equal versions mean there is nothing to send.
void GraphicsDevice::UploadIfChanged(const RenderTexture& target)
{
    // Pixels written on this side since the device image last matched them go up first.
    if (target.m_DeviceNewer || target.version() == target.m_SyncedVersion)
        return;
    glBindTexture(GL_TEXTURE_2D, target.m_DeviceTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.m_DeviceWidth, target.m_DeviceHeight, GL_RGBA,
                    GL_UNSIGNED_BYTE, target.m_Pixels.data());
    target.m_SyncedVersion = target.version();
}

void GraphicsDevice::ReadBack(const RenderTexture& target)
{
    if (!target.m_DeviceNewer || target.m_DeviceFramebuffer == 0)
        return;
    target.m_DeviceNewer = false;
    auto& self = const_cast<RenderTexture&>(target);
    if (self.m_Width != target.m_DeviceWidth || self.m_Height != target.m_DeviceHeight)
        self.Reinitialize(target.m_DeviceWidth, target.m_DeviceHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, target.m_DeviceFramebuffer);
    // Waits until the GPU has finished drawing the image, so reading pixels back in each frame is
    // costly.
    glReadPixels(0, 0, target.m_DeviceWidth, target.m_DeviceHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 self.m_Pixels.data());
    // The raised version marks the pixels as changed, and recording it as synced keeps
    // UploadIfChanged from sending them straight back. From version 4 without a resize, both end
    // at 5.
    ++self.m_Version;
    target.m_SyncedVersion = target.version();
}

// No GL call is made and no image is copied. Bindings follow the GL object: if the framebuffer of
// a was bound, drawing now lands in b.
void GraphicsDevice::SwapImages(RenderTexture& a, RenderTexture& b)
{
    // Both sides of both images change places, so each stays consistent with itself.
    std::swap(a.m_DeviceTexture, b.m_DeviceTexture);
    std::swap(a.m_DeviceFramebuffer, b.m_DeviceFramebuffer);
    std::swap(a.m_DeviceDepth, b.m_DeviceDepth);
    std::swap(a.m_DeviceWidth, b.m_DeviceWidth);
    std::swap(a.m_DeviceHeight, b.m_DeviceHeight);
    std::swap(a.m_DeviceNewer, b.m_DeviceNewer);
    std::swap(a.m_SyncedVersion, b.m_SyncedVersion);
    std::swap(a.m_Pixels, b.m_Pixels);
    std::swap(a.m_Width, b.m_Width);
    std::swap(a.m_Height, b.m_Height);
    std::swap(a.m_Version, b.m_Version);
}

// Drops the device image with what was drawn in it, so a caller that still wants it syncs first,
// as BindTarget does. Without a device the names are only zeroed.
void GraphicsDevice::Release(RenderTexture& target)
{
    if (s_Device && target.m_DeviceFramebuffer)
    {
        glDeleteFramebuffers(1, &target.m_DeviceFramebuffer);
        glDeleteRenderbuffers(1, &target.m_DeviceDepth);
        glDeleteTextures(1, &target.m_DeviceTexture);
    }
    target.m_DeviceFramebuffer = target.m_DeviceDepth = target.m_DeviceTexture = 0;
    target.m_DeviceWidth = target.m_DeviceHeight = 0;
    target.m_DeviceNewer = false;
}

// Framebuffer 0 is the window's. Equal sizes copy pixel for pixel; a 1280 x 720 frame in a 1000 x
// 1000 window is stretched to fill it. Swapping the window's buffers is left to the caller.
void GraphicsDevice::PresentToWindow(RenderTexture& frame, int width, int height)
{
    if (!frame.m_DeviceFramebuffer)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.m_DeviceFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(
        0, 0, frame.m_DeviceWidth, frame.m_DeviceHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
        frame.m_DeviceWidth == width && frame.m_DeviceHeight == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTexture::~RenderTexture()
{
    GraphicsDevice::Release(*this);
}

// Asks Exists first, so that reading pixels does not start a device. Without one the flag is
// cleared all the same, and the pixels already on this side stand.
void RenderTexture::FetchFromDevice() const
{
    if (GraphicsDevice* device = GraphicsDevice::Exists() ? GraphicsDevice::Get() : nullptr)
        device->ReadBack(*this);
    m_DeviceNewer = false;
}

} // namespace engine
