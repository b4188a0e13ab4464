// The source image as it is.
uniform sampler2D _MainTex;
uniform vec2 uSourceSize;
out vec4 fragColor;

void main()
{
    fragColor = texture(_MainTex, gl_FragCoord.xy / uSourceSize);
}
