in vec2 vNdc;
out vec4 fragColour;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColour;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float t = dir.y;
  vec3 c = mix(uSkyHorizon, uSkyTop, pow(clamp(t, 0.0, 1.0), 0.55));
  c = mix(c, uHorizon, exp(-max(t, 0.0) * 9.0));
  float s = max(dot(dir, uToSun), 0.0);
  c += uSunColour * (pow(s, 1200.0) * 3.0 + pow(s, 60.0) * 0.25 + pow(s, 6.0) * 0.08);
  fragColour = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
