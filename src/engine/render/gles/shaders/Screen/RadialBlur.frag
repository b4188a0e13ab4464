// Ten samples on the way from the pixel towards (_StartX, _StartY), reaching _Factor of the way.
uniform sampler2D _MainTex;
uniform vec2 uSourceSize;
uniform float _Factor;
uniform float _StartX;
uniform float _StartY;
out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy / uSourceSize;
    if (_Factor == 0.0)
    {
        fragColor = texture(_MainTex, uv);
        return;
    }
    vec2 centre = vec2(_StartX, _StartY);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 10; ++i)
    {
        float k = _Factor * float(i) / 9.0;
        sum += texture(_MainTex, uv + (centre - uv) * k);
    }
    fragColor = sum / 10.0;
}
