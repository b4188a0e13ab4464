// Screen-space triangles (the UI, labels, debug lines): positions in pixels from the bottom left.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;

uniform vec2 uScreenSize;

out vec4 vColor;
out vec2 vUv;

void main()
{
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
    vColor = aColor;
    vUv = aUv;
}
