#include "platform/app_platform/Files.h"

#include <SDL.h>

namespace cd {

bool ReadThroughSdl(const std::string& path, std::string& text) {
  text.clear();
  SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
  if (!in) return false;
  // Assets may be compressed inside the package and report no size: read until the end.
  char buffer[16384];
  size_t n = 0;
  while ((n = SDL_RWread(in, buffer, 1, sizeof buffer)) > 0) text.append(buffer, n);
  SDL_RWclose(in);
  return true;
}

}  // namespace cd
