// Every mesh material: positions to the camera's clip space, colour and texture coordinates
// passed on, and the view-space position for fog and flat lighting.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;

uniform mat4 uModelViewProjection;
uniform mat4 uModelView;
uniform vec4 uMainTexScaleOffset;
uniform vec4 uLightmapScaleOffset;

out vec4 vColor;
out vec2 vUv;
out vec2 vLightmapUv;
out vec3 vViewPosition;

void main()
{
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
    vViewPosition = (uModelView * vec4(aPosition, 1.0)).xyz;
    vColor = aColor;
    vUv = aUv * uMainTexScaleOffset.xy + uMainTexScaleOffset.zw;
    vLightmapUv = aUv * uLightmapScaleOffset.xy + uLightmapScaleOffset.zw;
}
