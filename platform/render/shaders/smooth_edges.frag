// Edge smoothing after the picture is drawn, for renderers where multisampling is dear (a CPU
// rasteriser): where the brightness steps across a pixel, the pixel is blended along the edge.
// Flat areas read five texels and leave at once.
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uScene;
uniform vec2 uTexel;  // 1 / size in pixels

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec3 m = texture(uScene, vUv).rgb;
  float lm = Luma(m);
  float lnw = Luma(texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
  float lne = Luma(texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb);
  float lsw = Luma(texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
  float lse = Luma(texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.04, hi * 0.12)) {
    fragColour = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb +
                  texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb +
                             texture(uScene, vUv + dir * 0.5).rgb);
  float lb = Luma(b);
  fragColour = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
