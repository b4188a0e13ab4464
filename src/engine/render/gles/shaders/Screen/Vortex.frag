// A swirl: _P1 = (centre x, centre y, radius, strength); inside the radius a pixel reads from its
// place turned about the centre by (strength + _Offset) * 2 pi * (1 - d / radius)^2.
uniform sampler2D _MainTex;
uniform vec2 uSourceSize;
uniform vec4 _P1;
uniform float _Offset;
out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy / uSourceSize;
    float radius = _P1.z;
    float strength = _P1.w + _Offset;
    vec2 d = uv - _P1.xy;
    float dist = length(d);
    if (radius <= 0.0 || strength == 0.0 || dist >= radius)
    {
        fragColor = texture(_MainTex, uv);
        return;
    }
    float fall = (radius - dist) / radius;
    float angle = strength * 6.28318530718 * fall * fall;
    float c = cos(angle);
    float s = sin(angle);
    fragColor = texture(_MainTex, _P1.xy + vec2(d.x * c - d.y * s, d.x * s + d.y * c));
}
