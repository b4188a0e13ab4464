// A zoom blur towards (_Value2, _Value3): _IterationNumber samples (at most 64, and no more than a
// pixel apart at _ScreenResolution) reaching _Value of the way.
uniform sampler2D _MainTex;
uniform vec2 uSourceSize;
uniform float _IterationNumber;
uniform float _Value;
uniform float _Value2;
uniform float _Value3;
uniform vec4 _ScreenResolution;
out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy / uSourceSize;
    int n = clamp(int(_IterationNumber), 1, 64);
    float longest = max(_ScreenResolution.x, _ScreenResolution.y);
    if (longest > 0.0)
        n = min(n, max(1, int(abs(_Value) * longest)));
    if (_Value == 0.0 || n <= 1)
    {
        fragColor = texture(_MainTex, uv);
        return;
    }
    vec2 centre = vec2(_Value2, _Value3);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 64; ++i)
    {
        if (i >= n)
            break;
        float scale = 1.0 - _Value * float(i) / float(n);
        sum += texture(_MainTex, centre + (uv - centre) * scale);
    }
    fragColor = sum / float(n);
}
