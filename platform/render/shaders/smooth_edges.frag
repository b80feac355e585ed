// Edge smoothing after the picture is drawn, for renderers where multisampling is dear (a CPU
// rasteriser): where the brightness steps across a pixel, the pixel is blended along the edge.
// A CPU rasteriser runs both sides of a branch for every pixel, so what counts is the number of
// reads in all: the step is found from the pixel and its right and lower neighbours (read
// exactly, no filtering), and the blend takes two filtered reads along the edge.
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uScene;
uniform vec2 uTexel;  // 1 / size in pixels

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 m = texelFetch(uScene, p, 0).rgb;
  float lm = Luma(m);
  float le = Luma(texelFetch(uScene, ivec2(min(p.x + 1, last.x), p.y), 0).rgb);
  float ls = Luma(texelFetch(uScene, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb);
  vec2 step = vec2(le - lm, ls - lm);
  // Along the edge: across the brightness gradient, stretched to one pixel on its longer axis.
  vec2 dir = vec2(-step.y, step.x);
  dir = dir / max(max(abs(dir.x), abs(dir.y)), 1e-4) * uTexel;
  vec3 along = 0.5 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
  bool even = max(abs(step.x), abs(step.y)) < max(0.04, max(lm, max(le, ls)) * 0.12);
  fragColour = vec4(even ? m : along, 1.0);
}
