#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "ShaderSources.h"
#include "platform/app_platform/Display.h"
#include "platform/core/Log.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/render/Shader.h"

namespace cd {

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Objects that have not moved for this many frames are merged into the static batches.
constexpr int kStillFramesToBatch = 60;
// Static geometry is merged per material within square cells of this size, so that culling
// still skips what is behind the camera.
constexpr float kBatchCell = 64;
// On a CPU rasteriser the main pass is handed over in parts of about this many triangles.
constexpr int kFlushTriangles = 12000;
// Copies of a mesh are drawn together with the nearest of them when they are at most this much
// farther: a copy drawn much earlier than its distance sorts would be shaded before whatever
// nearer hides it, which a CPU rasteriser pays for.
constexpr float kInstanceReach = 15;
// A static batch no taller than this (metres) lies flat: ground, roads, markings.
constexpr float kFlatBatch = 0.1f;
// GPU copies of meshes nobody drew for this many frames are freed.
constexpr unsigned long long kUnusedFrames = 600;

const char* kLitVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aPart;
// Per object: a stream when one draw carries many copies of a mesh, else a constant attribute.
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalBias;
// Materials: element 0 for a plain draw, one per part when a draw carries several parts.
uniform int uMerged;
uniform vec4 uColours[8];
uniform vec4 uSurfaces[8];  // emissive rgb, unused
uniform vec4 uFinish[8];    // gloss, metallic, highlight power, highlight scale
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
// One material per triangle: flat, so a CPU rasteriser sets up and steps nothing for them.
flat out vec4 vColour;
flat out vec3 vEmissive;
flat out vec4 vFinish;  // gloss, metallic, highlight power, highlight scale
void main() {
  int i = uMerged != 0 ? clamp(int(aPart + 0.5), 0, 7) : 0;
  vColour = uColours[i];
  vEmissive = uSurfaces[i].rgb;
  vFinish = uFinish[i];
#ifdef STILL
  // A static batch is in world space already, its normals turned and of unit length.
  vec4 world = vec4(aPosition, 1.0);
  vNormal = aNormal;
#else
  vec4 world = aModel * vec4(aPosition, 1.0);
  vNormal = normalize(aNormalMat * aNormal);
#endif
  vWorld = world.xyz;
  vUv = aUv;
  vShadow = uLightViewProj * vec4(world.xyz + vNormal * uNormalBias, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* kLitFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
flat in vec4 vColour;
flat in vec3 vEmissive;
flat in vec4 vFinish;
out vec4 fragColour;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform float uTexScale;
uniform vec3 uCamPos;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uShadowOn;
uniform float uShadowTexel;
uniform vec4 uShadowFade;
uniform int uFogOn;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;

float Shadow() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float s = 0.0;
  // Four filtered taps two texels apart: each weighs the four texels around it, and together
  // they are an even 4x4 filter with no gaps between taps (gaps show as dotted edges).
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2)
      s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - 0.0006));
  s *= 0.25;
  float d = length(vWorld.xz - uShadowFade.xz);
  return mix(s, 1.0, smoothstep(uShadowFade.w * 0.8, uShadowFade.w, d));
}

vec3 Sky(vec3 dir) {
  return mix(uSkyHorizon, uSkyTop, sqrt(clamp(dir.y, 0.0, 1.0)));
}

// x^(1/2.2) to within 0.7/255 from square roots: one instruction each on a CPU rasteriser, where
// pow is a logarithm and an exponential.
vec3 Gamma(vec3 x) {
  vec3 a = sqrt(x), b = sqrt(a), c = sqrt(b);
  return 0.8879506 * a + 0.1880195 * b - 0.0430473 * c - 0.0332393 * x;
}

vec3 Tonemap(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
  float gloss = vFinish.x, metallic = vFinish.y;
  vec4 t = texture(uTex, vUv / uTexScale);
  vec3 albedo = mix(t.rgb, t.rgb * vColour.rgb, t.a);
  vec3 n = normalize(vNormal);
  vec3 toEye = uCamPos - vWorld;
  float eyeDistance = length(toEye);
  vec3 v = toEye / max(eyeDistance, 1e-6);
  vec3 l = uToLight;
  float ndl = max(dot(n, l), 0.0);
#ifdef UNSHADOWED
  float sh = 1.0;  // a CPU rasteriser would run the taps for every pixel even with them off
#else
  float sh = uShadowOn != 0 ? Shadow() : 1.0;
#endif
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 h = normalize(l + v);
  float shine = pow(max(dot(n, h), 0.0), vFinish.z) * vFinish.w;
  vec3 specColour = mix(vec3(0.04), albedo, metallic);
  float rim = 1.0 - max(dot(n, v), 0.0), rim2 = rim * rim;
  float fresnel = rim2 * rim2 * rim;
  vec3 reflection = Sky(reflect(-v, n)) * mix(specColour, vec3(1.0), fresnel) * gloss * gloss;
  vec3 diffuse = albedo * (1.0 - 0.8 * metallic);
  vec3 lit = diffuse * (ambient + uLightColour * ndl * sh) +
             specColour * shine * uLightColour * ndl * sh + reflection * (0.5 + 0.5 * sh);
  vec3 c = Tonemap(lit * 0.9) + vEmissive;
  if (uFogOn != 0) {
    float f = clamp((eyeDistance - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColour, f);
  }
  fragColour = vec4(Gamma(clamp(c, 0.0, 1.0)), vColour.a);
}
)";

// Light pools: the mesh's own position, scaled to -1..1 over its bounds, shapes the falloff.
const char* kPoolVs = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform vec3 uHalf;
out vec3 vLocal;
void main() {
  vLocal = (aPosition - uCentre) / max(uHalf, vec3(1e-4));
  gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

const char* kPoolFs = R"(
in vec3 vLocal;
out vec4 fragColour;
uniform vec3 uGlow;
void main() {
  float t = clamp(vLocal.z * 0.5 + 0.5, 0.0, 1.0);  // 0 at the lamps, 1 at the far end
  float width = mix(0.4, 1.0, sqrt(t));  // the beam spreads as it goes
  float across = 1.0 - smoothstep(width * 0.2, width, abs(vLocal.x));
  float along = smoothstep(0.0, 0.08, t) * pow(1.0 - t, 1.6);
  // Blended as destination * (1 + this): the road, its markings and a car in the beam each
  // brighten in their own colour.
  fragColour = vec4(uGlow * (across * along), 1.0);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
// The matrices applied one at a time: a product of the two would cost four times the work per
// vertex, which a CPU rasteriser does on the game's thread.
void main() { gl_Position = uLightViewProj * (aModel * vec4(aPosition, 1.0)); }
)";

// Depth alone: no colour is written, so a CPU rasteriser runs nothing per pixel but the test.
const char* kDepthFs = R"(
void main() {}
)";

Vec3 Rgb(Color c) {
  return Vec3(c.r, c.g, c.b);
}

std::shared_ptr<Material> DefaultMaterial() {
  static const std::shared_ptr<Material> m = Material::Make({0.7f, 0.7f, 0.7f, 1});
  return m;
}

std::shared_ptr<Material> SharedMaterialFor(const MeshRenderer& r, size_t part) {
  if (part < r.materials.size() && r.materials[part]) return r.materials[part];
  if (r.material) return r.material;
  return DefaultMaterial();
}

float MaxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// A sphere round a mesh placed by `model`, for culling.
struct Sphere {
  Vec3 centre;
  float radius;
};
Sphere WorldSphere(const Mesh& mesh, const Mat4& model) {
  return {Vec3(model * glm::vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1)),
          glm::length(mesh.boundsMax - mesh.boundsMin) * 0.5f * MaxScale(model)};
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// Where an object is, as the shaders read it: attributes 4-7 (the model matrix) and 8-10 (the
// normal matrix).
struct InstanceData {
  Mat4 model;
  glm::mat3 normal;
};
static_assert(sizeof(InstanceData) == 25 * sizeof(float), "read by the GPU as 25 floats");
constexpr GLuint kModelAttrib = 4, kNormalAttrib = 8;

// One object: constant attributes, the same for every vertex of the draw.
void SetObject(const InstanceData& d, bool withNormal) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttrib + c, &d.model[int(c)][0]);
  if (withNormal)
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(kNormalAttrib + c, &d.normal[int(c)][0]);
}

// `instances` copies of the bound mesh in one draw, the objects read from `buffer` from record
// `first` on. Leaves the constant attributes undefined: set them again before a plain draw.
void DrawInstanced(GLuint buffer, uint32_t first, int instances, bool withNormal, GLsizei count,
                   uintptr_t indexOffset) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const uintptr_t base = uintptr_t(first) * sizeof(InstanceData);
  constexpr GLsizei stride = sizeof(InstanceData);
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kModelAttrib + c);
    glVertexAttribPointer(kModelAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribDivisor(kModelAttrib + c, 1);
  }
  const GLuint normals = withNormal ? 3 : 0;
  for (GLuint c = 0; c < normals; ++c) {
    glEnableVertexAttribArray(kNormalAttrib + c);
    glVertexAttribPointer(kNormalAttrib + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + sizeof(Mat4) + c * sizeof(glm::vec3)));
    glVertexAttribDivisor(kNormalAttrib + c, 1);
  }
  glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(indexOffset), instances);
  // The mesh's vertex array is shared with plain draws, which read the constant attributes.
  for (GLuint c = 0; c < 4; ++c) glDisableVertexAttribArray(kModelAttrib + c);
  for (GLuint c = 0; c < normals; ++c) glDisableVertexAttribArray(kNormalAttrib + c);
}

}  // namespace

// Internal records ----------------------------------------------------------------------------

namespace {
// A vertex array with its vertex and index buffers, freed with it.
struct GlArrays {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GlArrays() = default;
  GlArrays(const GlArrays&) = delete;
  GlArrays& operator=(const GlArrays&) = delete;
  ~GlArrays() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};
}  // namespace

struct Renderer::GpuMesh : GlArrays {
  size_t bytes = 0;
  uint64_t revision = 0;
  unsigned long long lastUsed = 0;
};

struct Renderer::Batch : GlArrays {
  // Up to DrawItem::kMaxMerged materials of one pattern; each vertex names its entry in `part`.
  std::vector<std::shared_ptr<Material>> palette;
  bool castShadows = true;
  std::vector<Vertex> vertices;  // world space, dropped once uploaded
  std::vector<uint32_t> indices;
  GLsizei count = 0;
  size_t bytes = 0;
  Vec3 boundsMin{1e30f}, boundsMax{-1e30f};
  Vec3 cellCentre{0};  // the same for every batch of a cell, so sorting keeps their order
  bool uploaded = false;
};

// The still shadow casters of one cell, all materials together (depth needs none), each as its
// shadow stand-in where it has one: positions alone, in world space.
struct Renderer::ShadowBatch : GlArrays {
  std::vector<Vec3> positions;  // dropped once uploaded
  std::vector<uint32_t> indices;
  GLsizei count = 0;
  size_t bytes = 0;
  Vec3 boundsMin{1e30f}, boundsMax{-1e30f};
  bool uploaded = false;
};

// The still objects of one square of the batch grid, merged: rebuilt only when what stands in
// it changes, so that a person stopping or walking off costs the merge of one cell, not of the
// whole level.
struct Renderer::Cell {
  uint64_t signature = 0;  // of its members, in scene order
  std::vector<std::unique_ptr<Batch>> batches;
  std::unique_ptr<ShadowBatch> shadow;  // nullptr: nothing in it casts a shadow
  float shadowTexel = 0;        // the shadow map texel the shadow batch was made for; 0: to be made
  unsigned long long seen = 0;  // the last frame it had members
};

struct Renderer::StandIn {
  uint64_t revision = 0;       // of the mesh it stands in for
  float texel = 0;             // the shadow map's texel it was made for, in metres
  std::shared_ptr<Mesh> mesh;  // nullptr: the mesh casts its own shadow
  unsigned long long lastUsed = 0;
};

// One draw of the main pass: a part with its material, or (merged) every part of a mesh whose
// materials share one pattern, each part taking its own colours from the per-part uniforms.
struct Renderer::DrawItem {
  static constexpr int kMaxMerged = 8;
  const Mesh* mesh;
  uint32_t first, count;
  Material* material;  // the part's, or part 0's when merged
  Mat4 model;
  int merged = 0;  // number of parts carried (0: a single part)
  Material* parts[kMaxMerged] = {};
  float distance = 0;          // from the camera to the object's centre
  bool seeThrough = false;     // a material with alpha below 1: drawn last, blended over the rest
  uint32_t instanceFirst = 0;  // the objects drawn: records of Frame::instances from here on
  int instances = 1;
};

struct Renderer::Programs {
  struct Lit {
    GLint viewProj, lightViewProj, normalBias, tex, shadowMap, colours, surfaces, finish, merged,
        texScale, camPos, toLight, lightColour, skyAmbient, groundAmbient, shadowOn, shadowTexel,
        shadowFade, fogOn, fogColour, fogRange, skyTop, skyHorizon;
  };
  static Lit LitLocations(GLuint program);
  GLuint lit = 0, depth = 0, sky = 0, pool = 0, smooth = 0;
  // The lit program without the shadow lookups, for frames without shadows; built when first
  // needed. `unshadowedTried` keeps a failed build from being tried every frame.
  GLuint unshadowed = 0;
  bool unshadowedTried = false;
  bool poolTried = false;  // the light pools' program, likewise built when first needed
  // The same two for the static batches, whose vertices need no object matrix: a CPU rasteriser
  // runs the vertex shader on the game's thread. 0 where the build failed: the others draw them.
  GLuint still = 0, stillUnshadowed = 0;
  GLint smoothScene = -1, smoothTexel = -1;
  GLuint emptyVao = 0, whiteTexture = 0, instanceVbo = 0;
  Lit l{}, u{}, sl{}, su{};
  struct {
    GLint lightViewProj;
  } d;
  struct {
    GLint invViewProj, camPos, skyTop, skyHorizon, horizon, toSun, sunColour;
  } s;
  struct {
    GLint model, viewProj, centre, half, glow;
  } p;
  ~Programs() {
    glDeleteProgram(pool);
    glDeleteProgram(lit);
    glDeleteProgram(unshadowed);
    glDeleteProgram(still);
    glDeleteProgram(stillUnshadowed);
    glDeleteProgram(depth);
    glDeleteProgram(sky);
    glDeleteProgram(smooth);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &instanceVbo);
  }
};

// Framebuffers are made only when a frame needs them: drawn straight into the window, a frame
// needs none; the edge pass needs the scene as a texture; multisampling its own buffers and a
// resolved copy; a picture taken of the frame (or a run that does not present) the finished copy.
struct Renderer::Targets {
  int width = 0, height = 0, samples = 0, depthBits = 24;
  GLuint msFbo = 0, msColour = 0, msDepth = 0;           // multisampled scene (when samples > 1)
  GLuint sceneFbo = 0, sceneColour = 0, sceneDepth = 0;  // the scene before the edge pass
  GLuint fbo = 0, colour = 0, depth = 0;  // the finished frame when it is not the window's
  GLuint shadowFbo = 0, shadowMap = 0;
  int shadowSize = 0;
  void FreeScene() {
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColour);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColour);
    glDeleteRenderbuffers(1, &sceneDepth);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    msFbo = msColour = msDepth = sceneFbo = sceneColour = sceneDepth = fbo = colour = depth = 0;
  }
  ~Targets() {
    FreeScene();
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowMap);
  }
};

struct Renderer::Frame {
  int width = 0, height = 0;
  bool hasCamera = false;
  Mat4 view{1}, proj{1}, viewProj{1};
  Vec3 camPos{0}, camForward{0, 0, 1};
  glm::vec4 planes[6];
  Color clear{0.1f, 0.1f, 0.12f, 1};
  // Light
  Vec3 toLight = glm::normalize(Vec3(-0.45f, 0.8f, -0.35f));
  Vec3 lightColour{1};
  float ambient = 0.45f;
  bool shadows = false;
  Mat4 lightViewProj{1};
  Vec3 shadowCentre{0};
  float shadowRadius = 1;
  int shadowSize = 0;  // texels per side of this frame's shadow map
  int depthBits = 24;  // of the scene's depth buffer (SceneDepthBits)
  // Environment
  bool hasEnvironment = false;
  Color skyTop, skyHorizon, ground, fogColour;
  bool fog = false;
  float fogStart = 0, fogEnd = 1;
  // Work lists
  std::vector<MeshRenderer*> renderers, still;
  std::vector<uint64_t> stillCell;  // the batch grid square of each of `still`
  std::vector<DrawItem> items;
  std::vector<DrawItem> pools;  // light pools, drawn over the finished world
  // Shadow casters drawn one by one: the whole mesh at once, since depth needs no material.
  std::vector<std::pair<const Mesh*, Mat4>> casters;
  // What is drawn: the items with copies of one mesh in the same materials gathered into one
  // instanced draw each, and the casters by mesh.
  std::vector<DrawItem> draws;
  struct CasterDraw {
    const Mesh* mesh;
    uint32_t first;
    int count;
  };
  std::vector<CasterDraw> casterDraws;
  std::vector<InstanceData> instances;
  std::unordered_map<uint64_t, size_t> open;  // scratch: an item's key -> its draw
  std::vector<size_t> groupOf;                // scratch: an item's draw
  std::vector<uint32_t> fill;                 // scratch: a draw's next free record
  std::vector<Batch*> viewBatches;
  std::vector<ShadowBatch*> shadowBatches;
  std::vector<uint64_t> signature;
  std::vector<size_t> order;  // of `still`, by cell
};

// Construction --------------------------------------------------------------------------------

namespace {
bool CpuRasteriser(std::string_view glRenderer) {
  std::string r(glRenderer);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
    if (r.find(cpu) != std::string::npos) return true;
  return false;
}
}  // namespace

Antialiasing DefaultAntialiasing(std::string_view glRenderer) {
  // Phones' tiling GPUs (Mali, Adreno, PowerVR, Apple) resolve samples in tile memory, and
  // desktop GPUs have the bandwidth: multisampling there.
  return CpuRasteriser(glRenderer) ? Antialiasing::SmoothEdges : Antialiasing::Multisample;
}

float DefaultAnisotropy(std::string_view glRenderer) {
  return CpuRasteriser(glRenderer) ? 1.0f : 4.0f;
}

int SceneDepthBits(float nearClip, float farClip) {
  // As the camera's projection takes them.
  const float n = std::max(nearClip, 0.001f);
  const float f = std::max(farClip, n * 2);
  // Depth is finest near the camera; one step of 16 bits at the far plane, in metres.
  const float farStep = (f - n) * f / (n * 65535.0f);
  return farStep <= kDepthStep16 ? 16 : 24;
}

int ShadowMapSizeFor(float shadowDistance, int fullSize) {
  if (fullSize <= 0) return 0;
  const float want = float(fullSize) * shadowDistance / DirectionalLight{}.shadowDistance;
  int size = 64;
  while (size < fullSize && float(size) < want * 0.999f) size *= 2;
  return std::min(size, fullSize);
}

Renderer::Renderer(Engine& engine, Display& display, RendererOptions options)
    : engine_(engine),
      display_(display),
      options_(options),
      programs_(std::make_unique<Programs>()),
      targets_(std::make_unique<Targets>()),
      frame_(std::make_unique<Frame>()) {
  Programs& p = *programs_;
  SetProgramCacheDir(options_.programCacheDir);
  p.lit = BuildProgram("lit", kLitVs, kLitFs);
  p.depth = BuildProgram("shadow", kDepthVs, kDepthFs);
  p.sky = BuildProgram("sky", kSkyVert, kSkyFrag);
  ok_ = p.lit && p.depth && p.sky;
  const auto* glName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  aa_ = options_.antialiasing;
  if (aa_ == Antialiasing::Auto) aa_ = DefaultAntialiasing(glName ? glName : "");
  anisotropy_ =
      options_.anisotropy > 0 ? options_.anisotropy : DefaultAnisotropy(glName ? glName : "");
  flushTriangles_ = CpuRasteriser(glName ? glName : "") ? kFlushTriangles : 0;
  if (aa_ == Antialiasing::Multisample && options_.msaaSamples <= 1) aa_ = Antialiasing::None;
  if (aa_ == Antialiasing::SmoothEdges) {
    p.smooth = BuildProgram("edges", kFullscreenVert, kSmoothEdgesFrag);
    p.smoothScene = glGetUniformLocation(p.smooth, "uScene");
    p.smoothTexel = glGetUniformLocation(p.smooth, "uTexel");
    if (!p.smooth) aa_ = Antialiasing::None;  // the error was logged; edges stay as drawn
  }
  p.l = Programs::LitLocations(p.lit);
  p.still = BuildProgram("lit, static", std::string("#define STILL\n") + kLitVs, kLitFs);
  if (p.still) p.sl = Programs::LitLocations(p.still);
  p.d = {glGetUniformLocation(p.depth, "uLightViewProj")};
  auto S = [&](const char* n) { return glGetUniformLocation(p.sky, n); };
  p.s = {S("uInvViewProj"), S("uCamPos"), S("uSkyTop"),   S("uSkyHorizon"),
         S("uHorizon"),     S("uToSun"),  S("uSunColour")};
  glGenVertexArrays(1, &p.emptyVao);
  glGenBuffers(1, &p.instanceVbo);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &p.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, p.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  engine_.AddSubsystem(this);
  engine_.Provide<Renderer>(this);
}

Renderer::Programs::Lit Renderer::Programs::LitLocations(GLuint program) {
  auto L = [&](const char* n) { return glGetUniformLocation(program, n); };
  return {L("uViewProj"),    L("uLightViewProj"), L("uNormalBias"),    L("uTex"),
          L("uShadowMap"),   L("uColours"),       L("uSurfaces"),      L("uFinish"),
          L("uMerged"),      L("uTexScale"),      L("uCamPos"),        L("uToLight"),
          L("uLightColour"), L("uSkyAmbient"),    L("uGroundAmbient"), L("uShadowOn"),
          L("uShadowTexel"), L("uShadowFade"),    L("uFogOn"),         L("uFogColour"),
          L("uFogRange"),    L("uSkyTop"),        L("uSkyHorizon")};
}

Renderer::~Renderer() {
  engine_.RemoveSubsystem(this);
  if (engine_.Get<Renderer>() == this) engine_.Provide<Renderer>(nullptr);
  display_.SetReadFramebuffer(0);
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t.first);
}

int Renderer::AddOverlay(std::function<void(int, int)> draw) {
  overlays_.emplace_back(nextOverlay_, std::move(draw));
  return nextOverlay_++;
}

void Renderer::SetUpDuringNextFrame(std::function<void()> work) {
  setUps_.push_back(std::move(work));
}

void Renderer::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

void Renderer::SceneUnloading() {
  held_ = false;  // the next scene's first frame is not preceded by a picture of this one
  batches_.clear();
  shadowBatches_.clear();
  cells_.clear();
  standIns_.clear();
}

// CPU side ------------------------------------------------------------------------------------

void Renderer::Prepare() {
  const auto t0 = Clock::now();
  Frame& f = *frame_;
  f.width = std::max(1, display_.Width());
  f.height = std::max(1, display_.Height());

  // Camera.
  Camera* cam = engine_.FindComponent<Camera>();
  f.hasCamera = cam != nullptr;
  f.depthBits = targets_->depthBits;  // without a camera no depth is drawn: the buffers stay
  if (cam) {
    f.view = cam->View();
    f.proj = cam->Projection(float(f.width) / float(f.height));
    f.viewProj = f.proj * f.view;
    f.camPos = cam->gameObject().Position();
    f.camForward = cam->gameObject().Forward();
    f.depthBits = SceneDepthBits(cam->nearClip, cam->farClip);
    f.clear = cam->clearColour;
    // Frustum planes (inward), from the rows of the clip matrix.
    const glm::mat4 m = glm::transpose(f.viewProj);
    f.planes[0] = m[3] + m[0];
    f.planes[1] = m[3] - m[0];
    f.planes[2] = m[3] + m[1];
    f.planes[3] = m[3] - m[1];
    f.planes[4] = m[3] + m[2];
    f.planes[5] = m[3] - m[2];
    for (auto& p : f.planes) p /= glm::length(Vec3(p));
  }
  auto inView = [&](Vec3 c, float r) {
    for (const auto& p : f.planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  };

  // Light.
  DirectionalLight* light = engine_.FindComponent<DirectionalLight>();
  f.shadows = false;
  if (light) {
    Vec3 d = light->direction;
    if (glm::dot(d, d) < 1e-8f) d = Vec3(0, -1, 0);
    f.toLight = -glm::normalize(d);
    f.lightColour = Rgb(light->colour) * std::max(0.0f, light->intensity);
    f.ambient = std::max(0.0f, light->ambient);
    f.shadows = light->shadows == ShadowMode::Soft && options_.shadowMapSize > 0 && f.hasCamera;
    if (f.shadows) {
      // A square of the ground around the part of the view nearest the camera, its centre
      // snapped to whole shadow texels so that shadow edges do not crawl as the camera moves.
      const float dist = std::max(5.0f, light->shadowDistance);
      const float radius = dist * 0.6f;
      f.shadowSize = ShadowMapSizeFor(dist, options_.shadowMapSize);
      Vec3 flatFwd(f.camForward.x, 0, f.camForward.z);
      flatFwd = glm::dot(flatFwd, flatFwd) > 1e-6f ? glm::normalize(flatFwd) : Vec3(0, 0, 1);
      const Vec3 centre = f.camPos + flatFwd * (dist * 0.4f);
      const Vec3 up = std::abs(f.toLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
      const float back = radius + 150;
      const Mat4 lv = glm::lookAtLH(centre + f.toLight * back, centre, up);
      Mat4 lp = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, back + radius + 50);
      const Mat4 vp = lp * lv;
      glm::vec4 o = vp * glm::vec4(0, 0, 0, 1);
      const float half = float(f.shadowSize) / 2;
      const Vec2 snapped = glm::round(Vec2(o) * half) / half;
      lp[3][0] += snapped.x - o.x;
      lp[3][1] += snapped.y - o.y;
      f.lightViewProj = lp * lv;
      f.shadowCentre = centre;
      f.shadowRadius = radius;
    }
  }
  // Casters are the objects inside the shadow map's square as the light sees it (the map's
  // projection is orthographic, so a radius in metres is radius / shadowRadius across it).
  auto inShadowRange = [&](Vec3 c, float r) {
    const glm::vec4 p = f.lightViewProj * glm::vec4(c, 1);
    const float reach = 1 + r / f.shadowRadius;
    return std::abs(p.x) <= reach && std::abs(p.y) <= reach;
  };

  // Environment.
  Environment* env = engine_.FindComponent<Environment>();
  static const Environment kDefaultEnvironment;
  const Environment& e = env ? *env : kDefaultEnvironment;
  f.hasEnvironment = env != nullptr;
  f.skyTop = e.skyTop;
  f.skyHorizon = e.skyHorizon;
  f.ground = e.groundColour;
  f.fog = env && e.fog && e.fogEnd > e.fogStart;
  f.fogColour = e.fogColour;
  f.fogStart = e.fogStart;
  f.fogEnd = e.fogEnd;

  // Renderers: still ones go to the static batches, the others are drawn one by one.
  f.renderers.clear();
  f.still.clear();
  f.stillCell.clear();
  f.items.clear();
  f.pools.clear();
  f.casters.clear();
  f.viewBatches.clear();
  f.shadowBatches.clear();
  f.signature.clear();
  engine_.FindComponents<MeshRenderer>(f.renderers);
  stats_ = {};
  // The buildings in view, as solid boxes inside their walls, hide what stands behind them.
  bool occluding = false;
  if (options_.occlusion && f.hasCamera) {
    occlusion_.Begin(f.viewProj, f.camPos);
    for (MeshRenderer* r : f.renderers) {
      if (!r->visible || !r->mesh || r->mesh->shape != "building" || r->mesh->indices.empty())
        continue;
      if (!r->gameObject().ActiveInScene()) continue;
      const Material* wall = r->MaterialFor(0);
      if (wall && (wall->colour.a < 1 || wall->lightPool)) continue;
      const Mesh& mesh = *r->mesh;
      const Mat4 model = r->gameObject().WorldMatrix();
      const auto [centre, radius] = WorldSphere(mesh, model);
      if (!inView(centre, radius)) continue;
      constexpr float kInside = 0.05f;  // the walls stand on the box the mesh was made from
      const Vec3 half(mesh.size.x / 2 - kInside, 0, mesh.size.z / 2 - kInside);
      if (half.x <= 0 || half.z <= 0 || mesh.size.y <= 2 * kInside) continue;
      occlusion_.AddBox(model, Vec3(-half.x, kInside, -half.z),
                        Vec3(half.x, mesh.size.y - kInside, half.z));
    }
    occluding = !occlusion_.Empty();
  }
  for (MeshRenderer* r : f.renderers) {
    if (!r->visible || !r->mesh || r->mesh->indices.empty()) continue;
    const GameObject& go = r->gameObject();
    if (!go.ActiveInScene()) continue;
    if (Material* m = r->MaterialFor(0); m && m->lightPool) {
      const Mesh& mesh = *r->mesh;
      const Mat4 model = go.WorldMatrix();
      const auto [centre, radius] = WorldSphere(mesh, model);
      if (!f.hasCamera || inView(centre, radius))
        f.pools.push_back({&mesh, 0, uint32_t(mesh.indices.size()), m, model});
      continue;
    }
    MeshRenderer::RenderState& st = r->renderState;
    const unsigned version = go.TransformVersion();
    // See-through renderers (the ghost car) are never batched: they are drawn last, blended.
    bool seeThrough = false;
    for (size_t p = 0; p < r->mesh->parts.size(); ++p)
      if (const Material* m = r->MaterialFor(p); m && m->colour.a < 1) seeThrough = true;
    bool still;
    if (!st.seen) {
      st.seen = true;
      st.transformVersion = version;
      st.stillFrames = 0;
      still = r->isStatic;
    } else if (version != st.transformVersion) {
      st.transformVersion = version;
      st.stillFrames = 0;
      still = false;
    } else {
      st.stillFrames = std::min(st.stillFrames + 1, 1 << 20);
      still = r->isStatic || st.stillFrames >= kStillFramesToBatch;
    }
    if (still && !seeThrough) {
      f.still.push_back(r);
      f.stillCell.push_back(CellOf(*r));
      uint64_t h =
          Mix(uint64_t(r->handle().index) << 32 | r->handle().generation, r->mesh->revision);
      h = Mix(h, version);
      h = Mix(h, r->castShadows);
      for (size_t p = 0; p < r->mesh->parts.size(); ++p)
        h = Mix(h, uint64_t(reinterpret_cast<uintptr_t>(r->MaterialFor(p))));
      f.signature.push_back(h);
      continue;
    }
    ++stats_.dynamicObjects;
    const Mesh& mesh = *r->mesh;
    const Mat4 model = go.WorldMatrix();
    const auto [centre, radius] = WorldSphere(mesh, model);
    const bool visible = !f.hasCamera || inView(centre, radius);
    const float distance = glm::length(centre - f.camPos);
    const bool shadow = f.shadows && r->castShadows && inShadowRange(centre, radius);
    if (shadow) f.casters.emplace_back(&ShadowCaster(mesh), model);
    if (!visible) {
      stats_.culled += int(mesh.parts.size());
      continue;
    }
    if (occluding && occlusion_.Hidden(centre - Vec3(radius), centre + Vec3(radius))) {
      stats_.occluded += int(mesh.parts.size());
      continue;
    }
    // One draw for the whole mesh when its parts' materials share a pattern (cars, people).
    const size_t nParts = mesh.parts.size();
    auto mat = [&](size_t p) {
      Material* m = r->MaterialFor(p);
      return m ? m : DefaultMaterial().get();
    };
    bool merge = nParts > 1 && nParts <= size_t(DrawItem::kMaxMerged);
    for (size_t p = 1; merge && p < nParts; ++p)
      merge = mat(p)->texture == mat(0)->texture && mat(p)->textureScale == mat(0)->textureScale;
    if (merge) {
      DrawItem it{&mesh, 0, uint32_t(mesh.indices.size()), mat(0), model};
      it.distance = distance;
      it.merged = int(nParts);
      for (size_t p = 0; p < nParts; ++p) it.parts[p] = mat(p);
      it.seeThrough = seeThrough;
      f.items.push_back(it);
      continue;
    }
    for (size_t p = 0; p < nParts; ++p) {
      const MeshPart& part = mesh.parts[p];
      if (part.indexCount == 0) continue;
      f.items.push_back({&mesh, part.firstIndex, part.indexCount, mat(p), model});
      f.items.back().distance = distance;
      f.items.back().seeThrough = seeThrough;
    }
  }
  UpdateCells();
  stats_.staticObjects = int(f.still.size());
  for (Batch* b : batches_) {
    const Vec3 c = (b->boundsMin + b->boundsMax) * 0.5f;
    const float r = glm::length(b->boundsMax - b->boundsMin) * 0.5f;
    if (!f.hasCamera || inView(c, r)) {
      if (occluding && occlusion_.Hidden(b->boundsMin, b->boundsMax))
        ++stats_.occluded;
      else
        f.viewBatches.push_back(b);
    }
  }
  if (f.shadows)
    for (ShadowBatch* b : shadowBatches_) {
      const Vec3 c = (b->boundsMin + b->boundsMax) * 0.5f;
      if (inShadowRange(c, glm::length(b->boundsMax - b->boundsMin) * 0.5f))
        f.shadowBatches.push_back(b);
    }
  // Near to far, so that the depth test spares the shading of what is hidden behind (a CPU
  // rasteriser pays for every shaded pixel). The parts of one object keep the order by
  // material, then mesh, among themselves; batches of one cell keep the order they were made in
  // (road markings after the asphalt under them).
  std::sort(f.items.begin(), f.items.end(), [](const DrawItem& a, const DrawItem& b) {
    return std::tie(a.seeThrough, a.distance, a.merged, a.material, a.mesh) <
           std::tie(b.seeThrough, b.distance, b.merged, b.material, b.mesh);
  });
  auto cellDistance = [&](const Batch* b) {
    const Vec3 d = b->cellCentre - f.camPos;
    return d.x * d.x + d.z * d.z;
  };
  // Flat batches (ground, roads, their markings) after the rest, in their own order: what stands
  // on them hides some of them from the depth test, and they hide nothing that stands.
  auto flat = [](const Batch* b) { return b->boundsMax.y - b->boundsMin.y < kFlatBatch; };
  std::stable_sort(f.viewBatches.begin(), f.viewBatches.end(), [&](const Batch* a, const Batch* b) {
    if (flat(a) != flat(b)) return flat(b);
    return cellDistance(a) < cellDistance(b);
  });
  GatherInstances();
  stats_.prepareMs = MsSince(t0);
}

void Renderer::GatherInstances() {
  Frame& f = *frame_;
  f.draws.clear();
  f.casterDraws.clear();
  f.instances.clear();
  // Copies of one mesh in the same materials (people, coins, cars of one paint) not far apart
  // are drawn at once where the nearest of them sorts: a draw costs the driver more than the few
  // pixels of the farther copies that the depth test would have spared. See-through items keep
  // their own draws and their blending order.
  auto same = [](const DrawItem& a, const DrawItem& b) {
    return a.mesh == b.mesh && a.first == b.first && a.count == b.count &&
           a.material == b.material && a.merged == b.merged && !a.seeThrough && !b.seeThrough &&
           std::equal(a.parts, a.parts + a.merged, b.parts);
  };
  f.open.clear();
  f.groupOf.resize(f.items.size());
  for (size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& it = f.items[i];
    if (options_.instancing && !it.seeThrough) {
      uint64_t h = Mix(uint64_t(reinterpret_cast<uintptr_t>(it.mesh)), it.first);
      h = Mix(Mix(h, it.count), uint64_t(reinterpret_cast<uintptr_t>(it.material)));
      for (int k = 0; k < it.merged; ++k)
        h = Mix(h, uint64_t(reinterpret_cast<uintptr_t>(it.parts[k])));
      const auto [at, fresh] = f.open.try_emplace(h, f.draws.size());
      if (!fresh && same(f.draws[at->second], it) &&
          it.distance - f.draws[at->second].distance <= kInstanceReach) {
        f.groupOf[i] = at->second;
        ++f.draws[at->second].instances;
        continue;
      }
      if (!fresh && same(f.draws[at->second], it)) at->second = f.draws.size();
    }
    f.groupOf[i] = f.draws.size();
    f.draws.push_back(it);
    f.draws.back().instances = 1;
  }
  // Each draw's objects side by side, in the order they sorted.
  uint32_t next = 0;
  f.fill.resize(f.draws.size());
  for (size_t g = 0; g < f.draws.size(); ++g) {
    f.draws[g].instanceFirst = f.fill[g] = next;
    next += uint32_t(f.draws[g].instances);
  }
  f.instances.resize(next);
  for (size_t i = 0; i < f.items.size(); ++i) {
    const Mat4& m = f.items[i].model;
    f.instances[f.fill[f.groupOf[i]]++] = {m, glm::transpose(glm::inverse(glm::mat3(m)))};
  }
  // Depth needs no material: the casters go by mesh alone.
  if (options_.instancing)
    std::stable_sort(f.casters.begin(), f.casters.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [mesh, model] : f.casters) {
    if (options_.instancing && !f.casterDraws.empty() && f.casterDraws.back().mesh == mesh)
      ++f.casterDraws.back().count;
    else
      f.casterDraws.push_back({mesh, uint32_t(f.instances.size()), 1});
    f.instances.push_back({model, glm::mat3(1)});
  }
}

uint64_t Renderer::CellOf(const MeshRenderer& r) {
  const Mesh& mesh = *r.mesh;
  const Vec3 centre =
      Vec3(r.gameObject().WorldMatrix() * glm::vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1));
  const auto cx = uint32_t(int32_t(std::floor(centre.x / kBatchCell)));
  const auto cz = uint32_t(int32_t(std::floor(centre.z / kBatchCell)));
  return uint64_t(cx) << 32 | cz;
}

void Renderer::UpdateCells() {
  Frame& f = *frame_;
  // The still objects by cell, each cell's in scene order.
  f.order.resize(f.still.size());
  for (size_t i = 0; i < f.order.size(); ++i) f.order[i] = i;
  std::stable_sort(f.order.begin(), f.order.end(),
                   [&](size_t a, size_t b) { return f.stillCell[a] < f.stillCell[b]; });
  const float texel = f.shadows ? ShadowTexel() : 0;
  bool changed = false;
  std::vector<MeshRenderer*> members;
  for (size_t i = 0; i < f.order.size();) {
    const uint64_t key = f.stillCell[f.order[i]];
    size_t j = i;
    uint64_t signature = 0x9e3779b97f4a7c15ull;
    for (; j < f.order.size() && f.stillCell[f.order[j]] == key; ++j)
      signature = Mix(signature, f.signature[f.order[j]]);
    Cell& cell = cells_[key];
    cell.seen = frameCount_;
    const bool rebuild = cell.signature != signature;  // a new cell's is 0
    if (rebuild || (texel > 0 && cell.shadowTexel != texel)) {
      members.clear();
      for (size_t k = i; k < j; ++k) members.push_back(f.still[f.order[k]]);
      if (rebuild) {
        RebuildBatches(members, key, cell.batches);
        cell.signature = signature;
        cell.shadowTexel = 0;
        ++stats_.rebuiltCells;
      }
      if (texel > 0) {
        cell.shadow = MakeShadowBatch(members);
        cell.shadowTexel = texel;
      }
      changed = true;
    }
    i = j;
  }
  for (auto it = cells_.begin(); it != cells_.end();)
    if (it->second.seen != frameCount_) {
      it = cells_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  if (!changed) return;
  batches_.clear();
  shadowBatches_.clear();
  for (auto& [key, cell] : cells_) {
    for (auto& b : cell.batches) batches_.push_back(b.get());
    if (cell.shadow) shadowBatches_.push_back(cell.shadow.get());
  }
}

void Renderer::RebuildBatches(const std::vector<MeshRenderer*>& members, uint64_t cell,
                              std::vector<std::unique_ptr<Batch>>& batches) {
  batches.clear();
  const Vec3 cellCentre((float(int32_t(uint32_t(cell >> 32))) + 0.5f) * kBatchCell, 0,
                        (float(int32_t(uint32_t(cell))) + 0.5f) * kBatchCell);
  // Materials of one pattern share a batch, each drawn with its own colours from the palette:
  // a cell of streets costs a few draws instead of one per colour of wall, roof and window.
  std::map<std::tuple<std::string, float, bool>, std::vector<Batch*>> byKey;
  constexpr uint32_t kUnmapped = ~0u;
  std::vector<uint32_t> remap;  // the mesh's vertex index -> the batch's, for one part
  for (MeshRenderer* r : members) {
    const Mesh& mesh = *r->mesh;
    const Mat4 model = r->gameObject().WorldMatrix();
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    for (size_t p = 0; p < mesh.parts.size(); ++p) {
      const MeshPart& part = mesh.parts[p];
      if (part.indexCount == 0) continue;
      std::shared_ptr<Material> m = SharedMaterialFor(*r, p);
      std::vector<Batch*>& open = byKey[{m->texture, m->textureScale, r->castShadows}];
      Batch* b = nullptr;
      float entry = 0;
      for (Batch* c : open) {
        const auto at = std::find(c->palette.begin(), c->palette.end(), m);
        if (at != c->palette.end() || c->palette.size() < size_t(DrawItem::kMaxMerged)) {
          b = c;
          entry = float(at - c->palette.begin());
          if (at == c->palette.end()) c->palette.push_back(m);
          break;
        }
      }
      if (!b) {
        batches.push_back(std::make_unique<Batch>());
        b = batches.back().get();
        b->palette.push_back(m);
        b->castShadows = r->castShadows;
        b->cellCentre = cellCentre;
        open.push_back(b);
      }
      // Each vertex once, as the mesh shares it: the driver's vertex cache then shades a shared
      // corner once instead of once per triangle (a CPU rasteriser shades on the main thread).
      remap.assign(mesh.vertices.size(), kUnmapped);
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
        const uint32_t src = mesh.indices[i];
        uint32_t& dst = remap[src];
        if (dst == kUnmapped) {
          Vertex v = mesh.vertices[src];
          v.part = entry;
          v.position = Vec3(model * glm::vec4(v.position, 1));
          v.normal = glm::normalize(normalMat * v.normal);
          b->boundsMin = glm::min(b->boundsMin, v.position);
          b->boundsMax = glm::max(b->boundsMax, v.position);
          dst = uint32_t(b->vertices.size());
          b->vertices.push_back(v);
        }
        b->indices.push_back(dst);
      }
    }
  }
}

float Renderer::ShadowTexel() const {
  return frame_->shadowSize > 0 ? 2 * frame_->shadowRadius / float(frame_->shadowSize) : 0;
}

const Mesh& Renderer::ShadowCaster(const Mesh& mesh) {
  if (!options_.shadowStandIns) return mesh;
  const float texel = ShadowTexel();
  StandIn& s = standIns_[&mesh];
  // A new build of the mesh, or a shadow map with texels of another size (another level's
  // light), makes another stand-in.
  if (s.revision != mesh.revision || std::abs(s.texel - texel) > 0.01f * texel) {
    s.revision = mesh.revision;
    s.texel = texel;
    s.mesh = mesh.MakeShadowStandIn(texel);
  }
  s.lastUsed = frameCount_;
  return s.mesh ? *s.mesh : mesh;
}

std::unique_ptr<Renderer::ShadowBatch> Renderer::MakeShadowBatch(
    const std::vector<MeshRenderer*>& members) {
  std::unique_ptr<ShadowBatch> b;
  for (MeshRenderer* r : members) {
    if (!r->castShadows) continue;
    const Mesh& mesh = ShadowCaster(*r->mesh);
    const Mat4 model = r->gameObject().WorldMatrix();
    if (!b) b = std::make_unique<ShadowBatch>();
    const auto base = uint32_t(b->positions.size());
    for (const Vertex& v : mesh.vertices) {
      const Vec3 p = Vec3(model * glm::vec4(v.position, 1));
      b->boundsMin = glm::min(b->boundsMin, p);
      b->boundsMax = glm::max(b->boundsMax, p);
      b->positions.push_back(p);
    }
    for (const uint32_t i : mesh.indices) b->indices.push_back(base + i);
  }
  return b;
}

// GL side -------------------------------------------------------------------------------------

namespace {
// Fills the arrays' two buffers and leaves the vertex array bound for its attributes.
template <class V>
void FillArrays(GlArrays& a, const std::vector<V>& v, const std::vector<uint32_t>& idx) {
  if (!a.vao) glGenVertexArrays(1, &a.vao);
  if (!a.vbo) glGenBuffers(1, &a.vbo);
  if (!a.ibo) glGenBuffers(1, &a.ibo);
  glBindVertexArray(a.vao);
  glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(V)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
}

void SetupVertexArray(GlArrays& a, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx) {
  FillArrays(a, v, idx);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, part)));
  glBindVertexArray(0);
}

// Positions alone: what the depth pass reads.
void SetupPositionArray(GlArrays& a, const std::vector<Vec3>& v, const std::vector<uint32_t>& idx) {
  FillArrays(a, v, idx);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindVertexArray(0);
}
}  // namespace

Renderer::GpuMesh* Renderer::Upload(const Mesh& mesh) {
  auto& slot = meshes_[&mesh];
  if (!slot) slot = std::make_unique<GpuMesh>();
  if (slot->revision != mesh.revision) {
    SetupVertexArray(*slot, mesh.vertices, mesh.indices);
    slot->bytes = mesh.vertices.size() * sizeof(Vertex) + mesh.indices.size() * sizeof(uint32_t);
    slot->revision = mesh.revision;
  }
  slot->lastUsed = frameCount_;
  return slot.get();
}

unsigned Renderer::Texture(const std::string& name, float& tiles) {
  tiles = 1;
  if (name.empty() || name == "none") return programs_->whiteTexture;
  auto it = textures_.find(name);
  if (it != textures_.end()) {
    tiles = it->second.second;
    return it->second.first;
  }
  PatternImage img;
  GLuint tex = programs_->whiteTexture;
  if (MakePattern(name, img)) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    // The smaller levels are made here, not by glGenerateMipmap (see HalfSize).
    int mip = 0;
    for (PatternImage level = img; level.width > 1 || level.height > 1;) {
      level = HalfSize(level);
      glTexImage2D(GL_TEXTURE_2D, ++mip, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, level.rgba.data());
    }
    textureBytes_ += size_t(img.width) * size_t(img.height) * 4 * 4 / 3;  // with the mipmaps
    // A CPU rasteriser reads one mipmap level instead of blending two: half the reads, for
    // steps between levels that these soft patterns do not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    flushTriangles_ > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (anisotropy_ > 1 && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    tiles = img.tiles;
  }
  textures_[name] = {tex, tiles};
  return tex;
}

namespace {
GLuint DepthBuffer(int w, int h, int samples, int bits) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  const GLenum format = bits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
  if (samples)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                            bits == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                            GL_RENDERBUFFER, rb);
  return rb;
}
}  // namespace

void Renderer::EnsureTargets(int w, int h) {
  Targets& t = *targets_;
  const int samples = aa_ == Antialiasing::Multisample ? options_.msaaSamples : 0;
  const int depthBits = frame_->depthBits;
  if (t.width != w || t.height != h || t.samples != samples || t.depthBits != depthBits) {
    t.FreeScene();
    held_ = false;
    t.width = w;
    t.height = h;
    t.samples = samples;
    t.depthBits = depthBits;
  }
  const bool direct = DrawsIntoWindow();
  // A scene drawn straight into the window needs the window's depth buffer; without one it is
  // drawn here and copied.
  const bool plainScene = aa_ != Antialiasing::SmoothEdges && !samples;
  if ((!direct || samples || (plainScene && !display_.HasDepth())) && !t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    t.depth = DepthBuffer(w, h, 0, depthBits);
  }
  if (samples && !t.msFbo) {
    glGenFramebuffers(1, &t.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msFbo);
    glGenRenderbuffers(1, &t.msColour);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColour);
    t.msDepth = DepthBuffer(w, h, samples, depthBits);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("renderer: multisampling is not available; drawing without it");
      aa_ = Antialiasing::None;
      glDeleteFramebuffers(1, &t.msFbo);
      glDeleteRenderbuffers(1, &t.msColour);
      glDeleteRenderbuffers(1, &t.msDepth);
      t.msFbo = t.msColour = t.msDepth = 0;
      t.samples = 0;
    }
  }
  if (aa_ == Antialiasing::SmoothEdges && !t.sceneFbo) {
    glGenFramebuffers(1, &t.sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.sceneFbo);
    glGenTextures(1, &t.sceneColour);
    glBindTexture(GL_TEXTURE_2D, t.sceneColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.sceneColour, 0);
    t.sceneDepth = DepthBuffer(w, h, 0, depthBits);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("renderer: the edge pass has no framebuffer; drawing without it");
      aa_ = Antialiasing::None;
      glDeleteFramebuffers(1, &t.sceneFbo);
      glDeleteTextures(1, &t.sceneColour);
      glDeleteRenderbuffers(1, &t.sceneDepth);
      t.sceneFbo = t.sceneColour = t.sceneDepth = 0;
    }
  }
  // Made when a frame first casts shadows, and made again when a scene's light needs another size.
  const Frame& f = *frame_;
  if (f.shadows && options_.shadowMapSize > 0 && t.shadowSize != f.shadowSize) {
    glDeleteFramebuffers(1, &t.shadowFbo);
    glDeleteTextures(1, &t.shadowMap);
    t.shadowSize = f.shadowSize;
    glGenTextures(1, &t.shadowMap);
    glBindTexture(GL_TEXTURE_2D, t.shadowMap);
    // 16 bits: a step of a few millimetres over the light's few hundred metres, finer than the
    // offsets that keep surfaces from shadowing themselves; half the memory and the bandwidth of
    // 24 bits, which a CPU rasteriser stores in 32.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, t.shadowSize, t.shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &t.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("renderer: the shadow map framebuffer is incomplete; shadows are off");
      options_.shadowMapSize = 0;
    }
  }
}

void Renderer::DrawShadowPass() {
  Frame& f = *frame_;
  Targets& t = *targets_;
  const Programs& p = *programs_;
  glBindFramebuffer(GL_FRAMEBUFFER, t.shadowFbo);
  glViewport(0, 0, t.shadowSize, t.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only faces turned to the light: a closed shape's far side is behind its near side as the light
  // sees it, and open meshes (roads, ground) face up to it. Half the triangles cost nothing to
  // rasterise, which a CPU rasteriser would set up on the game's thread.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(p.depth);
  glUniformMatrix4fv(p.d.lightViewProj, 1, GL_FALSE, &f.lightViewProj[0][0]);
  const InstanceData identity{Mat4(1), glm::mat3(1)};
  SetObject(identity, false);
  for (ShadowBatch* b : f.shadowBatches) {
    glBindVertexArray(b->vao);
    glDrawElements(GL_TRIANGLES, b->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.shadowDrawCalls;
    stats_.triangles += b->count / 3;
  }
  for (const Frame::CasterDraw& c : f.casterDraws) {
    GpuMesh* g = Upload(*c.mesh);
    glBindVertexArray(g->vao);
    const auto indices = GLsizei(c.mesh->indices.size());
    if (c.count > 1) {
      DrawInstanced(programs_->instanceVbo, c.first, c.count, false, indices, 0);
    } else {
      SetObject(f.instances[c.first], false);
      glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
    }
    ++stats_.drawCalls;
    ++stats_.shadowDrawCalls;
    stats_.triangles += int(c.mesh->TriangleCount()) * c.count;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::DrawSky() {
  const Frame& f = *frame_;
  const Programs& p = *programs_;
  // Last of the opaque scene, on the far plane: only uncovered pixels pass the depth test.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.sky);
  const Mat4 inv = glm::inverse(f.viewProj);
  glUniformMatrix4fv(p.s.invViewProj, 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(p.s.camPos, 1, &f.camPos[0]);
  const Vec3 top = Rgb(f.skyTop), hor = Rgb(f.skyHorizon);
  const Vec3 horizon = f.fog ? Rgb(f.fogColour) : hor;
  glUniform3fv(p.s.skyTop, 1, &top[0]);
  glUniform3fv(p.s.skyHorizon, 1, &hor[0]);
  glUniform3fv(p.s.horizon, 1, &horizon[0]);
  glUniform3fv(p.s.toSun, 1, &f.toLight[0]);
  glUniform3fv(p.s.sunColour, 1, &f.lightColour[0]);
  glBindVertexArray(p.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void Renderer::DrawSmoothEdges() {
  const Programs& p = *programs_;
  const Targets& t = *targets_;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.smooth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t.sceneColour);
  glUniform1i(p.smoothScene, 0);
  glUniform2f(p.smoothTexel, 1.0f / float(t.width), 1.0f / float(t.height));
  glBindVertexArray(p.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void Renderer::DrawMainPass() {
  Frame& f = *frame_;
  Programs& p = *programs_;
  if (!f.shadows && !p.unshadowedTried) {
    p.unshadowedTried = true;
    std::string source = std::string("#define UNSHADOWED\n") + kLitFs;
    p.unshadowed = BuildProgram("lit without shadows", kLitVs, source);
    if (p.unshadowed) p.u = Programs::LitLocations(p.unshadowed);
    p.stillUnshadowed = BuildProgram("lit without shadows, static",
                                     std::string("#define STILL\n") + kLitVs, source);
    if (p.stillUnshadowed) p.su = Programs::LitLocations(p.stillUnshadowed);
  }
  const bool unshadowed = !f.shadows && p.unshadowed;
  litProgram_ = unshadowed ? p.unshadowed : p.lit;
  const Programs::Lit* L = unshadowed ? &p.u : &p.l;
  GLuint stillProgram = unshadowed ? p.stillUnshadowed : p.still;
  const Programs::Lit* stillL = unshadowed ? &p.su : &p.sl;
  if (!stillProgram) {
    stillProgram = litProgram_;
    stillL = L;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Left-handed world seen through a left-handed projection: outward faces wind clockwise.
  glFrontFace(GL_CW);
  // The frame's uniforms, the same in both programs.
  auto begin = [&](GLuint program, const Programs::Lit& loc) {
    glUseProgram(program);
    glUniformMatrix4fv(loc.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
    glUniformMatrix4fv(loc.lightViewProj, 1, GL_FALSE, &f.lightViewProj[0][0]);
    const float texel = f.shadows ? 1.0f / float(targets_->shadowSize) : 0.0f;
    glUniform1f(loc.normalBias, f.shadows ? 2.5f * f.shadowRadius * 2 * texel : 0.0f);
    glUniform1i(loc.tex, 0);
    glUniform1i(loc.shadowMap, 1);
    glUniform3fv(loc.camPos, 1, &f.camPos[0]);
    glUniform3fv(loc.toLight, 1, &f.toLight[0]);
    glUniform3fv(loc.lightColour, 1, &f.lightColour[0]);
    // Sky light, a little less blue than the sky itself so that shadows stay grey-blue.
    Vec3 skyAmb = glm::mix(Rgb(f.skyTop), Rgb(f.skyHorizon), 0.5f);
    skyAmb = glm::mix(Vec3(glm::dot(skyAmb, Vec3(0.2126f, 0.7152f, 0.0722f))), skyAmb, 0.55f) *
             f.ambient * 1.1f;
    const Vec3 groundAmb = Rgb(f.ground) * f.ambient;
    glUniform3fv(loc.skyAmbient, 1, &skyAmb[0]);
    glUniform3fv(loc.groundAmbient, 1, &groundAmb[0]);
    glUniform1i(loc.shadowOn, f.shadows ? 1 : 0);
    glUniform1f(loc.shadowTexel, texel);
    glUniform4f(loc.shadowFade, f.shadowCentre.x, f.shadowCentre.y, f.shadowCentre.z,
                f.shadowRadius);
    glUniform1i(loc.fogOn, f.fog ? 1 : 0);
    const Vec3 fogC = Rgb(f.fogColour);
    glUniform3fv(loc.fogColour, 1, &fogC[0]);
    glUniform2f(loc.fogRange, f.fogStart, f.fogEnd);
    const Vec3 top = Rgb(f.skyTop), hor = f.fog ? Rgb(f.fogColour) : Rgb(f.skyHorizon);
    glUniform3fv(loc.skyTop, 1, &top[0]);
    glUniform3fv(loc.skyHorizon, 1, &hor[0]);
    glUniform1i(loc.merged, 0);
  };
  begin(litProgram_, *L);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.shadows ? targets_->shadowMap : 0);
  glActiveTexture(GL_TEXTURE0);

  const Material* bound = nullptr;
  bool boundMerged = false;
  auto setPattern = [&](const Material* m) {
    float tiles = 1;
    glBindTexture(GL_TEXTURE_2D, Texture(m->texture, tiles));
    glUniform1f(L->texScale, std::max(m->textureScale, 1e-3f) * tiles);
  };
  auto setSurfaces = [&](Material* const* mats, int n) {
    float colours[DrawItem::kMaxMerged * 4], surfaces[DrawItem::kMaxMerged * 4],
        finish[DrawItem::kMaxMerged * 4];
    for (int i = 0; i < n; ++i) {
      const Material& m = *mats[i];
      const float c[4] = {m.colour.r, m.colour.g, m.colour.b, m.colour.a};
      const float e[4] = {m.emissive.r, m.emissive.g, m.emissive.b, 0};
      std::copy(c, c + 4, colours + 4 * i);
      std::copy(e, e + 4, surfaces + 4 * i);
      // The highlight's power and scale depend on the material alone.
      const float gloss = std::clamp(m.gloss, 0.0f, 1.0f), power = std::exp2(2 + gloss * 9);
      const float f4[4] = {gloss, std::clamp(m.metallic, 0.0f, 1.0f), power,
                           (power + 8) / 40 * gloss};
      std::copy(f4, f4 + 4, finish + 4 * i);
    }
    glUniform4fv(L->colours, n, colours);
    glUniform4fv(L->surfaces, n, surfaces);
    glUniform4fv(L->finish, n, finish);
  };
  auto useMaterial = [&](Material* m) {
    if (m == bound && !boundMerged) return;
    bound = m;
    if (boundMerged) glUniform1i(L->merged, 0);
    boundMerged = false;
    setPattern(m);
    setSurfaces(&m, 1);
  };
  auto useParts = [&](const DrawItem& it) {
    if (!boundMerged) glUniform1i(L->merged, 1);
    if (bound != it.material || !boundMerged) setPattern(it.material);
    bound = it.material;
    boundMerged = true;
    setSurfaces(it.parts, it.merged);
  };
  const Mat4 identity(1);
  const InstanceData identityObject{identity, glm::mat3(1)};
  const Mesh* lastMesh = nullptr;
  const Mat4* lastModel = nullptr;
  // A CPU rasteriser shades nothing until the scene is flushed, and sets up and bins every
  // triangle on this thread meanwhile: handing it the scene in parts lets its threads shade the
  // first part while this one bins the next. (A tiling GPU would pay for each flush instead.)
  int unflushed = 0;
  auto drawn = [&](int triangles) {
    stats_.triangles += triangles;
    unflushed += triangles;
    if (flushTriangles_ > 0 && unflushed >= flushTriangles_) {
      glFlush();
      unflushed = 0;
    }
  };
  auto drawItem = [&](const DrawItem& it) {
    if (it.merged)
      useParts(it);
    else
      useMaterial(it.material);
    if (it.mesh != lastMesh) {
      glBindVertexArray(Upload(*it.mesh)->vao);
      lastMesh = it.mesh;
    }
    const uintptr_t offset = uintptr_t(it.first) * sizeof(uint32_t);
    if (it.instances > 1) {
      DrawInstanced(p.instanceVbo, it.instanceFirst, it.instances, true, GLsizei(it.count), offset);
      lastModel = nullptr;
      ++stats_.instancedDraws;
      stats_.instancedObjects += it.instances;
    } else {
      if (!lastModel || *lastModel != it.model) {
        SetObject(f.instances[it.instanceFirst], true);
        lastModel = &it.model;
      }
      glDrawElements(GL_TRIANGLES, GLsizei(it.count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(offset));
    }
    ++stats_.drawCalls;
    drawn(int(it.count / 3) * it.instances);
  };
  // See-through items sort last: the opaque ones first, then the static batches, then those.
  size_t seeThroughFrom = 0;
  while (seeThroughFrom < f.draws.size() && !f.draws[seeThroughFrom].seeThrough)
    drawItem(f.draws[seeThroughFrom++]);
  // The static batches after the one-by-one draws: those are mostly near (cars, people) and
  // hide some of the ground and the buildings.
  SetObject(identityObject, true);
  if (stillProgram != litProgram_ && !f.viewBatches.empty()) {
    begin(stillProgram, *stillL);
    L = stillL;
    bound = nullptr;
    boundMerged = false;
  }
  for (Batch* b : f.viewBatches) {
    Material* palette[DrawItem::kMaxMerged] = {};
    const int n = int(b->palette.size());
    for (int i = 0; i < n; ++i) palette[i] = b->palette[size_t(i)].get();
    if (n == 1) {
      useMaterial(palette[0]);
    } else {
      DrawItem it{nullptr, 0, 0, palette[0], identity};
      it.merged = n;
      std::copy(palette, palette + n, it.parts);
      useParts(it);
    }
    glBindVertexArray(b->vao);
    glDrawElements(GL_TRIANGLES, b->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.staticBatches;
    drawn(b->count / 3);
  }
  if (!f.pools.empty()) DrawLightPools();
  glBindVertexArray(0);
  if (f.hasEnvironment) DrawSky();  // otherwise the camera's clear colour stays behind the scene
  if (seeThroughFrom < f.draws.size()) {
    // Over the finished scene and its sky, which they do not hide from the depth test.
    glUseProgram(litProgram_);
    L = unshadowed ? &p.u : &p.l;
    glUniform1i(L->merged, 0);
    boundMerged = false;
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The picture stays opaque: only the colour blends, its alpha is kept.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    bound = nullptr;  // the passes in between bound their own state
    lastMesh = nullptr;
    lastModel = nullptr;
    for (size_t i = seeThroughFrom; i < f.draws.size(); ++i) drawItem(f.draws[i]);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }
}

void Renderer::DrawLightPools() {
  const Frame& f = *frame_;
  Programs& programs = *programs_;
  // Built when a scene first has pools (a highway at night): the others never pay for it.
  if (!programs.pool && !programs.poolTried) {
    programs.poolTried = true;
    programs.pool = BuildProgram("light pool", kPoolVs, kPoolFs);
    auto P = [&](const char* n) { return glGetUniformLocation(programs.pool, n); };
    programs.p = {P("uModel"), P("uViewProj"), P("uCentre"), P("uHalf"), P("uGlow")};
  }
  if (!programs.pool) return;  // its build failed and said why; the road stays unlit
  const auto& P = programs.p;
  glUseProgram(programs.pool);
  glUniformMatrix4fv(P.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
  // Over what is already drawn, without hiding or occluding anything: lying on the road, the
  // pool is pulled toward the camera a little so it never fights the road for the same depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_ONE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -2);
  glDisable(GL_CULL_FACE);
  for (const DrawItem& it : f.pools) {
    const Vec3 centre = (it.mesh->boundsMin + it.mesh->boundsMax) * 0.5f;
    const Vec3 half = (it.mesh->boundsMax - it.mesh->boundsMin) * 0.5f;
    const Color g = it.material->emissive;
    glUniformMatrix4fv(P.model, 1, GL_FALSE, &it.model[0][0]);
    glUniform3fv(P.centre, 1, &centre[0]);
    glUniform3fv(P.half, 1, &half[0]);
    glUniform3f(P.glow, std::max(g.r, 0.0f), std::max(g.g, 0.0f), std::max(g.b, 0.0f));
    glBindVertexArray(Upload(*it.mesh)->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(it.count), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += int(it.count / 3);
  }
  glEnable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glUseProgram(litProgram_);
}

void Renderer::ReleaseUnused() {
  if (frameCount_ % 300 != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();)
    if (frameCount_ - it->second->lastUsed > kUnusedFrames)
      it = meshes_.erase(it);
    else
      ++it;
  for (auto it = standIns_.begin(); it != standIns_.end();)
    if (frameCount_ - it->second.lastUsed > kUnusedFrames)
      it = standIns_.erase(it);
    else
      ++it;
}

bool Renderer::Submit() {
  Frame& f = *frame_;
  EnsureTargets(f.width, f.height);
  Targets& t = *targets_;
  // A batch merged since the last frame goes to the GPU once, and its CPU copy is dropped.
  auto upload = [](auto& b, auto& vertices, auto setup) {
    if (b.uploaded) return;
    setup(b, vertices, b.indices);
    b.count = GLsizei(b.indices.size());
    b.bytes = vertices.size() * sizeof(vertices[0]) + b.indices.size() * sizeof(uint32_t);
    b.uploaded = true;
    vertices = {};
    b.indices = {};
  };
  for (Batch* b : batches_) upload(*b, b->vertices, SetupVertexArray);
  for (ShadowBatch* b : shadowBatches_) upload(*b, b->positions, SetupPositionArray);

  if (!f.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, programs_->instanceVbo);
    instanceBytes_ = f.instances.size() * sizeof(InstanceData);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceBytes_), f.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  auto sceneState = [] {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  };
  sceneState();
  if (ok_ && f.hasCamera && f.shadows && options_.shadowMapSize > 0) DrawShadowPass();

  // Where the finished picture goes: the window itself when the frame is shown and no resolve
  // needs a copy; the renderer's framebuffer for pictures, hidden windows (whose frames are read
  // back after presenting) and runs that do not present.
  const bool direct = DrawsIntoWindow();
  const bool smooth = aa_ == Antialiasing::SmoothEdges && t.sceneFbo;
  const bool sceneNeedsDepth = !smooth && !t.msFbo;
  const GLuint finished =
      (direct && !t.msFbo && (display_.HasDepth() || !sceneNeedsDepth)) ? 0 : t.fbo;
  const GLuint scene = t.msFbo ? t.msFbo : smooth ? t.sceneFbo : finished;
  // The edge pass reads the whole finished scene, and a CPU rasteriser makes this thread wait
  // for every pixel of it before the pass can even be set up; the window's present waits again
  // for the pass and the interface. Showing the scene drawn last frame, then drawing this one,
  // lets the rasteriser shade this frame's scene while this thread gathers and sets up the
  // next: the scene reaches the screen one frame later, the interface on it does not.
  const bool overlap = options_.overlapFrames && smooth && direct && finished == 0 && held_;
  auto finish = [&] {
    if (!setUps_.empty()) {
      glFlush();  // the driver starts on the scene while the set-up runs
      for (auto& work : std::exchange(setUps_, {})) work();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, finished);
    glViewport(0, 0, f.width, f.height);
    if (smooth) {
      DrawSmoothEdges();
      // A CPU rasteriser starts on the pass while this thread sets up the interface.
      if (flushTriangles_ > 0) glFlush();
    }
    // The UI draws on the finished picture.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    for (auto& [id, draw] : overlays_) draw(f.width, f.height);
  };
  if (overlap) {
    finish();
    display_.SetReadFramebuffer(0);
    display_.Present();
    sceneState();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scene);
  glViewport(0, 0, f.width, f.height);
  glDepthMask(GL_TRUE);
  glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (ok_ && f.hasCamera) DrawMainPass();
  // Whatever drew it, the edge pass's input now holds this frame's scene: the next overlapped
  // frame shows it.
  held_ = smooth;
  if (overlap) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFlush();  // the rasteriser starts on the scene now, not at the next frame's first wait
    return true;
  }
  if (t.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  finish();
  if (direct && finished != 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finished);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  display_.SetReadFramebuffer(finished);
  return false;
}

bool Renderer::DrawsIntoWindow() const {
  return options_.present && !capturing_ && !display_.Hidden();
}

RenderMemory Renderer::Memory() const {
  RenderMemory m;
  m.textures = textureBytes_;
  for (const auto& [mesh, g] : meshes_) m.buffers += g->bytes;
  for (const Batch* b : batches_) m.buffers += b->bytes;
  for (const ShadowBatch* b : shadowBatches_) m.buffers += b->bytes;
  m.buffers += instanceBytes_;
  const Targets& t = *targets_;
  m.shadowMaps = size_t(t.shadowSize) * size_t(t.shadowSize) * 2;
  const size_t pixels = size_t(t.width) * size_t(t.height);
  const size_t perPixel = 4 + (t.depthBits == 16 ? 2 : 4);  // colour, and depth (with stencil)
  if (t.fbo) m.framebuffers += pixels * perPixel;
  if (t.sceneFbo) m.framebuffers += pixels * perPixel;
  if (t.msFbo) m.framebuffers += pixels * perPixel * size_t(std::max(1, t.samples));
  return m;
}

void Renderer::Render() {
  const auto t0 = Clock::now();
  ++frameCount_;
  Prepare();
  const bool presented = Submit();
  ReleaseUnused();
  stats_.cpuMs = MsSince(t0);
  if (options_.present && !capturing_ && !presented) display_.Present();
}

bool Renderer::RenderToPng(const std::string& path) {
  // Into the renderer's own framebuffer, which the picture is read from; not presented.
  capturing_ = true;
  Render();
  capturing_ = false;
  return display_.SaveScreenshot(path);
}

}  // namespace cd
