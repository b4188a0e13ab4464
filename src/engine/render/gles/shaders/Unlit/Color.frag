// Unlit: colour times vertex colour times the main texture (white when none), then light map and fog.
uniform vec4 _Color;
uniform sampler2D _MainTex;

void main()
{
    fragColor = Finish(_Color * vColor * texture(_MainTex, vUv));
}
