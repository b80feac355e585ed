#include "platform/render/Shader.h"

#include <epoxy/gl.h>

#include "platform/app_platform/Display.h"
#include "platform/core/Log.h"

namespace cd {

std::string GlslSource(std::string_view body) {
  std::string s = Display::GlslVersionLine();
  s += '\n';
#ifdef CD_GLES
  s += "precision highp float;\nprecision highp int;\n"
       "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
#endif
  s.append(body);
  return s;
}

namespace {
GLuint Compile(const char* label, GLenum kind, std::string_view body) {
  const std::string src = GlslSource(body);
  const char* p = src.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("renderer: ") + label +
               (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

unsigned BuildProgram(const char* label, std::string_view vertexBody,
                      std::string_view fragmentBody) {
  const GLuint vs = Compile(label, GL_VERTEX_SHADER, vertexBody);
  const GLuint fs = Compile(label, GL_FRAGMENT_SHADER, fragmentBody);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("renderer: ") + label + " program: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace cd
