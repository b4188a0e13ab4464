// A bar that fills from the left: colour times vertex colour times the main texture where the
// texture's u is below _FillAmount (0 empty, 1 full), nothing to its right.
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _FillAmount;

void main()
{
    if (vUv.x > _FillAmount)
        discard;
    fragColor = Finish(_Color * vColor * texture(_MainTex, vUv));
}
