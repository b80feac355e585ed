#pragma once
// The OpenGL renderer: draws the scene seen by the first live Camera, lit by the first live
// DirectionalLight (soft shadows or none), under the first live Environment's sky and fog, then
// the overlays (the UI), and presents the frame.
//
//   auto display = cd::Display::Open();
//   cd::Renderer renderer(engine, *display);   // joins the frame, engine.Get<Renderer>() finds it
//   renderer.AddOverlay([](int w, int h) { ... Dear ImGui ... });
//   engine.Frame(dt);                          // Render() runs at the end of the frame
//
// It needs an open Display; headless runs make no Renderer and every render component stays
// plain data.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Subsystem.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Environment.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace cd {

class Display;

/// What the last frame cost. Draw calls and triangles count both the shadow and the main pass.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int shadowDrawCalls = 0;  // part of drawCalls
  int staticBatches = 0;    // merged static geometry drawn this frame
  int staticObjects = 0;    // renderers merged into batches
  int dynamicObjects = 0;   // renderers drawn one by one
  int culled = 0;           // dynamic parts outside the view
  double prepareMs = 0;     // CPU: gathering, culling, batching
  double cpuMs = 0;         // CPU: the whole Render() call up to presenting
};

struct RendererOptions {
  int msaaSamples = 4;       // 0 or 1 for none
  int shadowMapSize = 1024;  // texels per side
  bool present = true;       // swap the window's buffers at the end of Render()
};

class Renderer : public Subsystem {
 public:
  /// Joins `engine`'s frame and provides itself as its Renderer. `display` must outlive it.
  Renderer(Engine& engine, Display& display, RendererOptions options = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// False if the shaders could not be built (the error was logged); Render() then only clears.
  bool Ok() const { return ok_; }

  /// Step 7 of the frame: draws, runs the overlays, presents.
  void Render() override;
  void SceneUnloading() override;

  /// Drawn after the 3D scene, in the order added, with the frame's pixel size. The UI draws
  /// Dear ImGui here. Returns an id for RemoveOverlay.
  int AddOverlay(std::function<void(int width, int height)> draw);
  void RemoveOverlay(int id);

  /// Renders the current scene now and writes the picture to a PNG file.
  bool RenderToPng(const std::string& path);

  const RenderStats& stats() const { return stats_; }
  const RendererOptions& options() const { return options_; }

  /// The CPU half of a frame (find the camera, light and renderers, cull, batch), without GL.
  /// Render() calls it; benchmarks time it on its own.
  void Prepare();

 private:
  struct GpuMesh;
  struct Batch;
  struct DrawItem;
  struct Programs;
  struct Frame;
  struct Targets;

  void Submit();
  void EnsureTargets(int width, int height);
  GpuMesh* Upload(const Mesh& mesh);
  unsigned Texture(const std::string& name, float& tiles);
  void RebuildBatches(const std::vector<MeshRenderer*>& members);
  void DrawShadowPass();
  void DrawMainPass();
  void DrawLightPools();
  void DrawSky();
  void ReleaseUnused();

  Engine& engine_;
  Display& display_;
  RendererOptions options_;
  bool ok_ = false;
  RenderStats stats_;
  std::unique_ptr<Programs> programs_;
  std::unique_ptr<Targets> targets_;
  std::unique_ptr<Frame> frame_;
  std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<std::string, std::pair<unsigned, float>> textures_;
  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<uint64_t> batchSignature_;
  std::vector<std::pair<int, std::function<void(int, int)>>> overlays_;
  int nextOverlay_ = 1;
  unsigned long long frameCount_ = 0;
};

}  // namespace cd
