// A ring ripple: _P1 = (centre x, centre y, width, amplitude); each pixel reads along the direction
// from the centre, pushed by amplitude * sin(2 pi (width * distance - _Offset)).
uniform sampler2D _MainTex;
uniform vec2 uSourceSize;
uniform vec4 _P1;
uniform float _Offset;
out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy / uSourceSize;
    vec2 d = uv - _P1.xy;
    float dist = length(d);
    if (_P1.w == 0.0 || dist <= 0.0)
    {
        fragColor = texture(_MainTex, uv);
        return;
    }
    float push = _P1.w * sin(6.28318530718 * (_P1.z * dist - _Offset));
    fragColor = texture(_MainTex, uv + d / dist * push);
}
