// The default surface: colour times vertex colour times the main texture, lit by the scene's
// directional lights when there are any, plus its emission; then light map and fog. Fragments
// whose alpha is below _Cutoff are dropped (alpha-tested materials; 0, the default, keeps all).
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform float _Cutoff;

void main()
{
    vec4 c = _Color * vColor * texture(_MainTex, vUv);
    if (c.a < _Cutoff)
        discard;
    fragColor = Finish(vec4(Lit(c.rgb) + _EmissionColor.rgb, c.a));
}
