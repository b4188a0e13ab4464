/*
 * Draws a camera's view of the scene, lists of screen-space batches and full-picture copies
 * through OpenGL ES into render textures. A camera view is built in passes: visible renderers
 * become one item per sub-mesh, the items are sorted, their meshes are packed into one vertex and
 * one index stream, and each item is then drawn from its index range. Camera views and screen
 * lists share the device's vertex array and its two buffers, so each refills them and sets up its
 * attributes again. GL state carries over between calls, so the functions set what they depend on
 * and put back what could disturb a later draw.
 */
#include "engine/render/gles/FrameDrawer.h"

#include "engine/core/StringId.h"
#include "engine/render/Camera.h"
#include "engine/render/FogAndAmbient.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneLightmaps.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/render/gles/GlesFunctions.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine
{

namespace
{

// One vertex as it lies in the GPU buffer. The attribute pointers in DrawCamera take their offsets
// and stride from this struct, but their component counts and GL_FLOAT type are written out there
// and must change with it.
struct MeshVertex
{
    float position[3];
    float color[4];
    float uv[2];
    float normal[3];
    // Bone numbers are stored as floats because the attribute is declared as GL_FLOAT, like the
    // rest of the vertex.
    float boneIndex[4];
    float boneWeight[4];
};

// Where the shaders find their inputs; Mesh.vert and Overlay.vert declare the same locations.
constexpr GLuint POSITION = 0, COLOR = 1, UV = 2, NORMAL = 3, BONE_INDEX = 4, BONE_WEIGHT = 5;
// Lights past the fourth in the list are ignored. The uniform arrays are sent at this full length,
// with zeros in the unused places.
constexpr int MAX_LIGHTS = 4; // Surface.glsl
// A skin with more matrices than this is not sent; its mesh is drawn unposed.
constexpr int MAX_BONES = 64; // Mesh.vert
const int CULL_ID = StringId::Hash("_Cull");
// The light map is bound before BindMaterial runs, so a material sampler on this same unit would
// replace it.
constexpr int LIGHTMAP_UNIT = 7;

// glUniform calls act on the program in use, so glUseProgram has to come first. A negative
// location means the program has no such uniform, and the value is dropped.
void SetUniform(const GpuProgram& program, std::string_view name, const Vector4& v)
{
    if (const int at = program.Location(name); at >= 0)
        glUniform4f(at, v.x, v.y, v.z, v.w);
}

void SetUniform(const GpuProgram& program, std::string_view name, float v)
{
    if (const int at = program.Location(name); at >= 0)
        glUniform1f(at, v);
}

// The texture bound for a sampler the material does not fill: white, so a missing texture leaves
// the colour alone.
unsigned TextureOrWhite(GraphicsDevice& device, const Texture* texture)
{
    return texture ? device.TextureFor(*texture) : device.WhiteTexture();
}

// Sets the material's values on the program's "_" uniforms. `mainTexture`, when given, fills
// "_MainTex" instead of the material's (screen passes and UI batches).
void BindMaterial(GraphicsDevice& device, const GpuProgram& program, const Material* material,
                  const Texture* mainTexture, bool mainTextureGiven)
{
    // Walks the program's uniforms rather than the material's properties. A uniform keeps its last
    // value inside the program, so one the material lacks must still be written, or the previous
    // draw's value would show up here.
    for (const GpuProgram::MaterialUniform& u : program.materialUniforms)
    {
        const bool has = material && material->HasProperty(u.propertyId);
        switch (u.type)
        {
        case GL_FLOAT:
            glUniform1f(u.location, has ? material->GetFloat(u.propertyId) : 0.0f);
            break;
        case GL_INT:
        case GL_BOOL:
            glUniform1i(u.location, has ? material->GetInt(u.propertyId) : 0);
            break;
        case GL_FLOAT_VEC2:
        {
            const Vector4 v = has ? material->GetVector(u.propertyId) : Vector4(0.0f);
            glUniform2f(u.location, v.x, v.y);
            break;
        }
        case GL_FLOAT_VEC3:
        {
            const Vector4 v = has ? material->GetVector(u.propertyId) : Vector4(0.0f);
            glUniform3f(u.location, v.x, v.y, v.z);
            break;
        }
        case GL_FLOAT_VEC4:
        {
            // A colour that was never set is white (the material draws as it is); other vectors 0.
            Vector4 v = has ? material->GetVector(u.propertyId)
                            : (u.propertyId == Material::COLOR_ID ? Vector4(1.0f) : Vector4(0.0f));
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
            break;
        }
        case GL_SAMPLER_2D:
            if (u.unit >= 0)
            {
                // A given main texture wins even when it is null: the sampler then gets white, not
                // the material's own picture.
                const Texture* t = (mainTextureGiven && u.propertyId == Material::MAIN_TEX_ID)
                                       ? mainTexture
                                       : (has ? material->GetTexture(u.propertyId) : nullptr);
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, TextureOrWhite(device, t));
            }
            break;
        default:
            break;
        }
    }
    // Unit 0 is made active again so that later texture binds do not land on the last sampler's
    // unit.
    glActiveTexture(GL_TEXTURE0);
}

// Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
// 0.75. With the colour factors it would be 0.25 + 0.25 = 0.5.
void Blending(bool on)
{
    if (on)
    {
        glEnable(GL_BLEND);
        // Colour over what is there; alpha accumulates as a + d.a (1 - a).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
        glDisable(GL_BLEND);
}

// Draws `source`'s rectangle into the same rectangle of the bound framebuffer, unblended.
void CopyIntoBound(GraphicsDevice& device, const RenderTexture& source, int x, int y, int width, int height)
{
    // Uploads no vertex data: it draws a single triangle of three vertices, and the scissor cuts
    // the result down to the wanted rectangle. The viewport is not set here, so the current one
    // applies.
    const GpuProgram& program = device.shaders().Program(Shader::SCREEN_COPY, ProgramKind::Screen);
    if (!program.id || width <= 0 || height <= 0)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    Blending(false);
    glUseProgram(program.id);
    if (const int at = program.Location("uSourceSize"); at >= 0)
        glUniform2f(at, static_cast<float>(source.width()), static_cast<float>(source.height()));
    const unsigned id = device.TextureFor(source);
    for (const GpuProgram::MaterialUniform& u : program.materialUniforms)
        if (u.propertyId == Material::MAIN_TEX_ID && u.unit >= 0)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(GL_TEXTURE_2D, id);
            // A sampler object on a unit overrides the texture's own filtering and wrapping;
            // binding 0 lets the texture's settings count.
            glBindSampler(static_cast<GLuint>(u.unit), 0);
        }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(device.emptyVertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace

void FrameDrawer::Clear(GraphicsDevice& device, RenderTexture& target, int width, int height,
                        const Color& color)
{
    // glClear obeys the scissor and the depth mask. With a scissor left on only part of the target
    // would be cleared, and with the mask off the depth would stay as it was.
    device.BindTarget(target, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FrameDrawer::DrawCamera(GraphicsDevice& device, const Camera& camera,
                             const std::vector<Renderer*>& renderers, const std::vector<Light*>& lights,
                             RenderTexture& target)
{
    const int width = camera.TargetWidth(), height = camera.TargetHeight();
    device.BindTarget(target, width, height);
    const Rect viewport = camera.pixelRect();
    // The rectangle is rounded outwards to whole pixels and then cut to the target: a viewport
    // from 10.4 to 30.6 gives x0 = 10 and x1 = 31, and one starting at -3 gives x0 = 0.
    const int x0 = std::max(0, static_cast<int>(std::floor(viewport.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(viewport.y)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(viewport.xMax())));
    const int y1 = std::min(height, static_cast<int>(std::ceil(viewport.yMax())));
    // Nothing of the viewport lies on the target, so neither clearing nor drawing takes place.
    if (x1 <= x0 || y1 <= y0)
        return;
    // The camera draws into the device's multisampled image, averaged into the target at the end
    // (its viewport only). Where the camera keeps the colour already there, that goes in first.
    const bool multisampled = device.BindMultisampled(width, height, FogAndAmbient::antiAliasing);
    // Without multisampling the camera draws straight onto the target, where the old colour
    // already is, so no copy is needed.
    if (multisampled && camera.clearFlags != CameraClearFlags::SolidColor)
        CopyIntoBound(device, target, x0, y0, x1 - x0, y1 - y0);
    // Both exits below must go through this. It resolves while the scissor is still set and then
    // turns the scissor off for whoever draws next.
    auto finish = [&]
    {
        if (multisampled)
            device.ResolveMultisampled(target, x0, y0, x1 - x0, y1 - y0);
        glDisable(GL_SCISSOR_TEST);
    };
    // The viewport keeps the camera's rectangle uncut while the scissor uses the cut one, so a
    // view hanging over the edge is cropped instead of squeezed.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    // glClear ignores the viewport, so the scissor is what keeps the clear below from wiping other
    // parts of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    // Depth is cleared for each camera, so earlier views cannot hide this one; colour is cleared
    // only for a solid background.
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (camera.clearFlags == CameraClearFlags::SolidColor)
    {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear);

    // What this camera draws, in order.
    const std::array<Plane, 6> planes = camera.FrustumPlanes();
    // Unsigned, so that the bit test below also works for the top layer bit.
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    // One draw call in the making: one sub-mesh of one renderer. The pointers are borrowed and
    // used only during this call.
    struct Item
    {
        const Renderer* renderer;
        const Material* material;
        const Mesh* mesh;
        int queue;
        int subMesh = 0;
        // Skin matrices of a renderer the GPU deforms, in `skins`; -1 for none.
        int skin = -1;
        // Left at 0 until the meshes are packed, which happens after sorting.
        uint32_t firstIndex = 0, indexCount = 0;
    };
    std::vector<Item> items;
    // Holds copies of the matrices. Items refer to them by index because the vector may move its
    // elements as it grows.
    std::vector<std::vector<Matrix4x4>> skins;
    for (const Renderer* r : renderers)
    {
        const SceneObject* o = r->GetSceneObject();
        // Layer 5 tests bit 1 << 5 = 32 of the mask. The & 31 keeps the shift below the width of
        // the type, past which it would be undefined.
        if (!o || !r->IsActiveAndEnabled() || !(mask & (1u << (static_cast<uint32_t>(o->GetLayer()) & 31u))))
            continue;
        // Comes before the mesh, bounds and skin are read, so that anything it changes for this
        // camera is seen below.
        r->PrepareForCamera(camera);
        const Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->vertices.empty() || !Camera::BoxInPlanes(planes, r->bounds()))
            continue;
        int skin = -1;
        if (const std::vector<Matrix4x4>* matrices = r->DrawSkin())
        {
            // Stored once per renderer; the items of all its sub-meshes carry the same index.
            skin = static_cast<int>(skins.size());
            skins.push_back(*matrices);
        }
        // One draw per sub-mesh, each with its material slot (the last one for slots past the list).
        const std::vector<Material*> materials = r->sharedMaterials();
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub)
        {
            // With two materials and three sub-meshes, the slots used are 0, 1 and 1. The empty
            // list is tested first because size() - 1 would wrap around.
            const Material* m = materials.empty()
                                    ? nullptr
                                    : materials[std::min(static_cast<size_t>(sub), materials.size() - 1)];
            // Without a material the queue is 2000, below the 3000 where depth writing stops, so
            // the item counts as opaque.
            items.push_back({r, m, mesh, m ? m->renderQueue : 2000, sub, skin});
        }
    }
    // The queue decides first and the sorting order only within a queue: queue 2000 with order 5
    // still comes before queue 3000 with order 0. The sort is stable, so ties keep the order of
    // the renderer list and of the sub-meshes. Distance to the camera plays no part.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) {
                         return a.queue != b.queue ? a.queue < b.queue
                                                   : a.renderer->sortingOrder < b.renderer->sortingOrder;
                     });
    if (items.empty())
    {
        // Even an empty view has to be resolved, or its cleared background would never reach the
        // target.
        finish();
        return;
    }

    // One vertex and one index stream for the whole view; a mesh drawn twice is sent once (skinned
    // ones too: they go up in their bind pose and the GPU poses each draw).
    std::vector<MeshVertex> vertices;
    // 32-bit, because the meshes of the whole view share one numbering. The draw calls pass
    // GL_UNSIGNED_INT to match.
    std::vector<uint32_t> indices;
    // Where a mesh landed in the index stream, with one range per sub-mesh in sub-mesh order,
    // empty ones included, so that an item's subMesh can index the list directly.
    struct Sent
    {
        uint32_t firstIndex = 0;
        std::vector<std::pair<uint32_t, uint32_t>> subMeshes; // first index, count
    };
    std::unordered_map<const Mesh*, Sent> sent;
    // Runs in sorted order and by reference, since each item gets its index range written back.
    for (Item& item : items)
    {
        auto found = sent.find(item.mesh);
        if (found == sent.end())
        {
            const Mesh& mesh = *item.mesh;
            // Mesh indices start at 0, so they are shifted by the vertices already packed: after a
            // mesh of 24 vertices, index 3 of the next one becomes 27.
            const auto base = static_cast<uint32_t>(vertices.size());
            const size_t n = mesh.vertices.size();
            // An optional array counts only when it has one entry per vertex. Otherwise a default
            // stands in for the whole mesh, which also prevents reading past a short array.
            const bool hasColors = mesh.colors.size() == n;
            const bool hasUv = mesh.uv.size() == n;
            const bool hasNormals = mesh.normals.size() == n;
            const bool hasWeights = mesh.boneWeights.size() == n;
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3& p = mesh.vertices[i];
                const Color c = hasColors ? mesh.colors[i] : Color::White();
                const Vector2 uv = hasUv ? mesh.uv[i] : Vector2(0.0f);
                const Vector3 normal = hasNormals ? mesh.normals[i] : Vector3(0.0f);
                MeshVertex v{{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a},
                             {uv.x, uv.y},    {normal.x, normal.y, normal.z},
                             {0, 0, 0, 0},    {0, 0, 0, 0}};
                if (hasWeights)
                    for (size_t k = 0; k < 4; ++k)
                    {
                        v.boneIndex[k] = static_cast<float>(mesh.boneWeights[i].boneIndex[k]);
                        v.boneWeight[k] = mesh.boneWeights[i].weight[k];
                    }
                vertices.push_back(v);
            }
            Sent entry;
            for (int sub = 0; sub < mesh.subMeshCount(); ++sub)
            {
                const SubMesh range = mesh.GetSubMesh(sub);
                const auto first = static_cast<uint32_t>(indices.size());
                // Takes whole triangles only: a range of 7 indices from 0 gives t = 0 and t = 3,
                // and the seventh index is dropped. Invalid triangles are left out of the stream.
                for (size_t t = static_cast<size_t>(range.indexStart);
                     t + 2 < static_cast<size_t>(range.indexStart + range.indexCount); t += 3)
                    if (mesh.IsValidTriangle(t))
                        for (size_t k = 0; k < 3; ++k)
                            indices.push_back(base + static_cast<uint32_t>(mesh.triangles[t + k]));
                // The count is what was really written, so skipped triangles do not shift the
                // range; it can be 0, and the draw loop passes over such items.
                entry.subMeshes.emplace_back(first, static_cast<uint32_t>(indices.size()) - first);
            }
            found = sent.emplace(item.mesh, std::move(entry)).first;
        }
        const auto& range = found->second.subMeshes[static_cast<size_t>(item.subMesh)];
        item.firstIndex = range.first;
        item.indexCount = range.second;
    }
    // The vertex array is bound first because it records the index buffer binding and the
    // attribute setup. Each attribute pointer also remembers the GL_ARRAY_BUFFER bound when it is
    // set.
    glBindVertexArray(device.vertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, device.vertexBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device.indexBuffer());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(POSITION);
    glVertexAttribPointer(POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(COLOR);
    glVertexAttribPointer(COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(UV);
    glVertexAttribPointer(UV, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(NORMAL);
    glVertexAttribPointer(NORMAL, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(BONE_INDEX);
    glVertexAttribPointer(BONE_INDEX, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, boneIndex)));
    glEnableVertexAttribArray(BONE_WEIGHT);
    glVertexAttribPointer(BONE_WEIGHT, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, boneWeight)));

    // With GL_LESS a surface at exactly the same depth loses to the one drawn earlier, so the sort
    // order settles such ties.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The engine's front faces turn clockwise towards the viewer; which faces a material culls is
    // its "_Cull" (0 none, the default; 1 front; 2 back).
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    // Mirrors the culling state in GL, which has just been turned off. The two must agree, because
    // the loop only touches GL when the value changes.
    int culling = 0;
    // Blending stays on for the whole view, opaque queues included, so an alpha below 1 mixes with
    // what is behind it there too.
    Blending(true);

    const Matrix4x4 view = camera.worldToCameraMatrix();
    const Matrix4x4 projection = camera.projectionMatrix();
    // Scene-wide values, the same for every draw of this view.
    const float fogMode = FogAndAmbient::fog ? static_cast<float>(FogAndAmbient::fogMode) : 0.0f;
    const Vector4 fog(fogMode, FogAndAmbient::fogDensity, FogAndAmbient::fogStartDistance,
                      FogAndAmbient::fogEndDistance);
    const Vector4 fogColor = FogAndAmbient::fogColor.ToVector4();
    float lightDirections[3 * MAX_LIGHTS] = {}, lightColors[4 * MAX_LIGHTS] = {};
    int lightCount = 0;
    for (const Light* light : lights)
    {
        if (lightCount == MAX_LIGHTS)
            break;
        // The direction is negated to point towards the light and turned into view space. The 0 as
        // fourth component keeps the camera's position out of it.
        Vector3 towards = Vector3(view * Vector4(-light->Direction(), 0.0f));
        // A zero vector is left alone, since normalizing it would divide by zero.
        towards = glm::length(towards) > 0.0f ? glm::normalize(towards) : towards;
        const Vector4 color = (light->color * light->intensity).ToVector4();
        for (int k = 0; k < 3; ++k)
            lightDirections[3 * lightCount + k] = towards[k];
        for (int k = 0; k < 4; ++k)
            lightColors[4 * lightCount + k] = color[k];
        ++lightCount;
    }
    std::vector<float> bones;
    const Vector4 ambient = FogAndAmbient::ambientLight.ToVector4();

    // Scene-wide uniforms live in the program, so they are sent only when the program changes. The
    // comparison is by address.
    const GpuProgram* current = nullptr;
    for (const Item& item : items)
    {
        const GpuProgram& program = device.shaders().Program(
            item.material && item.material->shader() ? std::string_view(item.material->shader()->GetName())
                                                     : std::string_view(Shader::DEFAULT),
            ProgramKind::Mesh);
        // Skipping here leaves `current` and `culling` untouched, so they still match GL for the
        // next item.
        if (!program.id || item.indexCount == 0)
            continue;
        if (&program != current)
        {
            glUseProgram(program.id);
            current = &program;
            SetUniform(program, "uFog", fog);
            SetUniform(program, "uFogColor", fogColor);
            SetUniform(program, "uLighting", static_cast<float>(lightCount));
            if (const int at = program.Location("uLightDirection[0]"); at >= 0)
                glUniform3fv(at, MAX_LIGHTS, lightDirections);
            if (const int at = program.Location("uLightColor[0]"); at >= 0)
                glUniform4fv(at, MAX_LIGHTS, lightColors);
            SetUniform(program, "uAmbient", ambient);
        }
        // Matrices apply from right to left: the model matrix first, then the view, then the
        // projection.
        const Matrix4x4 model = item.renderer->GetTransform()->LocalToWorldMatrix();
        const Matrix4x4 modelView = view * model;
        const Matrix4x4 mvp = projection * modelView;
        if (const int at = program.Location("uModelViewProjection"); at >= 0)
            glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(mvp));
        if (const int at = program.Location("uModelView"); at >= 0)
            glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(modelView));
        // The scale sits in x and y and the offset in z and w; 1, 1, 0, 0 leaves the texture
        // coordinates unchanged.
        Vector4 mainTransform(1, 1, 0, 0);
        if (item.material)
        {
            const Vector2 scale = item.material->GetTextureScale(Material::MAIN_TEX_ID);
            const Vector2 offset = item.material->GetTextureOffset(Material::MAIN_TEX_ID);
            mainTransform = Vector4(scale, offset);
        }
        SetUniform(program, "uMainTexScaleOffset", mainTransform);
        // Light maps where the renderer has one.
        const Texture* lightmap = item.renderer->lightmapIndex >= 0
                                      ? SceneLightmaps::ColorAt(item.renderer->lightmapIndex)
                                      : nullptr;
        if (program.Location("uLightmapOn") >= 0)
        {
            // Written as 0 too, because the same program may have drawn a light-mapped item just
            // before.
            SetUniform(program, "uLightmapOn", lightmap ? 1.0f : 0.0f);
            SetUniform(program, "uLightmapScaleOffset", item.renderer->lightmapScaleOffset);
            glActiveTexture(GL_TEXTURE0 + LIGHTMAP_UNIT);
            glBindTexture(GL_TEXTURE_2D, TextureOrWhite(device, lightmap));
            glActiveTexture(GL_TEXTURE0);
        }
        // Bones: each affine matrix as three rows (Mesh.vert reads them as the columns of a mat3x4).
        const bool skinned =
            item.skin >= 0 && skins[static_cast<size_t>(item.skin)].size() <= size_t(MAX_BONES);
        // Sent for each item, or an unskinned mesh would inherit the flag of a skinned one drawn
        // earlier with the same program.
        SetUniform(program, "uSkinned", skinned ? 1.0f : 0.0f);
        if (skinned)
            SetUniform(program, "uBoneCount",
                       static_cast<float>(skins[static_cast<size_t>(item.skin)].size()));
        if (skinned)
            if (const int at = program.Location("uBones[0]"); at >= 0)
            {
                const std::vector<Matrix4x4>& skin = skins[static_cast<size_t>(item.skin)];
                // Twelve floats per bone, as the fourth row of an affine matrix is always 0, 0, 0,
                // 1. glm indexes by column and then row, so bone 2, row 1, column 3 is
                // skin[2][3][1] and goes to 2 * 12 + 1 * 4 + 3 = 31.
                bones.resize(skin.size() * 12);
                for (size_t b = 0; b < skin.size(); ++b)
                    for (int row = 0; row < 3; ++row)
                        for (int col = 0; col < 4; ++col)
                            bones[b * 12 + size_t(row) * 4 + size_t(col)] = skin[b][col][row];
                glUniformMatrix3x4fv(at, static_cast<GLsizei>(skin.size()), GL_FALSE, bones.data());
            }
        BindMaterial(device, program, item.material, nullptr, false);
        const int cull =
            item.material && item.material->HasProperty(CULL_ID) ? item.material->GetInt(CULL_ID) : 0;
        if (cull != culling)
        {
            culling = cull;
            // Any value other than 1 or 2 draws both sides.
            if (cull == 1 || cull == 2)
            {
                glEnable(GL_CULL_FACE);
                glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
            }
            else
                glDisable(GL_CULL_FACE);
        }
        const bool transparent = item.queue >= 3000;
        // From queue 3000 on, items are still tested against depth but do not write it, so they
        // hide behind opaque surfaces without blocking what is drawn after them.
        glDepthMask(transparent ? GL_FALSE : GL_TRUE);
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 36 becomes
        // 36 * 4 = 144.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
    }
    // Depth writing is turned back on because the last item may have been transparent.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    finish();
    // DrawList uses the same vertex array but sets only the first three attributes. Left enabled,
    // these would read its buffer with the layout of MeshVertex. They are stored in the vertex
    // array, so this must happen before it is unbound.
    glDisableVertexAttribArray(NORMAL);
    glDisableVertexAttribArray(BONE_INDEX);
    glDisableVertexAttribArray(BONE_WEIGHT);
    glBindVertexArray(0);
}

void FrameDrawer::DrawList(GraphicsDevice& device, const ScreenDrawList& list, RenderTexture& target)
{
    if (list.Empty())
        return;
    const int width = target.width(), height = target.height();
    device.BindTarget(target, width, height);
    // Without depth, the order of the batches alone decides what lies on top: later ones cover
    // earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Blending(true);

    glBindVertexArray(device.vertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, device.vertexBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(ScreenVertex)),
                 list.Vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device.indexBuffer());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices().size() * sizeof(uint32_t)),
                 list.Indices().data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(POSITION);
    // Screen positions have two components, and the stride is that of ScreenVertex; this replaces
    // whatever layout a camera view left in the vertex array.
    glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, position)));
    glEnableVertexAttribArray(COLOR);
    glVertexAttribPointer(COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, color)));
    glEnableVertexAttribArray(UV);
    glVertexAttribPointer(UV, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, uv)));

    for (const ScreenDrawList::Batch& batch : list.Batches())
    {
        if (batch.indexCount == 0)
            continue;
        const GpuProgram& program = device.shaders().Program(
            batch.material && batch.material->shader() ? std::string_view(batch.material->shader()->GetName())
                                                       : std::string_view(ShaderLibrary::DEFAULT_OVERLAY),
            ProgramKind::Overlay);
        if (!program.id)
            continue;
        glUseProgram(program.id);
        if (const int at = program.Location("uScreenSize"); at >= 0)
            glUniform2f(at, static_cast<float>(width), static_cast<float>(height));
        // The batch's texture always takes the place of the material's. A batch without one gets
        // white, so its vertex colours show unchanged.
        BindMaterial(device, program, batch.material, batch.texture, true);
        if (batch.clip)
        {
            const Rect& c = *batch.clip;
            // Rounded outwards and kept inside the target: on a target 100 wide, a clip from -5 to
            // 20.5 becomes 0 to 21.
            const int cx0 = std::clamp(static_cast<int>(std::floor(c.x)), 0, width);
            const int cy0 = std::clamp(static_cast<int>(std::floor(c.y)), 0, height);
            const int cx1 = std::clamp(static_cast<int>(std::ceil(c.xMax())), 0, width);
            const int cy1 = std::clamp(static_cast<int>(std::ceil(c.yMax())), 0, height);
            // A clip that lies wholly outside leaves no pixel to draw, so the batch is skipped.
            if (cx1 <= cx0 || cy1 <= cy0)
                continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(cx0, cy0, cx1 - cx0, cy1 - cy0);
        }
        else
            glDisable(GL_SCISSOR_TEST);
        glDrawElements(
            batch.lines ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    }
    // The last batch may have been clipped; a scissor left on would cut later draws.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void FrameDrawer::Blit(GraphicsDevice& device, const Texture& source, RenderTexture& destination,
                       const Material* material)
{
    // The source's size is used for the destination as well, and an empty source leaves the
    // destination alone.
    const int width = source.width(), height = source.height();
    if (width <= 0 || height <= 0)
        return;
    const unsigned sourceId = device.TextureFor(source);
    device.BindTarget(destination, width, height);
    const GpuProgram& program = device.shaders().Program(material && material->shader()
                                                             ? std::string_view(material->shader()->GetName())
                                                             : std::string_view(Shader::SCREEN_COPY),
                                                         ProgramKind::Screen);
    // Without a usable program the destination is bound but nothing is drawn into it.
    if (!program.id)
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    Blending(false);
    glUseProgram(program.id);
    if (const int at = program.Location("uSourceSize"); at >= 0)
        glUniform2f(at, static_cast<float>(width), static_cast<float>(height));
    // This may put the material's own picture on "_MainTex"; the loop below then replaces it with
    // the source, so the order matters.
    BindMaterial(device, program, material, nullptr, false);
    // The source goes on "_MainTex", read bilinear and clamped whatever its own sampling says.
    for (const GpuProgram::MaterialUniform& u : program.materialUniforms)
        if (u.propertyId == Material::MAIN_TEX_ID && u.unit >= 0)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(GL_TEXTURE_2D, sourceId);
            // A sampler object takes precedence over the texture's own settings, so the source's
            // filter and wrap modes need not be changed.
            glBindSampler(static_cast<GLuint>(u.unit), device.screenSampler());
        }
    glBindVertexArray(device.emptyVertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Samplers belong to the texture unit, not to the program or texture. Left bound, this one
    // would change how later draws read whatever sits on that unit.
    for (const GpuProgram::MaterialUniform& u : program.materialUniforms)
        if (u.unit >= 0)
            glBindSampler(static_cast<GLuint>(u.unit), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

} // namespace engine
