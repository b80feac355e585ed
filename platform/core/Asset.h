#pragma once
// Shared assets of a scene (materials, meshes, clips): plain data held by shared pointers, named
// in the scene file and referenced from component settings by that name.
#include <string>

namespace cd {

class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
};

}  // namespace cd
