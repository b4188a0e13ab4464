// A UI graphic: vertex colour (with the graphic's alpha) times its texture, white when none.
in vec4 vColor;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 fragColor;

void main()
{
    fragColor = vColor * texture(_MainTex, vUv);
}
