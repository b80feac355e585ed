#include "platform/ui/ImGuiGl.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <string_view>

#if !defined(IMGUI_IMPL_OPENGL_ES2) && !defined(IMGUI_IMPL_OPENGL_ES3)
// The desktop build of the backend reaches GL through the table of its own loader.
#include <imgui_impl_opengl3_loader.h>
#define CD_IMGUI_DESKTOP_LOADER 1
#endif

namespace cd {

#ifdef CD_IMGUI_DESKTOP_LOADER
namespace {

// The driver's entries, taken before they are wrapped.
PFNGLGETINTEGERVPROC g_getIntegerv = nullptr;
PFNGLENABLEPROC g_enable = nullptr;
PFNGLDISABLEPROC g_disable = nullptr;
PFNGLISENABLEDPROC g_isEnabled = nullptr;

// ES draws every polygon filled; the backend only ever sets and restores GL_FILL.
void APIENTRY PolygonModeEs(GLenum, GLenum) {}
void APIENTRY GetIntegervEs(GLenum pname, GLint* data) {
  if (pname == GL_POLYGON_MODE) {
    data[0] = data[1] = GL_FILL;
    return;
  }
  g_getIntegerv(pname, data);
}
// ES has no switchable primitive restart (its fixed-index one is never on here).
void APIENTRY EnableEs(GLenum cap) {
  if (cap != GL_PRIMITIVE_RESTART) g_enable(cap);
}
void APIENTRY DisableEs(GLenum cap) {
  if (cap != GL_PRIMITIVE_RESTART) g_disable(cap);
}
GLboolean APIENTRY IsEnabledEs(GLenum cap) {
  return cap == GL_PRIMITIVE_RESTART ? GLboolean(GL_FALSE) : g_isEnabled(cap);
}

void AnswerDesktopOnlyCalls() {
  auto& gl = imgl3wProcs.gl;
  g_getIntegerv = gl.GetIntegerv;
  g_enable = gl.Enable;
  g_disable = gl.Disable;
  g_isEnabled = gl.IsEnabled;
  if (!g_getIntegerv || !g_enable || !g_disable || !g_isEnabled) return;
  gl.PolygonMode = PolygonModeEs;
  gl.GetIntegerv = GetIntegervEs;
  gl.Enable = EnableEs;
  gl.Disable = DisableEs;
  gl.IsEnabled = IsEnabledEs;
}

}  // namespace
#endif

bool StartImGuiGl(const char* glslVersionLine) {
  // Init loads the backend's table afresh, so the wrapping follows it every time.
  if (!ImGui_ImplOpenGL3_Init(glslVersionLine)) return false;
#ifdef CD_IMGUI_DESKTOP_LOADER
  if (std::string_view(glslVersionLine).ends_with(" es")) AnswerDesktopOnlyCalls();
#endif
  return true;
}

}  // namespace cd
