#pragma once
// Starting Dear ImGui's OpenGL backend for the context that draws the UI, desktop or ES.

namespace cd {

/// Starts the backend with `glslVersionLine` ("#version 330 core" or "#version 300 es", as
/// Display::GlslVersionLine gives). On an ES context, the calls a desktop-built backend makes
/// that ES has not (polygon mode, primitive restart) are answered without reaching the driver,
/// so the UI leaves no GL error behind. False when the backend did not start.
bool StartImGuiGl(const char* glslVersionLine);

}  // namespace cd
