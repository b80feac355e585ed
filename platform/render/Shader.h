#pragma once
// Shader programs. Sources are written to the subset that both desktop GL 3.3 core and GL ES 3.0
// accept; the only difference, the first lines, is added here and nowhere else.
#include <string>
#include <string_view>

namespace cd {

/// The version line (and, on GL ES, the default precisions) followed by `body`.
std::string GlslSource(std::string_view body);

/// Where linked programs are kept between runs; empty (the default) keeps none. A program is
/// stored as the driver's binary, keyed by the context's kind (desktop or ES), the driver
/// (vendor, renderer, version) and by its sources, so a new driver or a changed shader builds afresh; a binary the driver refuses is
/// rebuilt from source and stored again.
void SetProgramCacheDir(std::string dir);

/// Compiles and links a program with attributes 0 position, 1 normal, 2 uv, or loads it from
/// the program cache. Returns 0 (after logging the compiler's message with `label`) on failure.
unsigned BuildProgram(const char* label, std::string_view vertexBody,
                      std::string_view fragmentBody);

}  // namespace cd
