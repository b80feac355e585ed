#pragma once
// Reading the game's own data through SDL: on a phone a relative path names a file in the
// package's assets (SDL opens those with the asset manager), on the desktop it is a plain file.
//
//   cd::SetTextFileReader(cd::ReadThroughSdl);   // the levels then load from "levels/..."
#include <string>

namespace cd {

/// The whole file as text; false when SDL cannot open or read it (text is then left empty).
bool ReadThroughSdl(const std::string& path, std::string& text);

}  // namespace cd
