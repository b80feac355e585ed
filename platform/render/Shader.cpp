#include "platform/render/Shader.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/app_platform/Display.h"
#include "platform/core/Log.h"

namespace cd {

std::string GlslSource(std::string_view body) {
  const std::string_view version = Display::GlslVersionLine();
  std::string s(version);
  s += '\n';
  // GL ES has no default precision for floats in fragment shaders, nor for shadow samplers;
  // highp everywhere keeps the results those of desktop GL (ES 3.0 GPUs all have it).
  if (version.ends_with(" es"))
    s += "precision highp float;\nprecision highp int;\n"
         "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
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

namespace {

std::string& CacheDir() {
  static std::string dir;
  return dir;
}

uint64_t Fnv(uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return (h ^ 0xff) * 1099511628211ULL;  // a separator, so "ab"+"c" differs from "a"+"bc"
}

// Asked of the current context each time: a process may draw with a desktop and an ES context,
// and a driver may offer binaries for one and not the other.
bool CanCache() {
  if (CacheDir().empty()) return false;
  // Program binaries are core in GL ES 3.0 and desktop GL 4.1, an extension before.
  if (epoxy_is_desktop_gl() && epoxy_gl_version() < 41 &&
      !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
    return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

std::filesystem::path CachePath(std::string_view vs, std::string_view fs) {
  auto text = [](GLenum e) {
    const auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string_view(s ? s : "");
  };
  uint64_t h = 1469598103934665603ULL;
  // A desktop and an ES context of one driver may name themselves alike; their binaries differ.
  h = Fnv(h, epoxy_is_desktop_gl() ? "desktop" : "es");
  h = Fnv(h, text(GL_VENDOR));
  h = Fnv(h, text(GL_RENDERER));
  h = Fnv(h, text(GL_VERSION));
  h = Fnv(h, vs);
  h = Fnv(h, fs);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
  return std::filesystem::path(CacheDir()) / name;
}

constexpr char kMagic[4] = {'C', 'D', 'P', 'B'};

// A stored program, or 0 when there is none or the driver will not take it.
GLuint LoadCached(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  const std::vector<char> data((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  if (data.size() <= 8 || !std::equal(kMagic, kMagic + 4, data.begin())) return 0;
  GLenum format = 0;
  std::memcpy(&format, data.data() + 4, 4);
  GLuint p = glCreateProgram();
  glProgramBinary(p, format, data.data() + 8, GLsizei(data.size() - 8));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void Store(GLuint program, const std::filesystem::path& path) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> data(size_t(length) + 8);
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(program, length, &got, &format, data.data() + 8);
  if (got <= 0) return;
  std::copy(kMagic, kMagic + 4, data.begin());
  std::memcpy(data.data() + 4, &format, 4);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Written aside and moved in whole, so a crash or a second copy of the game running never
  // leaves half a binary under the real name.
  const std::filesystem::path tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(data.data(), std::streamsize(size_t(got) + 8));
    if (!out) return;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

void SetProgramCacheDir(std::string dir) {
  CacheDir() = std::move(dir);
}

unsigned BuildProgram(const char* label, std::string_view vertexBody,
                      std::string_view fragmentBody) {
  const bool cache = CanCache();
  std::filesystem::path path;
  if (cache) {
    path = CachePath(GlslSource(vertexBody), GlslSource(fragmentBody));
    if (GLuint p = LoadCached(path)) return p;
  }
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
  if (cache) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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
  if (cache) Store(p, path);
  return p;
}

}  // namespace cd
