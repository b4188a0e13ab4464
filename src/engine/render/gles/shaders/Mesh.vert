// Every mesh material: positions to the camera's clip space, colour and texture coordinates
// passed on, the view-space position for fog and the view-space normal for lighting. A skinned
// renderer blends up to four bone matrices per vertex first (uSkinned), in the same order of sums
// as the CPU bake so the two agree.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aNormal;
layout(location = 4) in vec4 aBoneIndex;
layout(location = 5) in vec4 aBoneWeight;

const int MAX_BONES = 64;

uniform mat4 uModelViewProjection;
uniform mat4 uModelView;
uniform vec4 uMainTexScaleOffset;
uniform vec4 uLightmapScaleOffset;
uniform float uSkinned;
uniform float uBoneCount;
// Each bone's affine matrix, its three rows as the columns of a mat3x4.
uniform mat3x4 uBones[MAX_BONES];

out vec4 vColor;
out vec2 vUv;
out vec2 vLightmapUv;
out vec3 vViewPosition;
out vec3 vViewNormal;

void main()
{
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uSkinned != 0.0)
    {
        // A bone past the renderer's own (uBoneCount) adds nothing, as in the CPU bake.
        ivec4 bone = ivec4(aBoneIndex);
        vec4 weight = aBoneWeight * vec4(lessThan(aBoneIndex, vec4(uBoneCount))) *
                      vec4(greaterThanEqual(aBoneIndex, vec4(0.0)));
        bone = clamp(bone, 0, MAX_BONES - 1);
        mat3x4 m = uBones[bone.x] * weight.x + uBones[bone.y] * weight.y + uBones[bone.z] * weight.z +
                   uBones[bone.w] * weight.w;
        if (weight.x + weight.y + weight.z + weight.w > 0.0)
        {
            position = vec4(position * m, 1.0);
            normal = vec4(normal, 0.0) * m;
        }
    }
    gl_Position = uModelViewProjection * position;
    vViewPosition = (uModelView * position).xyz;
    // A zero normal (a mesh without normals) stays zero: the surface is then shaded by its slope.
    vViewNormal = (uModelView * vec4(normal, 0.0)).xyz;
    vColor = aColor;
    vUv = aUv * uMainTexScaleOffset.xy + uMainTexScaleOffset.zw;
    vLightmapUv = aUv * uLightmapScaleOffset.xy + uLightmapScaleOffset.zw;
}
