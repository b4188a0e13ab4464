// What every mesh fragment shader shares: the inputs from Mesh.vert, the main texture, scene fog,
// the scene's directional lights (by the vertex normals; a mesh without normals is shaded flat from
// the surface's screen-space slope) and the light map.
in vec4 vColor;
in vec2 vUv;
in vec2 vLightmapUv;
in vec3 vViewPosition;
in vec3 vViewNormal;

uniform vec4 uFog;      // mode (0 off, 1 linear, 2 exponential, 3 exponential squared), density, start, end
uniform vec4 uFogColor;
const int MAX_LIGHTS = 4;
uniform float uLighting; // the number of directional lights, 0 to MAX_LIGHTS
uniform vec3 uLightDirection[MAX_LIGHTS]; // view space, unit length, from the surface towards the light
uniform vec4 uLightColor[MAX_LIGHTS];     // colour times intensity
uniform vec4 uAmbient;
uniform float uLightmapOn;
uniform sampler2D uLightmap;

out vec4 fragColor;

float FogAmount(float distance)
{
    if (uFog.x == 1.0)
    {
        float span = uFog.w - uFog.z;
        if (span <= 0.0)
            return distance >= uFog.w ? 1.0 : 0.0;
        return clamp((distance - uFog.z) / span, 0.0, 1.0);
    }
    if (uFog.x == 2.0)
        return 1.0 - exp(-uFog.y * distance);
    if (uFog.x == 3.0)
    {
        float d = uFog.y * distance;
        return 1.0 - exp(-d * d);
    }
    return 0.0;
}

vec3 Lit(vec3 albedo)
{
    if (uLighting == 0.0)
        return albedo;
    vec3 n;
    if (dot(vViewNormal, vViewNormal) < 1e-8)
    {
        n = normalize(cross(dFdx(vViewPosition), dFdy(vViewPosition)));
        // Both windings may be drawn: light the side that faces the camera.
        if (dot(n, -vViewPosition) < 0.0)
            n = -n;
    }
    else
    {
        n = normalize(vViewNormal);
        // The back of a double-sided surface is lit as its own front.
        if (!gl_FrontFacing)
            n = -n;
    }
    vec3 light = uAmbient.rgb;
    for (int i = 0; i < MAX_LIGHTS; ++i)
    {
        if (float(i) >= uLighting)
            break;
        light += uLightColor[i].rgb * max(dot(n, uLightDirection[i]), 0.0);
    }
    return albedo * light;
}

vec4 Finish(vec4 color)
{
    if (uLightmapOn != 0.0)
        color.rgb *= texture(uLightmap, vLightmapUv).rgb;
    if (uFog.x != 0.0)
        color.rgb = mix(color.rgb, uFogColor.rgb, FogAmount(abs(vViewPosition.z)));
    return color;
}
