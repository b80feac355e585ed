#pragma once
// Level data: scene files in JSON and the build list that gives every scene its index.
//
// A scene file:
//   { "assets":    { "Red": { "type": "Material", "colour": [1, 0, 0] } },
//     "objects":   [ { "name": "Canvas", "tag": "", "layer": 0, "active": true,
//                      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                      "components": [ { "type": "internetCheck", "CloseTime": 3,
//                                        "Panel": "/Canvas/Loading" } ],
//                      "children": [ ... ] } ],
//     "templates": [ { ...an object, spawned by scripts from "/TemplateName"... } ] }
// A reference is an object path ("/Root/Child"; templates are found by their own root name), or
// null for none. A setting that names a component takes the path of its object. Rotations are
// Euler angles in degrees (yaw about Y, then pitch about X, then roll about Z).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"

namespace cd {

/// What one scene file may hold. A file past any of these is refused with the place that breaks
/// it, so a damaged or hostile file costs a bounded amount of memory and time. The largest level
/// of the build is far below each (a few hundred kilobytes, a few hundred objects).
struct SceneLimits {
  static constexpr size_t kFileBytes = size_t(16) << 20;  // 16 MiB of JSON text
  static constexpr size_t kObjects = 100000;              // objects and template objects together
  static constexpr size_t kListEntries = 100000;          // entries of any one JSON list or object
  static constexpr int kObjectDepth = 64;                 // objects nested in children
  static constexpr int kJsonDepth = 256;                  // lists and objects nested in the JSON
};

struct BuildList {
  std::string folder;               // where the scene files are
  std::vector<std::string> scenes;  // file names, by scene index
  std::vector<std::string> paths;   // the real path of each, inside the folder

  /// The path of the scene with this index, or empty when the index is outside the build.
  std::string PathOf(int sceneIndex) const;
};

/// Reads `folder/build.json` ({"scenes": ["startup.json", ...]}). False with `error` set when it
/// is missing or malformed, or when an entry leads outside the folder (by its name or through a
/// symbolic link).
bool LoadBuildList(const std::string& folder, BuildList& out, std::string& error);

/// Builds a scene file into the engine. Everything is checked before anything is built, so a
/// refused file leaves the engine as it was; `error` then holds one message naming the file, the
/// place in the JSON (a JSON pointer such as /objects/0/components/1/CloseTime) and what was
/// expected.
bool LoadSceneFile(Engine& engine, const std::string& path, std::string& error);
/// The same for JSON text already in memory; `fileName` is used in messages.
bool LoadSceneText(Engine& engine, std::string_view json, const std::string& fileName,
                   std::string& error);

/// A scene file read and parsed, its keys checked and its assets made (sounds synthesised,
/// meshes built), with no object of it made yet: the part of a load that needs no engine, so that
/// a loading thread can do it while the game's thread opens the window. Move-only.
class PreparedScene {
 public:
  PreparedScene();
  ~PreparedScene();
  PreparedScene(PreparedScene&&) noexcept;
  PreparedScene& operator=(PreparedScene&&) noexcept;

  /// False once BuildScene has used it, or when the preparation refused the file (Error()
  /// says why, as LoadSceneFile would).
  bool Ok() const { return impl_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& File() const { return file_; }

 private:
  friend PreparedScene PrepareSceneText(std::string_view, const std::string&);
  friend PreparedScene PrepareSceneFile(const std::string&);
  friend bool BuildScene(Engine&, PreparedScene&, std::string&);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string file_;
  std::string error_;
};

/// The first half of LoadSceneFile and LoadSceneText. Safe on any thread while the game's thread
/// does other work (the log lines it writes come from the thread that calls it).
PreparedScene PrepareSceneFile(const std::string& path);
PreparedScene PrepareSceneText(std::string_view json, const std::string& fileName);
/// The rest, on the engine's thread: checks the objects and builds them into `engine`. The scene
/// is used up; false with `error` when the file is refused (or was built already), and then the
/// engine is as it was. Prepare and build give the same scene and messages as LoadSceneFile.
bool BuildScene(Engine& engine, PreparedScene& scene, std::string& error);

/// A scene builder for EngineRunner::SetSceneBuilder that loads scenes of the build list and
/// writes a refused file's message as an error line; with `failure`, the message is also kept
/// there (it must outlive the builder).
SceneBuilder MakeSceneBuilder(BuildList build, std::string* failure = nullptr);

/// The whole file as text; false with `error` ("<path>: ...") when it cannot be read, is not a
/// regular file (a device, a pipe, a folder) or is larger than `maxBytes`.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error,
                  size_t maxBytes = SceneLimits::kFileBytes);

/// Where level files come from: plain files unless a reader is set. On a phone the levels folder
/// is packed into the package's assets, which are no files; the app sets a reader for them.
/// An empty reader restores plain files.
using TextFileReader = std::function<bool(const std::string& path, std::string& text)>;
void SetTextFileReader(TextFileReader reader);

}  // namespace cd
