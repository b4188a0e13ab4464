// The default surface: colour times vertex colour times the main texture, lit by the scene's
// directional light when there is one, then light map and fog.
uniform vec4 _Color;
uniform sampler2D _MainTex;

void main()
{
    vec4 c = _Color * vColor * texture(_MainTex, vUv);
    fragColor = Finish(vec4(Lit(c.rgb), c.a));
}
