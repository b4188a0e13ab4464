// A bar that fills from the left (health bars, progress): where the texture's u is below
// _FillAmount (0 empty, 1 full) it shows colour times vertex colour times the main texture; to the
// right the same times _EmptyBrightness, or nothing when that is 0 (the default), so a bar can
// either end at its fill or show its empty part dimmed.
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _FillAmount;
uniform float _EmptyBrightness;

void main()
{
    vec4 color = _Color * vColor * texture(_MainTex, vUv);
    if (vUv.x > _FillAmount)
    {
        if (_EmptyBrightness <= 0.0)
            discard;
        color.rgb *= _EmptyBrightness;
    }
    fragColor = Finish(color);
}
