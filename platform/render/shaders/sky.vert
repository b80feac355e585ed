// A triangle over the whole view on the far plane: drawn after the opaque scene with the depth
// test, only the pixels nothing covers run the sky's shader.
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
