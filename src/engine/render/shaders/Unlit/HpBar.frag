// A health bar: the quad's left part, up to _FillAmount of its width (its u), shows the colour times
// the vertex colour and the main texture; the rest shows the same dimmed to a quarter, so a half-full
// bar reads as half filled.
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _FillAmount;

void main()
{
    vec4 color = _Color * vColor * texture(_MainTex, vUv);
    if (vUv.x > _FillAmount)
        color.rgb *= 0.25;
    fragColor = Finish(color);
}
