in vec2 vNdc;
out vec4 fragColour;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColour;
// x^(1/2.2) to within 0.7/255 from square roots: one instruction each on a CPU rasteriser, where
// pow is a logarithm and an exponential.
vec3 Gamma(vec3 x) {
  vec3 a = sqrt(x), b = sqrt(a), c = sqrt(b);
  return 0.8879506 * a + 0.1880195 * b - 0.0430473 * c - 0.0332393 * x;
}

void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float t = dir.y;
  vec3 c = mix(uSkyHorizon, uSkyTop, pow(clamp(t, 0.0, 1.0), 0.55));
  c = mix(c, uHorizon, exp(-max(t, 0.0) * 9.0));
  float s = max(dot(dir, uToSun), 0.0);
  // The three powers of one logarithm.
  float ls = log2(max(s, 1e-6));
  c += uSunColour * (exp2(ls * 1200.0) * 3.0 + exp2(ls * 60.0) * 0.25 + exp2(ls * 6.0) * 0.08);
  fragColour = vec4(Gamma(clamp(c, 0.0, 1.0)), 1.0);
}
