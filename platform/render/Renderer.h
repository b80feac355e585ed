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
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
#include "platform/render/OcclusionBuffer.h"

namespace cd {

class Display;

/// What the last frame cost. Draw calls and triangles count both the shadow and the main pass.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int shadowDrawCalls = 0;   // part of drawCalls
  int staticBatches = 0;     // merged static geometry drawn this frame
  int staticObjects = 0;     // renderers merged into batches
  int dynamicObjects = 0;    // renderers drawn one by one
  int culled = 0;            // dynamic parts outside the view
  int occluded = 0;          // dynamic parts and static batches wholly behind buildings
  int instancedDraws = 0;    // main-pass draws of several copies of one mesh at once
  int instancedObjects = 0;  // the copies those draws carried
  int rebuiltCells = 0;      // cells of the batch grid merged again this frame
  double prepareMs = 0;      // CPU: gathering, culling, batching
  double cpuMs = 0;          // CPU: the whole Render() call up to presenting (an overlapped
                             // frame presents the frame before inside it)
};

/// How edges are smoothed. Multisampling is nearly free where the GPU resolves it in its tile
/// memory (phones); a CPU rasteriser pays for every sample, so it gets a cheap pass over the
/// finished picture instead.
enum class Antialiasing : int {
  Auto = 0,         // picked from the GL renderer string (DefaultAntialiasing)
  None = 1,         // nothing: the scene is drawn straight into the window
  Multisample = 2,  // msaaSamples samples per pixel
  SmoothEdges = 3,  // one pass over the finished picture blends across steep brightness steps
};
/// What Auto means for the driver that names itself `glRenderer` (GL_RENDERER).
Antialiasing DefaultAntialiasing(std::string_view glRenderer);
/// Anisotropic filtering of patterns for that driver (1: none). A CPU rasteriser pays about as
/// much for it as for all the rest of the lit shading, for a difference a player hardly sees on
/// these soft patterns; a GPU does it in its texture units.
float DefaultAnisotropy(std::string_view glRenderer);

/// Bits of the scene's depth buffer for a camera with these clip distances (metres): 16 where a
/// step of 16-bit depth stays within kDepthStep16 all the way to the far plane (a showroom seen
/// from a metre on), half the memory of 24 bits with stencil; 24 for a view down a street.
constexpr float kDepthStep16 = 0.015f;
int SceneDepthBits(float nearClip, float farClip);

/// Texels per side of the shadow map of a light that shadows `shadowDistance` metres of the view,
/// when the default light's (DirectionalLight::shadowDistance) gets `fullSize`: a power of two
/// no smaller than keeps texels of that same size, and at most `fullSize`. A light that shadows
/// only a showroom needs a fraction of the city's map.
int ShadowMapSizeFor(float shadowDistance, int fullSize);

struct RendererOptions {
  Antialiasing antialiasing = Antialiasing::Auto;
  int msaaSamples = 4;          // samples per pixel when multisampling; 0 or 1 for none
  int shadowMapSize = 1024;     // texels per side for the default light (ShadowMapSizeFor)
  float anisotropy = 0;         // most samples per texel of patterns seen at a slant; 0: by driver
  bool present = true;          // swap the window's buffers at the end of Render()
  std::string programCacheDir;  // linked shader programs kept here between runs; empty: none
  bool instancing = true;       // copies of one mesh in the same materials drawn at once
  bool occlusion = true;        // what stands wholly behind buildings is left out of the frame
  /// Shadows cast by plainer stand-ins where the shadow map could not show the difference (see
  /// Mesh::MakeShadowStandIn).
  bool shadowStandIns = true;
  /// With the edge pass, into a shown window: each frame shows the scene drawn the frame before
  /// (under this frame's interface) and then draws its own, so that a CPU rasteriser shades one
  /// frame's scene while the game prepares the next. The first frame of a scene, pictures and
  /// hidden windows are drawn and shown in the same frame.
  bool overlapFrames = true;
};

/// What the renderer holds on the GPU side (in the process itself on a CPU rasteriser), bytes.
struct RenderMemory {
  size_t textures = 0;
  size_t buffers = 0;  // vertex and index buffers
  size_t shadowMaps = 0;
  size_t framebuffers = 0;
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
  /// Runs `work` once, in the next frame, after the scene's draws are handed to the driver and
  /// before its picture is finished: an overlay's own GL set-up (the UI's fonts and shaders) then
  /// overlaps the drawing of the scene where a CPU rasteriser's threads draw it meanwhile.
  void SetUpDuringNextFrame(std::function<void()> work);

  /// Renders the current scene now and writes the picture to a PNG file.
  bool RenderToPng(const std::string& path);

  const RenderStats& stats() const { return stats_; }
  const RendererOptions& options() const { return options_; }
  /// The antialiasing in use (Auto resolved).
  Antialiasing antialiasing() const { return aa_; }
  RenderMemory Memory() const;

  /// The CPU half of a frame (find the camera, light and renderers, cull, batch), without GL.
  /// Render() calls it; benchmarks time it on its own.
  void Prepare();

 private:
  struct GpuMesh;
  struct Batch;
  struct ShadowBatch;
  struct Cell;
  struct StandIn;
  struct DrawItem;
  struct Programs;
  struct Frame;
  struct Targets;

  bool Submit();  // true: it presented the frame itself
  void EnsureTargets(int width, int height);
  GpuMesh* Upload(const Mesh& mesh);
  unsigned Texture(const std::string& name, float& tiles);
  /// The batch grid square a still object's mesh centre lies in.
  static uint64_t CellOf(const MeshRenderer& r);
  /// Merges again the cells whose still objects changed, and drops the emptied ones.
  void UpdateCells();
  /// The batches of one cell's still objects (CellOf is `cell` for each of them).
  void RebuildBatches(const std::vector<MeshRenderer*>& members, uint64_t cell,
                      std::vector<std::unique_ptr<Batch>>& batches);
  /// Their shadow casters as one depth-only batch; nullptr when none casts.
  std::unique_ptr<ShadowBatch> MakeShadowBatch(const std::vector<MeshRenderer*>& members);
  /// What casts this mesh's shadow: its stand-in for this frame's shadow map, or the mesh.
  const Mesh& ShadowCaster(const Mesh& mesh);
  float ShadowTexel() const;  // this frame's shadow map texel in metres
  void GatherInstances();
  void DrawShadowPass();
  void DrawMainPass();
  void DrawLightPools();
  void DrawSky();
  void DrawSmoothEdges();
  bool DrawsIntoWindow() const;
  void ReleaseUnused();

  Engine& engine_;
  Display& display_;
  RendererOptions options_;
  bool ok_ = false;
  bool capturing_ = false;  // drawing into the renderer's own framebuffer for a picture
  Antialiasing aa_ = Antialiasing::None;
  float anisotropy_ = 1;
  // The main pass is flushed after about this many (0: never); above 0 on CPU rasterisers only.
  int flushTriangles_ = 0;
  bool held_ = false;  // the edge pass's input holds a scene (see overlapFrames)
  RenderStats stats_;
  std::unique_ptr<Programs> programs_;
  std::unique_ptr<Targets> targets_;
  std::unique_ptr<Frame> frame_;
  OcclusionBuffer occlusion_;
  unsigned litProgram_ = 0;  // the lit program of this frame's main pass
  std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<std::string, std::pair<unsigned, float>> textures_;
  std::map<uint64_t, Cell> cells_;  // by CellOf
  std::vector<Batch*> batches_;     // every cell's, cell by cell
  std::vector<ShadowBatch*> shadowBatches_;
  std::unordered_map<const Mesh*, StandIn> standIns_;
  std::vector<std::pair<int, std::function<void(int, int)>>> overlays_;
  std::vector<std::function<void()>> setUps_;  // for the next frame
  int nextOverlay_ = 1;
  unsigned long long frameCount_ = 0;
  size_t textureBytes_ = 0;
  size_t instanceBytes_ = 0;  // where the objects of the last frame's instanced draws were
};

}  // namespace cd
