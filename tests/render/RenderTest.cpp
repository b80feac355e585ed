// The render module: the procedural kit (no window needed), then pictures of real scenes drawn
// through a Display (SDL's offscreen driver or Xvfb), checked region by region. Every picture is
// kept in ${CD_BINARY_DIR}/screenshots for people to look at.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>
#include <thread>

#include "platform/app_platform/Display.h"
#include "platform/core/AssetType.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/render/CoverageTexture.h"
#include "platform/render/ModelKit.h"
#include "platform/render/Models.h"
#include "platform/render/OverlayDraw.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace cd {
namespace {

// The kit, headless ---------------------------------------------------------------------------

// How a mesh's triangles face: how many wind against their normals (the renderer culls by
// winding), and the volume they enclose (positive for a closed surface facing out).
struct Facing {
  int disagree = 0;
  double volume = 0;
};
Facing FacingOf(const Mesh& m) {
  Facing f;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(n, a.normal + b.normal + c.normal) <= 0) ++f.disagree;
    f.volume += glm::dot(a.position, glm::cross(b.position, c.position)) / 6.0;
  }
  return f;
}

// Pixels of two RGBA pictures of one size whose colour differs by more than `by` (of 255).
int PixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int by) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int d = 0;
    for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
    n += d > by;
  }
  return n;
}

std::shared_ptr<Mesh> MakeShape(const std::string& shape, const std::string& style = "sedan") {
  return Mesh::Make([&](Mesh& m) {
    m.name = shape;
    m.shape = shape;
    m.style = style;
    m.size = Vec3(8, 12, 10);
    m.radius = 0.5f;
    m.height = shape == "capsule" || shape == "cylinder" ? 2.0f : 1.75f;
    m.lanes = 3;
    m.sidewalk = 2;
  });
}

TEST(RenderKit, EveryShapeHasItsPartsAndFacesOutward) {
  struct Case {
    const char* shape;
    std::vector<std::string> parts;
    bool closed;  // a closed surface encloses a positive volume when its faces point outward
  };
  const Case cases[] = {
      {"box", {"main"}, true},
      {"sphere", {"main"}, true},
      {"capsule", {"main"}, true},
      {"cylinder", {"main"}, true},
      {"plane", {"main"}, false},
      {"car", {"body", "glass", "trim", "headLights", "tailLights"}, false},
      {"wheel", {"tyre", "rim"}, false},
      {"bike", {"body", "trim", "seat", "lights"}, false},
      {"building", {"walls", "roof", "trim"}, false},
      {"road", {"asphalt", "markings", "kerb"}, false},
      {"fence", {"posts", "rails"}, false},
      {"head", {"skin", "hair"}, false},
      {"torso", {"shirt", "trousers"}, false},
      {"arm", {"sleeve", "hand"}, false},
      {"leg", {"trousers", "shoe"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto m = MakeShape(c.shape);
    ASSERT_EQ(m->parts.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(m->parts[i].name, c.parts[i]);
      EXPECT_GT(m->parts[i].indexCount, 0u) << c.parts[i];
    }
    // Every triangle winds the way its normals point: the renderer culls by winding.
    const Facing facing = FacingOf(*m);
    EXPECT_EQ(facing.disagree, 0);
    // Corners that triangles share are one vertex (the vertex work of a CPU rasteriser follows
    // the vertex count), and none is stored twice.
    EXPECT_LT(m->vertices.size(), m->indices.size());
    std::set<std::string> distinct;
    for (const Vertex& v : m->vertices)
      distinct.insert(std::string(reinterpret_cast<const char*>(&v), sizeof v));
    EXPECT_EQ(distinct.size(), m->vertices.size());
    if (c.closed) {
      EXPECT_GT(facing.volume, 0.0);
    }
  }
}

// What casts a shadow in place of a detailed mesh: closed, fewer triangles, and the mesh's size to
// within half a shadow texel, so the shadow map cannot tell them apart. Shapes that are plain
// already, and round ones that need every side they have, cast their own.
TEST(RenderKit, ShadowStandInsAreClosedPlainerShapesOfTheSameSize) {
  constexpr float kTexel = 0.08f;  // the city's shadow map: 84 m over 1024 texels
  struct Case {
    const char* shape;
    float radius;
    bool standsIn;
  };
  const Case cases[] = {
      {"wheel", 0.33f, true},  {"cylinder", 0.12f, true}, {"sphere", 0.25f, true},
      {"capsule", 0.1f, true}, {"head", 0.5f, true},      {"torso", 0.5f, false},
      {"arm", 0.5f, true},     {"leg", 0.5f, true},       {"sphere", 3.0f, false},
      {"box", 0.5f, false},    {"plane", 0.5f, false},    {"building", 0.5f, false},
      {"road", 0.5f, false},   {"fence", 0.5f, false},    {"car", 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.radius));
    auto mesh = Mesh::Make([&](Mesh& m) {
      m.shape = c.shape;
      m.radius = c.radius;
      m.size = Vec3(c.shape == std::string("wheel") ? 0.22f : 8, 12, 10);
      m.height = 1.75f;
    });
    const std::shared_ptr<Mesh> standIn = mesh->MakeShadowStandIn(kTexel);
    ASSERT_EQ(standIn != nullptr, c.standsIn);
    if (!standIn) continue;
    EXPECT_LT(standIn->TriangleCount() * 10, mesh->TriangleCount() * 7);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(standIn->boundsMin[k], mesh->boundsMin[k], kTexel / 2 + 1e-4f) << k;
      EXPECT_NEAR(standIn->boundsMax[k], mesh->boundsMax[k], kTexel / 2 + 1e-4f) << k;
    }
    // Closed and facing out: the shadow pass skips the faces turned away from the light.
    const Facing facing = FacingOf(*standIn);
    EXPECT_EQ(facing.disagree, 0);
    EXPECT_GT(facing.volume, 0.0);
  }
  // No shadow map, no stand-in.
  EXPECT_EQ(MakeShape("wheel")->MakeShadowStandIn(0), nullptr);
}

// A parked car's wheel: the rim only on its outer (-X) face, a flat disc of tyre facing the car.
TEST(RenderKit, AWheelWithAPlainInsideHasNoRimFacingTheCar) {
  auto wheel = [](bool plain) {
    return Mesh::Make([&](Mesh& m) {
      m.shape = "wheel";
      m.radius = 0.39f;
      m.size.x = 0.26f;
      m.segments = 14;
      m.plainInside = plain;
    });
  };
  const auto full = wheel(false), plain = wheel(true);
  EXPECT_LT(plain->TriangleCount() * 100, full->TriangleCount() * 65);
  // The same tyre: only the inner hub, which stood out of the inside, is gone.
  EXPECT_EQ(plain->boundsMin, full->boundsMin);
  EXPECT_EQ(Vec2(plain->boundsMax.y, plain->boundsMax.z),
            Vec2(full->boundsMax.y, full->boundsMax.z));
  auto rimSides = [](const Mesh& m) {
    const MeshPart& rim = m.parts[size_t(m.PartIndex("rim"))];
    int out = 0, in = 0;
    for (uint32_t i = rim.firstIndex; i < rim.firstIndex + rim.indexCount; ++i)
      (m.vertices[m.indices[i]].position.x < 0 ? out : in)++;
    return std::pair(out, in);
  };
  EXPECT_GT(rimSides(*full).second, 0);
  EXPECT_EQ(rimSides(*plain).first, rimSides(*full).first);
  EXPECT_EQ(rimSides(*plain).second, 0);
  // The inside is closed: every tyre vertex on the +X side lies on the disc or the tread.
  const MeshPart& tyre = plain->parts[size_t(plain->PartIndex("tyre"))];
  for (uint32_t i = tyre.firstIndex; i < tyre.firstIndex + tyre.indexCount; ++i) {
    const Vertex& v = plain->vertices[plain->indices[i]];
    if (v.position.x <= 0) continue;
    const float r = glm::length(Vec2(v.position.y, v.position.z));
    EXPECT_TRUE(std::abs(v.position.x - 0.13f) < 1e-4f || std::abs(r - 0.39f) < 1e-4f)
        << v.position.x << " " << r;
  }
}

TEST(RenderKit, CarStylesDifferInShape) {
  std::vector<Vec3> extents;
  for (const char* style : {"hatchback", "sedan", "sports", "suv", "pickup"}) {
    auto m = MakeShape("car", style);
    extents.push_back(m->boundsMax - m->boundsMin);
  }
  for (size_t i = 0; i < extents.size(); ++i)
    for (size_t j = i + 1; j < extents.size(); ++j)
      EXPECT_GT(glm::length(extents[i] - extents[j]), 0.1f) << i << " vs " << j;
  // The sports car is the lowest, the pickup the longest.
  EXPECT_LT(extents[2].y, extents[1].y);
  EXPECT_GT(extents[4].z, extents[1].z);
}

TEST(RenderKit, BadSettingsAreReportedAndStillDraw) {
  Log::Clear();
  auto m = Mesh::Make([](Mesh& mm) {
    mm.name = "Broken";
    mm.shape = "teapot";
  });
  EXPECT_EQ(Log::Count(LogLevel::Error, "mesh Broken: unknown shape \"teapot\""), 1);
  EXPECT_EQ(m->TriangleCount(), 12u);  // a box

  auto car = Mesh::Make([](Mesh& mm) {
    mm.name = "OddCar";
    mm.shape = "car";
    mm.style = "limousine";
  });
  EXPECT_EQ(Log::Count(LogLevel::Error, "mesh OddCar: unknown car style \"limousine\""), 1);
  EXPECT_EQ(car->parts.size(), 5u);

  auto mat = std::make_shared<Material>();
  mat->name = "Wood";
  mat->texture = "woodgrain";
  mat->Prepare();
  EXPECT_EQ(mat->texture, "none");
  EXPECT_EQ(Log::Count(LogLevel::Error, "material Wood: unknown texture \"woodgrain\""), 1);
}

TEST(RenderKit, LevelDataCanBuildEverything) {
  const AssetType* mesh = AssetRegistry::Find("Mesh");
  const AssetType* material = AssetRegistry::Find("Material");
  ASSERT_TRUE(mesh && material);
  EXPECT_TRUE(mesh->prepare && material->prepare);
  struct Case {
    const char* component;
    std::vector<const char*> fields;
  };
  const Case cases[] = {
      {"MeshRenderer", {"mesh", "material", "materials", "visible", "castShadows", "static"}},
      {"Camera", {"fov", "near", "far", "clearColour"}},
      {"DirectionalLight", {"direction", "colour", "intensity", "ambient", "shadows"}},
      {"Environment", {"skyTop", "skyHorizon", "fog", "fogColour", "fogStart", "fogEnd"}},
  };
  for (const Case& c : cases) {
    const ComponentType* t = ComponentRegistry::Find(c.component);
    ASSERT_TRUE(t) << c.component;
    for (const char* f : c.fields) EXPECT_TRUE(t->Field(f)) << c.component << "." << f;
  }
  const FieldInfo* shadows = ComponentRegistry::Find("DirectionalLight")->Field("shadows");
  ASSERT_EQ(shadows->kind, FieldKind::Enum);
  EXPECT_STREQ(shadows->enumNames[0].name, "none");
  EXPECT_STREQ(shadows->enumNames[1].name, "soft");
}

TEST(RenderKit, ModelsHaveNamedMovableParts) {
  EngineRunner e;
  GameObject* carRoot = e.CreateObject("Car");
  CarModelDesc d;
  d.style = CarStyle::Suv;
  CarModel car = BuildCarModel(e, carRoot, d);
  for (const char* n : {"body", "wheelFL", "wheelFR", "wheelRL", "wheelRR"})
    EXPECT_TRUE(carRoot->FindChild(n) && carRoot->FindChild(n)->GetComponent<MeshRenderer>()) << n;
  EXPECT_LT(car.wheels[0]->LocalPosition().x, 0);  // front left is on the left, at the front
  EXPECT_GT(car.wheels[0]->LocalPosition().z, 0);
  EXPECT_FLOAT_EQ(car.wheels[3]->LocalPosition().y, car.dims.wheelRadius);

  GameObject* person = e.CreateObject("Person");
  CharacterModel c = BuildCharacterModel(e, person, {});
  for (const char* n : {"head", "torso", "leftArm", "rightArm", "leftLeg", "rightLeg"})
    EXPECT_TRUE(person->FindChild(n)) << n;
  EXPECT_LT(c.leftArm->LocalPosition().x, 0);
  EXPECT_GT(c.head->LocalPosition().y, c.torso->LocalPosition().y);

  GameObject* bikeRoot = e.CreateObject("Bike");
  BikeModel bike = BuildBikeModel(e, bikeRoot, {});
  EXPECT_GT(bike.frontWheel->LocalPosition().z, bike.rearWheel->LocalPosition().z);
}

TEST(RenderKit, ModelKitBuildsOnActivationOnceAndReportsMistakes) {
  EngineRunner e;
  Log::Clear();
  GameObject* car = e.CreateObject("Taxi");
  auto* kit = car->AddComponent<ModelKit>();
  kit->style = "pickup";
  kit->materials = {Material::Make({0.9f, 0.7f, 0.1f, 1})};
  GameObject* walker = e.CreateObject("Walker");
  walker->AddComponent<ModelKit>()->kind = "person";
  GameObject* odd = e.CreateObject("Odd");
  odd->AddComponent<ModelKit>()->kind = "tank";
  e.Frame(0.02);
  ASSERT_TRUE(car->FindChild("body"));
  EXPECT_EQ(car->FindChild("body")->GetComponent<MeshRenderer>()->MaterialFor(0),
            kit->materials[0].get());
  EXPECT_TRUE(car->FindChild("wheelRR"));
  EXPECT_TRUE(walker->FindChild("leftLeg"));
  EXPECT_EQ(Log::Count(LogLevel::Error, "/Odd: ModelKit kind \"tank\""), 1);
  // A copy of a built car keeps its parts and does not build a second set.
  GameObject* copy = e.Spawn(*car);
  e.Frame(0.02);
  int bodies = 0;
  for (GameObject* c : copy->Children()) bodies += c->name == "body";
  EXPECT_EQ(bodies, 1);
}

TEST(RenderKit, ProjectionKeepsRightOnTheRight) {
  EngineRunner e;
  GameObject* o = e.CreateObject("Camera");
  Camera* cam = o->AddComponent<Camera>();
  o->SetPosition(Vec3(0, 0, 0));  // looking along +Z
  const Mat4 vp = cam->Projection(16.0f / 9.0f) * cam->View();
  const glm::vec4 right = vp * glm::vec4(3, 0, 10, 1), up = vp * glm::vec4(0, 3, 10, 1);
  EXPECT_GT(right.x / right.w, 0.1f);
  EXPECT_GT(up.y / up.w, 0.1f);
  const glm::vec4 nearP = vp * glm::vec4(0, 0, 1, 1), farP = vp * glm::vec4(0, 0, 100, 1);
  EXPECT_LT(nearP.z / nearP.w, farP.z / farP.w);  // depth grows away from the eye
}

// Pictures ------------------------------------------------------------------------------------

struct Rgb {
  float r, g, b;
  float Luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

class RenderPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DisplayOptions o;
    o.hidden = true;
    o.vsync = false;
    display_ = Display::Open(o).release();
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(display_, nullptr) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
    renderer_ = std::make_unique<Renderer>(engine_, *display_);
    ASSERT_TRUE(renderer_->Ok());
  }
  void TearDown() override { renderer_.reset(); }
  /// Swaps the renderer for one made with `o`, over the same scene.
  void Remake(RendererOptions o) {
    renderer_.reset();
    renderer_ = std::make_unique<Renderer>(engine_, *display_, o);
  }

  /// Runs frames (each renders) and reads the last picture back.
  void Draw(int frames = 2) {
    for (int i = 0; i < frames; ++i) engine_.Frame(1.0 / 60);
    ASSERT_TRUE(display_->ReadPixels(pixels_));
    w_ = display_->Width();
    h_ = display_->Height();
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(y) * w_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  /// The mean colour of a square of pixels around (x, y).
  Rgb Mean(int x, int y, int radius = 4) const {
    Rgb s{0, 0, 0};
    int n = 0;
    for (int j = std::max(0, y - radius); j <= std::min(h_ - 1, y + radius); ++j)
      for (int i = std::max(0, x - radius); i <= std::min(w_ - 1, x + radius); ++i) {
        const Rgb c = At(i, j);
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
        ++n;
      }
    return {s.r / n, s.g / n, s.b / n};
  }
  /// Colour channel `own` (0 red, 1 green, 2 blue) stands clearly above the other two.
  static void ExpectChannelAbove(Rgb c, int own, size_t box) {
    const float ch[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      if (k == own) continue;
      EXPECT_GT(ch[own], ch[k] + 0.2f) << "box " << box << " channel " << k;
    }
  }
  /// Where a world point lands in the picture (top-left origin).
  glm::ivec2 ToScreen(Vec3 world) const {
    const Camera* cam = engine_.FindComponent<Camera>();
    const glm::vec4 c = cam->Projection(float(w_) / float(h_)) * cam->View() * glm::vec4(world, 1);
    const Vec2 ndc = Vec2(c) / c.w;
    return {int((ndc.x * 0.5f + 0.5f) * float(w_)), int((0.5f - ndc.y * 0.5f) * float(h_))};
  }
  void Keep(const std::string& file) {
    const char* bin = std::getenv("CD_BINARY_DIR");
    const std::filesystem::path dir = std::filesystem::path(bin ? bin : ".") / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(display_->SaveScreenshot((dir / file).string()));
  }

  /// A flat ground of x by z metres.
  static std::shared_ptr<Mesh> Plane(float x, float z) {
    return Mesh::Make([=](Mesh& m) {
      m.shape = "plane";
      m.size = Vec3(x, 0, z);
    });
  }
  GameObject* AddCamera(Vec3 at, Vec3 lookAt, float fov = 55) {
    GameObject* o = engine_.CreateObject("Camera");
    o->SetPosition(at);
    o->LookAt(lookAt);
    o->AddComponent<Camera>()->fov = fov;
    return o;
  }
  DirectionalLight* AddSun(Vec3 direction, ShadowMode mode) {
    auto* l = engine_.CreateObject("Sun")->AddComponent<DirectionalLight>();
    l->direction = direction;
    l->shadows = mode;
    return l;
  }
  GameObject* AddMesh(const char* name, std::shared_ptr<Mesh> mesh,
                      std::vector<std::shared_ptr<Material>> mats, Vec3 at, bool isStatic = false) {
    GameObject* o = engine_.CreateObject(name);
    o->SetPosition(at);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = mats.front();
    r->materials = std::move(mats);
    r->isStatic = isStatic;
    return o;
  }

  static Display* display_;
  EngineRunner engine_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<uint8_t> pixels_;
  int w_ = 0, h_ = 0;
};
Display* RenderPicture::display_ = nullptr;

// A street: road with lanes, grass verges, buildings on both sides, a red car on the road, a
// person on the pavement, fences, sky and fog. The picture a newcomer should expect.
TEST_F(RenderPicture, StreetSceneShowsSkyRoadCarAndPeople) {
  auto* env = engine_.CreateObject("Environment")->AddComponent<Environment>();
  env->fogStart = 40;
  env->fogEnd = 260;
  AddSun(Vec3(0.62f, -0.5f, 0.45f), ShadowMode::Soft);
  AddCamera(Vec3(-1.6f, 3.2f, -8.5f), Vec3(0.6f, 0.9f, 6));

  auto grass = Material::Make({0.22f, 0.42f, 0.14f, 1}, "grass");
  grass->textureScale = 3;
  auto asphalt = Material::Make({0.13f, 0.13f, 0.14f, 1}, "asphalt", 0.15f);
  asphalt->textureScale = 4;
  auto paint = Material::Make({0.95f, 0.95f, 0.92f, 1}, "none", 0.2f);
  auto kerb = Material::Make({0.42f, 0.41f, 0.39f, 1}, "concrete");
  kerb->textureScale = 2;
  AddMesh("Ground", Plane(600, 600), {grass}, Vec3(0, -0.02f, 0), true);
  for (int i = 0; i < 8; ++i)
    AddMesh("Road", Mesh::Make([](Mesh& m) {
              m.shape = "road";
              m.lanes = 2;
              m.length = 40;
              m.sidewalk = 3;
            }),
            {asphalt, paint, kerb}, Vec3(0, 0, -20 + 40 * i), true);

  const Color walls[] = {{0.75f, 0.68f, 0.58f, 1},
                         {0.55f, 0.6f, 0.68f, 1},
                         {0.78f, 0.52f, 0.42f, 1},
                         {0.85f, 0.82f, 0.75f, 1}};
  auto roof = Material::Make({0.25f, 0.25f, 0.27f, 1});
  auto trim = Material::Make({0.45f, 0.44f, 0.42f, 1});
  for (int i = 0; i < 10; ++i) {
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 size(10, 9.0f + float((i * 7 + int(side + 1) * 3) % 5) * 4.0f, 12);
      auto wall = Material::Make(walls[(i + int(side + 1)) % 4], "windows", 0.3f);
      AddMesh("Building", Mesh::Make([&](Mesh& m) {
                m.shape = "building";
                m.size = size;
              }),
              {wall, roof, trim}, Vec3(side * 16.5f, 0, 4 + 15.0f * i), true);
    }
  }
  auto fenceMat = Material::Make({0.55f, 0.4f, 0.26f, 1});
  AddMesh("Fence", Mesh::Make([](Mesh& m) {
            m.shape = "fence";
            m.length = 30;
            m.height = 1.1f;
          }),
          {fenceMat}, Vec3(-10.8f, 0, -4), true);

  GameObject* car = engine_.CreateObject("Car");
  car->SetPosition(Vec3(1.75f, 0, 4));
  CarModelDesc cd;
  cd.style = CarStyle::Sedan;
  cd.body = Material::Make({0.75f, 0.04f, 0.03f, 1}, "none", 0.8f);
  BuildCarModel(engine_, car, cd);
  GameObject* car2 = engine_.CreateObject("Car2");
  car2->SetPosition(Vec3(-1.75f, 0, 22));
  car2->SetRotation(EulerDegrees(Vec3(0, 180, 0)));
  cd.style = CarStyle::Suv;
  cd.body = Material::Make({0.1f, 0.25f, 0.6f, 1}, "none", 0.7f);
  BuildCarModel(engine_, car2, cd);
  GameObject* person = engine_.CreateObject("Person");
  person->SetPosition(Vec3(5.6f, 0.15f, 7));
  person->SetRotation(EulerDegrees(Vec3(0, -30, 0)));
  CharacterModel pm = BuildCharacterModel(engine_, person, {});
  pm.leftArm->SetLocalRotation(EulerDegrees(Vec3(-20, 0, 0)));
  pm.rightLeg->SetLocalRotation(EulerDegrees(Vec3(-15, 0, 0)));

  Draw();
  Keep("render_street.png");

  const Rgb sky = Mean(w_ / 2, 8);
  EXPECT_GT(sky.b, sky.r + 0.1f) << "sky at the top is blue";
  EXPECT_GT(sky.Luma(), 0.45f);
  const Rgb road = Mean(w_ / 2 - 80, h_ - 20);
  EXPECT_LT(std::abs(road.r - road.b), 0.08f) << "road at the bottom is grey";
  EXPECT_GT(road.Luma(), 0.12f);
  EXPECT_LT(road.Luma(), 0.6f);
  const glm::ivec2 carAt = ToScreen(Vec3(1.75f, 0.9f, 4.0f - 2.31f));  // the boot lid
  const Rgb body = Mean(carAt.x, carAt.y, 3);
  EXPECT_GT(body.r, body.g + 0.2f) << "red car where the car is: " << carAt.x << "," << carAt.y;
  EXPECT_GT(body.r, body.b + 0.2f);
  // Far down the road the fog hides the street in the horizon colour.
  const glm::ivec2 far = ToScreen(Vec3(0, 0.3f, 250));
  const Rgb fogged = Mean(far.x, far.y, 2);
  EXPECT_NEAR(fogged.b, std::pow(env->fogColour.b, 1 / 2.2f), 0.1f);
  EXPECT_GT(renderer_->stats().drawCalls, 0);
  EXPECT_GT(renderer_->stats().triangles, 1000);
}

// The kit on show: the five car bodies, a motorbike and a person side by side, each body in its
// own paint where the camera sees it.
TEST_F(RenderPicture, KitGalleryShowsEveryModel) {
  engine_.CreateObject("Environment")->AddComponent<Environment>();
  AddSun(Vec3(-0.4f, -0.8f, 0.5f), ShadowMode::Soft);
  AddCamera(Vec3(-9, 4.2f, -9.5f), Vec3(1.2f, 0.6f, 1), 50);
  AddMesh("Ground", Plane(200, 200), {Material::Make({0.35f, 0.35f, 0.36f, 1}, "concrete")},
          Vec3(0));
  const CarStyle styles[] = {CarStyle::Hatchback, CarStyle::Sedan, CarStyle::Sports, CarStyle::Suv,
                             CarStyle::Pickup};
  const Color paints[] = {{0.85f, 0.45f, 0.02f, 1},
                          {0.75f, 0.04f, 0.03f, 1},
                          {0.9f, 0.75f, 0.02f, 1},
                          {0.06f, 0.2f, 0.6f, 1},
                          {0.1f, 0.4f, 0.12f, 1}};
  for (int i = 0; i < 5; ++i) {
    GameObject* root = engine_.CreateObject("Car");
    root->SetPosition(Vec3(-6.0f + 3.0f * float(i), 0, 2.0f * float(i) - 4));
    root->SetRotation(EulerDegrees(Vec3(0, -35, 0)));
    CarModelDesc d;
    d.style = styles[i];
    d.body = Material::Make(paints[i], "none", 0.8f);
    BuildCarModel(engine_, root, d);
  }
  GameObject* bike = engine_.CreateObject("Bike");
  bike->SetPosition(Vec3(0.5f, 0, -6.0f));
  bike->SetRotation(EulerDegrees(Vec3(0, -60, 0)));
  BuildBikeModel(engine_, bike, {});
  for (int i = 0; i < 3; ++i) {
    GameObject* person = engine_.CreateObject("Person");
    person->SetPosition(Vec3(-5.0f + 1.1f * float(i), 0, -7.6f + 0.3f * float(i)));
    person->SetRotation(EulerDegrees(Vec3(0, -20 - 25.0f * float(i), 0)));
    CharacterModelDesc d;
    d.height = 1.6f + 0.12f * float(i);
    if (i == 1) d.shirt = Material::Make({0.7f, 0.12f, 0.1f, 1}, "none", 0.1f);
    if (i == 2) d.shirt = Material::Make({0.85f, 0.8f, 0.7f, 1}, "none", 0.1f);
    CharacterModel m = BuildCharacterModel(engine_, person, d);
    m.leftArm->SetLocalRotation(EulerDegrees(Vec3(25.0f - 20.0f * float(i), 0, 0)));
    m.rightArm->SetLocalRotation(EulerDegrees(Vec3(-25.0f + 20.0f * float(i), 0, 0)));
    m.leftLeg->SetLocalRotation(EulerDegrees(Vec3(-20.0f + 15.0f * float(i), 0, 0)));
    m.rightLeg->SetLocalRotation(EulerDegrees(Vec3(20.0f - 15.0f * float(i), 0, 0)));
  }
  Draw();
  Keep("render_kit.png");
  std::vector<GameObject*> cars;
  for (GameObject* r : engine_.Roots())
    if (r->name == "Car") cars.push_back(r);
  ASSERT_EQ(cars.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // The middle of the bonnet, halfway between the nose and the windscreen.
    const CarDims& d = CarStyleDims(styles[i]);
    const Vec3 local(0, (d.noseY + d.beltY) / 2 + 0.02f, (d.length / 2 + d.windscreenBase) / 2);
    const glm::ivec2 p = ToScreen(Vec3(cars[i]->WorldMatrix() * glm::vec4(local, 1)));
    const Rgb c = Mean(p.x, p.y, 2);
    const Vec3 got(c.r, c.g, c.b), want(paints[i].r, paints[i].g, paints[i].b);
    // The brightest channel of the paint is the brightest on screen.
    const int wantMax = want.r >= want.g && want.r >= want.b ? 0 : (want.g >= want.b ? 1 : 2);
    const int gotMax = got.r >= got.g && got.r >= got.b ? 0 : (got.g >= got.b ? 1 : 2);
    EXPECT_EQ(gotMax, wantMax) << "car " << i << " at " << p.x << "," << p.y << " shows " << c.r
                               << " " << c.g << " " << c.b;
  }
}

// One box on plain ground, sun from the side: soft mode darkens the ground beside it, none mode
// does not.
TEST_F(RenderPicture, SoftShadowsDarkenTheGroundAndNoneDoesNot) {
  AddCamera(Vec3(0, 9, -9), Vec3(0, 0, 1));
  DirectionalLight* sun = AddSun(Vec3(1, -1, 0), ShadowMode::Soft);  // light travels toward +X
  auto ground = Material::Make({0.6f, 0.6f, 0.6f, 1});
  auto crate = Material::Make({0.8f, 0.6f, 0.3f, 1});
  AddMesh("Ground", Plane(60, 60), {ground}, Vec3(0));
  AddMesh("Crate", Mesh::Box(Vec3(2, 2, 2)), {crate}, Vec3(0, 1, 1));

  // The box's shadow falls on +X of it; the same distance on -X stays lit.
  Draw();
  Keep("render_shadow_soft.png");
  const glm::ivec2 shaded = ToScreen(Vec3(2.0f, 0, 1)), lit = ToScreen(Vec3(-2.2f, 0, 1));
  const float softShade = Mean(shaded.x, shaded.y).Luma(), softLit = Mean(lit.x, lit.y).Luma();
  EXPECT_LT(softShade, softLit * 0.8f);

  sun->shadows = ShadowMode::None;
  Draw(1);
  Keep("render_shadow_none.png");
  const float noneShade = Mean(shaded.x, shaded.y).Luma(), noneLit = Mean(lit.x, lit.y).Luma();
  EXPECT_NEAR(noneShade, noneLit, 0.03f);
  EXPECT_GT(noneShade, softShade + 0.05f);

  // A light that shadows less of the view gets a smaller map with texels as fine: the same shadow
  // in the same place.
  EXPECT_EQ(renderer_->Memory().shadowMaps, size_t(1024) * 1024 * 2);
  sun->shadows = ShadowMode::Soft;
  sun->shadowDistance = 20;
  Draw();
  Keep("render_shadow_near.png");
  EXPECT_EQ(renderer_->Memory().shadowMaps, size_t(512) * 512 * 2);
  EXPECT_NEAR(Mean(shaded.x, shaded.y).Luma(), softShade, 0.03f);
  EXPECT_NEAR(Mean(lit.x, lit.y).Luma(), softLit, 0.03f);
}

// Two faces 3 cm apart at 20 m: 24 bits of depth keep them apart for the default clip distances;
// a camera whose clip distances let 16 bits do as well gets a depth buffer of half the size, and
// the front face still hides the back one everywhere.
TEST_F(RenderPicture, AShortViewGetsSixteenBitDepthThatStillSortsItsSurfaces) {
  // Seen at a slant, so that depth changes across the faces as on real surfaces.
  GameObject* cam = AddCamera(Vec3(-2, -1, 0), Vec3(0, 0, 20), 20);
  AddSun(Vec3(0, -0.3f, 1), ShadowMode::None);
  auto front = Material::Make({1, 0, 0, 1});
  auto back = Material::Make({0, 0, 1, 1});
  // The front face of a deep block 3 cm before a wall. The wall's centre is nearer: it is drawn
  // first, and only depth fine enough keeps the block's face in front of it.
  AddMesh("Wall", Mesh::Box(Vec3(9, 9, 0.1f)), {back}, Vec3(0, 0, 20.08f));
  AddMesh("Block", Mesh::Box(Vec3(6, 6, 10)), {front}, Vec3(0, 0, 25));
  const auto frontPixelsBlue = [&] {
    int blue = 0;
    for (int y = h_ / 2 - 80; y < h_ / 2 + 80; ++y)
      for (int x = w_ / 2 - 80; x < w_ / 2 + 80; ++x)
        if (At(x, y).b > At(x, y).r) ++blue;
    return blue;
  };
  Camera* c = cam->GetComponent<Camera>();
  struct View {
    float nearClip, farClip;
    size_t depthBytes;
  };
  for (const View v : {View{0.1f, 1000, 4}, View{1, 30, 2}}) {
    SCOPED_TRACE(std::to_string(v.nearClip) + " to " + std::to_string(v.farClip) + " m");
    c->nearClip = v.nearClip;
    c->farClip = v.farClip;
    Draw();
    EXPECT_EQ(frontPixelsBlue(), 0);
    const RenderMemory m = renderer_->Memory();
    const size_t pixels = size_t(w_) * size_t(h_);
    ASSERT_GT(m.framebuffers, 0u);
    EXPECT_EQ(m.framebuffers % (pixels * (4 + v.depthBytes)), 0u) << m.framebuffers;
  }
  EXPECT_EQ(SceneDepthBits(0.1f, 1000), 24);
  EXPECT_EQ(SceneDepthBits(1, 30), 16);
  EXPECT_EQ(SceneDepthBits(0.5f, 30), 24);  // 2.7 cm steps at the far plane
  EXPECT_EQ(SceneDepthBits(0, 10), 24);     // clamped to a millimetre, as the projection does
}

TEST(RenderKit, AShadowMapIsAsLargeAsItsShareOfTheViewNeeds) {
  struct Case {
    float distance;
    int full, want;
  };
  const Case cases[] = {{70, 1024, 1024}, {140, 1024, 1024}, {36, 1024, 1024}, {35, 1024, 512},
                        {20, 1024, 512},  {5, 1024, 128},    {20, 2048, 1024}, {70, 1000, 1000},
                        {70, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ShadowMapSizeFor(c.distance, c.full), c.want) << c.distance << " m, " << c.full;
}

// A CPU rasteriser smooths edges after the picture is drawn: along a slanted edge between two
// flat colours the steps get in-between shades, and the flat areas keep their own colour.
TEST_F(RenderPicture, SmoothedEdgesBlendAlongASlantedEdgeAndLeaveFlatAreas) {
  GameObject* cam = AddCamera(Vec3(0, 10, -0.5f), Vec3(0, 0, 0));
  cam->GetComponent<Camera>()->clearColour = {0.05f, 0.05f, 0.05f, 1};
  AddSun(Vec3(0, -1, 0), ShadowMode::None);
  auto glow = Material::Make({0, 0, 0, 1}, "none", 0, {0.9f, 0.9f, 0.9f, 1});
  AddMesh("Slab", Mesh::Box(Vec3(4, 0.2f, 4)), {glow}, Vec3(0))
      ->SetRotation(EulerDegrees(Vec3(0, 20, 0)));
  auto between = [this] {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float l = At(x, y).Luma();
        n += l > 0.25f && l < 0.75f;
      }
    return n;
  };
  Draw();
  ASSERT_EQ(renderer_->antialiasing(), Antialiasing::SmoothEdges) << "the llvmpipe default";
  const int smoothed = between();
  const Rgb inside = At(w_ / 2, h_ / 2), outside = At(4, 4);

  RendererOptions hard;
  hard.antialiasing = Antialiasing::None;
  Remake(hard);
  Draw();
  const int stepped = between();
  EXPECT_GT(smoothed, 150) << "stepped: " << stepped;
  EXPECT_LT(stepped, smoothed / 5);
  for (const auto& [a, b] : {std::pair{inside, At(w_ / 2, h_ / 2)}, {outside, At(4, 4)}}) {
    EXPECT_NEAR(a.r, b.r, 1.5f / 255);
    EXPECT_NEAR(a.g, b.g, 1.5f / 255);
  }
}

// A row of buildings across the view with crates behind it, still and moving: those wholly
// behind are left out, and the picture is the very one drawn with every crate.
TEST_F(RenderPicture, WhatBuildingsHideIsLeftOutAndThePictureStaysTheSame) {
  AddCamera(Vec3(0, 8, -40), Vec3(0, 2, 20));
  AddSun(Vec3(0.4f, -1, 0.5f), ShadowMode::Soft);
  AddMesh("Ground", Plane(200, 200), {Material::Make({0.5f, 0.5f, 0.5f, 1})}, Vec3(0), true);
  auto walls = Material::Make({0.75f, 0.6f, 0.5f, 1}, "windows", 0.3f);
  auto roof = Material::Make({0.25f, 0.25f, 0.27f, 1});
  // Three buildings with gaps of 5 m between them.
  for (float x : {-15.0f, 0.0f, 15.0f})
    AddMesh("Building", Mesh::Make([](Mesh& m) {
              m.shape = "building";
              m.size = Vec3(10, 14, 10);
            }),
            {walls, roof, roof}, Vec3(x, 0, 10), true);
  auto crate = Material::Make({0.9f, 0.3f, 0.1f, 1});
  auto box = Mesh::Box(Vec3(1.5f));
  for (int i = 0; i < 24; ++i)  // a grid behind the row, some in line with the gaps
    AddMesh("Crate", box, {crate}, Vec3(float(i % 8) * 5 - 17.5f, 0.75f, 24 + float(i / 8) * 6),
            i % 2 == 0);
  Draw(3);
  const std::vector<uint8_t> with = pixels_;
  const int occluded = renderer_->stats().occluded;

  RendererOptions all;
  all.occlusion = false;
  Remake(all);
  Draw(3);
  EXPECT_EQ(renderer_->stats().occluded, 0);
  EXPECT_GE(occluded, 5) << "half the moving crates stand behind the buildings";
  ASSERT_EQ(with.size(), pixels_.size());
  size_t differing = 0;
  for (size_t i = 0; i < with.size(); ++i) differing += with[i] != pixels_[i];
  EXPECT_EQ(differing, 0u);
  // And some crates show through the gaps: the test would prove nothing if none were in view.
  const glm::ivec2 gap = ToScreen(Vec3(-7.5f, 0.75f, 24));
  EXPECT_GT(Mean(gap.x, gap.y, 1).r, Mean(gap.x, gap.y, 1).b + 0.2f) << "a crate in the gap";
}

// Left-handed world, unmirrored picture: +X on the right, +Y up, faces toward the camera drawn.
TEST_F(RenderPicture, PictureIsNotMirrored) {
  AddCamera(Vec3(0, 0, -10), Vec3(0, 0, 0));
  AddSun(Vec3(0, 0, 1), ShadowMode::None);  // from behind the camera onto the faces we see
  AddMesh("Red", Mesh::Box(Vec3(2)), {Material::Make({0.9f, 0.05f, 0.05f, 1}, "none", 0)},
          Vec3(4, 0, 0));
  AddMesh("Blue", Mesh::Box(Vec3(2)), {Material::Make({0.05f, 0.05f, 0.9f, 1}, "none", 0)},
          Vec3(-4, 0, 0));
  AddMesh("Green", Mesh::Box(Vec3(2)), {Material::Make({0.05f, 0.9f, 0.05f, 1}, "none", 0)},
          Vec3(0, 3.5f, 0));
  Draw();
  Keep("render_mirroring.png");
  const Rgb right = Mean(w_ / 2 + 250, h_ / 2), left = Mean(w_ / 2 - 250, h_ / 2);
  EXPECT_GT(right.r, right.b + 0.3f) << "+X (red) on the right";
  EXPECT_GT(left.b, left.r + 0.3f) << "-X (blue) on the left";
  const Rgb top = Mean(w_ / 2, h_ / 2 - 200);
  EXPECT_GT(top.g, top.r + 0.3f) << "+Y (green) at the top";
  // The near face is lit by the sun behind the camera; a wrong winding would show the far,
  // unlit inside instead.
  EXPECT_GT(right.r, 0.7f);
}

// Headlights on a road: the pool brightens the ground where it lies, most near its lamp end and
// fading out, and hides nothing (a dark stripe under it stays darker than the lit road beside it).
TEST_F(RenderPicture, ALightPoolBrightensWhatIsUnderItSoftly) {
  AddCamera(Vec3(0, 7, -6), Vec3(0, 0, 6));
  AddSun(Vec3(0.3f, -1, 0.2f), ShadowMode::None);
  AddMesh("Road", Plane(40, 60), {Material::Make({0.1f, 0.1f, 0.11f, 1})}, Vec3(0, 0, 10));
  AddMesh("Stripe", Plane(0.3f, 30), {Material::Make({0.01f, 0.01f, 0.01f, 1})},
          Vec3(0.5f, 0.01f, 10));
  auto light = Material::Make({0, 0, 0, 1}, "none", 0, {1.2f, 1.2f, 1.0f, 1});
  light->lightPool = true;
  GameObject* pool = AddMesh("Beam", Plane(4, 16), {light}, Vec3(0, 0.02f, 8));
  pool->SetActive(false);
  Draw();
  const float roadNear = Mean(ToScreen(Vec3(0, 0, 2)).x, ToScreen(Vec3(0, 0, 2)).y).Luma();
  const float roadFar = Mean(ToScreen(Vec3(0, 0, 13)).x, ToScreen(Vec3(0, 0, 13)).y).Luma();

  pool->SetActive(true);
  Draw(1);
  Keep("render_light_pool.png");
  auto at = [&](Vec3 p) {
    const glm::ivec2 px = ToScreen(p);
    return Mean(px.x, px.y).Luma();
  };
  const float near = at(Vec3(0, 0, 2)), far = at(Vec3(0, 0, 13)), side = at(Vec3(5, 0, 3));
  EXPECT_GT(near, roadNear * 1.4f) << "lit near the lamps";
  EXPECT_LT(far - roadFar, near - roadNear) << "fading with distance";
  EXPECT_NEAR(side, roadNear, 0.02f) << "nothing beside the pool";
  EXPECT_LT(at(Vec3(0.5f, 0, 2)), near - 0.05f) << "the stripe under the light still shows";
}

TEST_F(RenderPicture, StillObjectsAreMergedAndMovingOnesAreNot) {
  AddCamera(Vec3(0, 20, -30), Vec3(0, 0, 10));
  AddSun(Vec3(0.3f, -1, 0.2f), ShadowMode::None);
  auto mat = Material::Make({0.7f, 0.7f, 0.7f, 1});
  auto box = Mesh::Box(Vec3(1));
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 50; ++i) {
    boxes.push_back(
        AddMesh("Box", box, {mat}, Vec3(float(i % 10) * 2 - 9, 0.5f, float(i / 10) * 2), true));
    // Turned and stretched, so that a batch's world-space normals show if they were wrong.
    boxes.back()->SetRotation(EulerDegrees(Vec3(0, 13.0f * float(i), 0)));
    boxes.back()->SetLocalScale(Vec3(1, 0.5f + 0.1f * float(i % 6), 1));
  }
  Draw();
  const RenderStats s = renderer_->stats();
  EXPECT_EQ(s.staticObjects, 50);
  EXPECT_EQ(s.dynamicObjects, 0);
  EXPECT_LE(s.drawCalls, 2);  // one batch per map cell the boxes touch
  EXPECT_EQ(s.triangles, 50 * 12);

  // Drawn one by one through their object matrices, the same boxes make the same picture.
  const std::vector<uint8_t> merged = pixels_;
  for (GameObject* o : boxes) o->GetComponent<MeshRenderer>()->isStatic = false;
  Draw(1);
  EXPECT_EQ(renderer_->stats().dynamicObjects, 50);
  EXPECT_LE(PixelsDiffering(merged, pixels_, 2), w_ * h_ / 2000) << "pixels that differ";
  for (GameObject* o : boxes) o->GetComponent<MeshRenderer>()->isStatic = true;
  Draw(1);
  EXPECT_EQ(renderer_->stats().staticObjects, 50);

  boxes[7]->SetPosition(Vec3(0, 3, 0));  // a marked object that moves leaves the batch
  Draw(1);
  EXPECT_EQ(renderer_->stats().staticObjects, 49);
  EXPECT_EQ(renderer_->stats().dynamicObjects, 1);
}

// A still object that leaves or joins merges its own cell of the batch grid again, not the
// others: a person stopping in a city of a thousand still objects is no hitch.
TEST_F(RenderPicture, AStillObjectChangingMergesOnlyItsCell) {
  AddCamera(Vec3(0, 40, -60), Vec3(0, 0, 20));
  AddSun(Vec3(0.3f, -1, 0.2f), ShadowMode::Soft);
  auto mat = Material::Make({0.7f, 0.7f, 0.7f, 1});
  auto box = Mesh::Box(Vec3(2));
  std::vector<GameObject*> boxes;
  for (int cell = 0; cell < 4; ++cell)  // one box in the middle of each of four cells
    boxes.push_back(AddMesh("Box", box, {mat}, Vec3(-96.0f + 64 * float(cell), 1, 32), true));
  GameObject* walker = AddMesh("Walker", box, {mat}, Vec3(32, 1, 20));  // still after a while
  Draw();
  EXPECT_EQ(renderer_->stats().rebuiltCells, 0) << "the second frame changes nothing";
  EXPECT_EQ(renderer_->stats().staticObjects, 4);

  Draw(60);  // the walker has stood still long enough to be merged
  EXPECT_EQ(renderer_->stats().staticObjects, 5);
  walker->SetPosition(Vec3(34, 1, 20));
  Draw(1);
  EXPECT_EQ(renderer_->stats().rebuiltCells, 1) << "the cell it walked out of";
  EXPECT_EQ(renderer_->stats().staticObjects, 4);

  const glm::ivec2 left = ToScreen(boxes[1]->Position() + Vec3(0, 1, 0));
  const Rgb before = Mean(left.x, left.y, 1);
  boxes[1]->SetPosition(Vec3(20, 1, 32));  // from the second cell, alone in it, into the third
  Draw(1);
  EXPECT_EQ(renderer_->stats().staticObjects, 3);
  Draw(1);
  EXPECT_EQ(renderer_->stats().rebuiltCells, 1)
      << "the cell it stopped in; the one it left is gone";
  EXPECT_EQ(renderer_->stats().staticObjects, 4);
  EXPECT_LT(Mean(left.x, left.y, 1).Luma(), before.Luma() - 0.1f) << "nothing left where it was";
  // The boxes in view still where they stand, merged or not.
  int seen = 0;
  for (GameObject* o : boxes) {
    const glm::ivec2 px = ToScreen(o->Position() + Vec3(0, 1, 0));
    if (px.x < 2 || px.y < 2 || px.x >= w_ - 2 || px.y >= h_ - 2) continue;
    EXPECT_GT(Mean(px.x, px.y, 1).Luma(), 0.3f) << o->Position().x;
    ++seen;
  }
  EXPECT_GE(seen, 2);
}

// More still objects in more colours of one pattern than one batch carries: a few draws, and each
// object keeps its own colour.
TEST_F(RenderPicture, MergedObjectsKeepTheirOwnColours) {
  // Everything inside one cell of the batch grid, so that its palette overflows into a second.
  AddCamera(Vec3(10, 14, -8), Vec3(10, 0, 4));
  AddSun(Vec3(0.2f, -1, 0.3f), ShadowMode::None);
  auto box = Mesh::Box(Vec3(1.2f));
  std::vector<Vec3> at;
  for (int i = 0; i < 10; ++i) {
    Color c{0.08f, 0.08f, 0.08f + 0.01f * float(i), 1};
    float* channel[3] = {&c.r, &c.g, &c.b};
    *channel[i % 3] = 0.9f;  // red, green, blue in turn
    at.push_back(Vec3(float(i) * 1.8f + 2, 0.6f, 4));
    AddMesh("Box", box, {Material::Make(c)}, at.back(), true);
  }
  Draw();
  EXPECT_EQ(renderer_->stats().staticObjects, 10);
  EXPECT_EQ(renderer_->stats().staticBatches, 2) << "ten materials: eight, then two";
  for (size_t i = 0; i < at.size(); ++i) {
    const glm::ivec2 px = ToScreen(at[i] + Vec3(0, 0.6f, 0));  // the top face
    ExpectChannelAbove(Mean(px.x, px.y, 2), int(i % 3), i);
  }
}

// Shadows cast by the stand-ins and by the meshes themselves are the same picture, for a parked
// (batched) car and lamp post and for people walking (drawn one by one), while the shadow pass
// sets up far fewer triangles; a mesh built again gets a stand-in of its new shape.
TEST_F(RenderPicture, ShadowStandInsCastTheShadowsOfTheMeshes) {
  AddCamera(Vec3(0, 7, -9), Vec3(0, 0, 2));
  AddSun(Vec3(0.7f, -0.8f, 0.4f), ShadowMode::Soft);
  AddMesh("Ground", Plane(60, 60), {Material::Make({0.7f, 0.7f, 0.7f, 1})}, Vec3(0), true);
  GameObject* parked = engine_.CreateObject("Parked");
  parked->SetPosition(Vec3(-2.5f, 0, 3));
  BuildCarModel(engine_, parked, {});
  std::vector<MeshRenderer*> parts;
  parked->GetComponentsInChildren(parts);
  for (MeshRenderer* r : parts) r->isStatic = true;
  auto lamp = Mesh::Make([](Mesh& m) {
    m.shape = "cylinder";
    m.radius = 0.1f;
    m.height = 5;
  });
  AddMesh("Lamp", lamp, {Material::Make({0.3f, 0.3f, 0.3f, 1})}, Vec3(1.5f, 2.5f, 4), true);
  for (int i = 0; i < 3; ++i) {
    GameObject* walker = engine_.CreateObject("Walker");
    walker->SetPosition(Vec3(2.5f + float(i), 0, 1.5f * float(i)));
    BuildCharacterModel(engine_, walker, {});
  }
  // Pixels that differ much between two pictures of the same frame: only shadows can.
  auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return PixelsDiffering(a, b, 24);
  };
  Draw();
  const RenderStats with = renderer_->stats();
  const std::vector<uint8_t> thin = pixels_;
  Keep("render_shadow_stand_ins.png");
  lamp->radius = 0.6f;  // the same mesh, built again four times as thick
  lamp->Prepare();
  Draw();
  const std::vector<uint8_t> thick = pixels_;

  RendererOptions own;
  own.shadowStandIns = false;
  Remake(own);
  Draw();
  // A wrong stand-in (misplaced, too small, a face missing, the shape before the mesh changed)
  // darkens or lights hundreds of pixels of ground.
  EXPECT_LE(differing(thick, pixels_), w_ * h_ / 2000) << "pixels that differ, thick lamp";
  lamp->radius = 0.1f;
  lamp->Prepare();
  Draw();
  const RenderStats without = renderer_->stats();
  EXPECT_LE(differing(thin, pixels_), w_ * h_ / 2000) << "pixels that differ";
  EXPECT_LT(with.triangles + 1500, without.triangles);
}

// Moving copies of one mesh in one material go in one instanced draw, in the main pass and the
// shadow pass, and the picture is the one the plain draws give: each copy where it is, turned and
// scaled as it is, in its own material's colour, with its shadow.
TEST_F(RenderPicture, InstancedCopiesDrawTheSamePictureAsPlainDraws) {
  AddCamera(Vec3(0, 12, -14), Vec3(0, 0, 3));
  AddSun(Vec3(0.5f, -1, 0.3f), ShadowMode::Soft);
  AddMesh("Ground", Plane(40, 40), {Material::Make({0.6f, 0.6f, 0.6f, 1})}, Vec3(0));
  const std::shared_ptr<Material> paint[3] = {Material::Make({0.9f, 0.08f, 0.08f, 1}, "none", 0),
                                              Material::Make({0.08f, 0.9f, 0.08f, 1}, "none", 0),
                                              Material::Make({0.08f, 0.08f, 0.9f, 1}, "none", 0)};
  auto box = Mesh::Box(Vec3(1.2f));
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 12; ++i) {
    GameObject* o =
        AddMesh("Box", box, {paint[i % 3]}, Vec3(float(i % 4) * 3 - 4.5f, 0.6f, float(i / 4) * 3));
    o->SetRotation(EulerDegrees(Vec3(0, 17.0f * float(i), 0)));
    o->SetLocalScale(Vec3(1, 0.6f + 0.1f * float(i % 5), 1));  // normals follow a stretched copy
    boxes.push_back(o);
  }
  // A car: one draw carrying every part's material, two copies of it.
  CarModelDesc cd;
  cd.body = Material::Make({0.9f, 0.8f, 0.1f, 1}, "none", 0.6f);
  for (float x : {-4.0f, 4.0f}) {
    GameObject* car = engine_.CreateObject("Car");
    car->SetPosition(Vec3(x, 0, 10));
    BuildCarModel(engine_, car, cd);
  }
  // Not marked static and drawn for too few frames to count as still: never batched.
  Draw(1);
  const RenderStats on = renderer_->stats();
  EXPECT_GE(on.instancedDraws, 3);  // a draw per paint at least
  EXPECT_GE(on.instancedObjects, 12 + 2);
  const std::vector<uint8_t> instanced = pixels_;

  RendererOptions plainOptions;
  plainOptions.instancing = false;
  Remake(plainOptions);
  Draw(1);
  const RenderStats off = renderer_->stats();
  EXPECT_EQ(off.instancedDraws, 0);
  EXPECT_EQ(off.triangles, on.triangles);
  EXPECT_LT(on.drawCalls, off.drawCalls);
  EXPECT_LT(on.shadowDrawCalls, off.shadowDrawCalls);

  ASSERT_EQ(instanced.size(), pixels_.size());
  // The same sums in another order may round an edge pixel the other way: a few pixels on
  // outlines, where a misplaced or miscoloured copy would change thousands.
  EXPECT_LE(PixelsDiffering(instanced, pixels_, 2), w_ * h_ / 2000) << "pixels that differ";
  for (size_t i = 0; i < boxes.size(); ++i) {
    const glm::ivec2 px =
        ToScreen(boxes[i]->Position() + Vec3(0, 0.6f * boxes[i]->LocalScale().y, 0));
    ExpectChannelAbove(Mean(px.x, px.y, 1), int(i % 3), i);
  }
}

// Rows of an odd width arrive whole, the bytes are counted while the texture lives, and nothing
// to upload is refused.
TEST_F(RenderPicture, CoverageTexturesKeepTheirRowsAndAreCounted) {
  const size_t before = CoverageTextureBytes();
  const uint8_t coverage[6] = {0, 128, 255, 10, 20, 30};
  const unsigned tex = MakeCoverageTexture(coverage, 3, 2);
  ASSERT_NE(tex, 0u);
  EXPECT_EQ(CoverageTextureBytes(), before + 6);
#ifndef CD_GLES
  uint8_t back[6] = {};
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], coverage[i]) << i;
#endif
  DeleteCoverageTexture(tex);
  EXPECT_EQ(CoverageTextureBytes(), before);
  EXPECT_EQ(MakeCoverageTexture(nullptr, 3, 2), 0u);
  EXPECT_EQ(MakeCoverageTexture(coverage, 0, 2), 0u);
}

TEST_F(RenderPicture, OverlaysDrawOnTopAndScenesWithoutCameraStillShowThem) {
  int calls = 0;
  const int id = renderer_->AddOverlay([&](int w, int h) {
    ++calls;
    EXPECT_EQ(w, display_->Width());
    EXPECT_EQ(h, display_->Height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  Draw(1);
  EXPECT_EQ(calls, 1);
  const Rgb corner = At(2, h_ - 3);  // GL's origin is the bottom left
  EXPECT_GT(corner.r, 0.9f);
  EXPECT_GT(corner.b, 0.9f);
  renderer_->RemoveOverlay(id);
  Draw(1);
  EXPECT_EQ(calls, 1);
}

// In a shown window with the edge pass, a frame shows the scene drawn the frame before under its
// own interface, while its own scene is drawn; the first frame of a scene and a picture taken
// show the scene of their own frame, and with the overlap off every frame does.
TEST(RenderOverlap, AShownWindowShowsTheSceneOneFrameLateUnderItsOwnInterface) {
  DisplayOptions o;
  o.hidden = false;
  o.vsync = false;
  o.width = 160;
  o.height = 90;
  std::unique_ptr<Display> display = Display::Open(o);
  ASSERT_TRUE(display) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
  for (const bool overlapFrames : {true, false}) {
    SCOPED_TRACE(overlapFrames ? "overlapped" : "not overlapped");
    EngineRunner engine;
    GameObject* cam = engine.CreateObject("Camera");
    cam->SetPosition(Vec3(0, 0, -5));
    cam->LookAt(Vec3(0, 0, 0));
    cam->AddComponent<Camera>();
    auto* sun = engine.CreateObject("Sun")->AddComponent<DirectionalLight>();
    sun->direction = Vec3(0, 0, 1);  // straight onto the walls
    sun->shadows = ShadowMode::None;
    // One wall filling the view per colour; the frame's scene is the one wall shown.
    MeshRenderer* walls[3];
    const Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int k = 0; k < 3; ++k) {
      auto* r = engine.CreateObject("Wall")->AddComponent<MeshRenderer>();
      r->mesh = Mesh::Box(Vec3(40, 40, 1));
      r->material = Material::Make(colours[k]);
      walls[k] = r;
    }
    int ui = 0;  // the interface's colour this frame
    RendererOptions ro;
    ro.antialiasing = Antialiasing::SmoothEdges;
    ro.overlapFrames = overlapFrames;
    Renderer renderer(engine, *display, ro);
    ASSERT_TRUE(renderer.Ok());
    renderer.AddOverlay([&](int, int) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 10, 10);
      glClearColor(ui == 0, ui == 1, ui == 2, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    });
    std::vector<uint8_t> px;
    // Which colour wins at a pixel: 0 red, 1 green, 2 blue.
    auto strongest = [&](int x, int y) {
      const uint8_t* p = &px[(size_t(y) * size_t(display->Width()) + size_t(x)) * 4];
      return int(std::max_element(p, p + 3) - p);
    };
    struct Step {
      int scene, interface;
      bool picture;             // taken with RenderToPng instead of shown
      bool unload;              // the scene is unloaded before it
      int shownLate, shownNow;  // the wall seen with the overlap on, and off
    };
    const Step steps[] = {
        {0, 0, false, false, 0, 0},  // the first frame: its own scene
        {1, 1, false, false, 0, 1},  // then the scene of the frame before
        {2, 2, false, false, 1, 2}, {0, 1, true, false, 0, 0},  // a picture is of its own frame
        {1, 2, false, false, 0, 1},  // and the next frame shows that scene
        {2, 0, false, true, 2, 2},   // a scene's first frame shows nothing of the last scene
        {0, 1, false, false, 2, 0},
    };
    const auto shot = std::filesystem::temp_directory_path() / "citydrive_overlap_test.png";
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& s = steps[i];
      for (int k = 0; k < 3; ++k) walls[k]->visible = k == s.scene;
      ui = s.interface;
      if (s.unload) renderer.SceneUnloading();
      if (s.picture) {
        ASSERT_TRUE(renderer.RenderToPng(shot.string()));
      } else {
        engine.Frame(1.0 / 60);
      }
      ASSERT_TRUE(display->ReadPixels(px));
      EXPECT_EQ(strongest(display->Width() / 2, display->Height() / 2),
                overlapFrames ? s.shownLate : s.shownNow)
          << "step " << i;
      EXPECT_EQ(strongest(2, display->Height() - 3), s.interface) << "step " << i;
    }
    std::filesystem::remove(shot);
  }
}

// The CPU rasteriser's thread count leaves the game's thread a core, unless the environment
// already names one.
TEST(RenderDisplay, TheRasteriserLeavesTheGameACoreUnlessTold) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string kept = before ? before : "";
  const unsigned cores = std::thread::hardware_concurrency();
  unsetenv("LP_NUM_THREADS");
  Display::LeaveACoreForTheGame();
  if (cores > 2) {
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::to_string(cores - 1));
  }
  setenv("LP_NUM_THREADS", "3", 1);
  Display::LeaveACoreForTheGame();
  EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), "3");
  if (before)
    setenv("LP_NUM_THREADS", kept.c_str(), 1);
  else
    unsetenv("LP_NUM_THREADS");
}

// A shown window asked for no depth buffer of its own (the edge pass and multisampling leave it
// unused): a scene drawn without either still hides the far behind the near, and so does one
// drawn with the edge pass.
TEST(RenderDisplay, AWindowWithoutDepthStillHidesTheFarBehindTheNear) {
  for (const bool depth : {true, false}) {
    SCOPED_TRACE(depth ? "window with depth" : "window without depth");
    DisplayOptions o;
    o.hidden = false;
    o.vsync = false;
    o.width = 160;
    o.height = 90;
    o.depth = depth;
    std::unique_ptr<Display> display = Display::Open(o);
    ASSERT_TRUE(display) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
    EXPECT_EQ(display->HasDepth(), depth);
    for (const Antialiasing aa : {Antialiasing::None, Antialiasing::SmoothEdges}) {
      EngineRunner engine;
      GameObject* cam = engine.CreateObject("Camera");
      cam->SetPosition(Vec3(0, 0, -5));
      cam->LookAt(Vec3(0, 0, 0));
      cam->AddComponent<Camera>();
      auto* sun = engine.CreateObject("Sun")->AddComponent<DirectionalLight>();
      sun->direction = Vec3(0, 0, 1);
      sun->shadows = ShadowMode::None;
      // Near first, as the renderer sorts them: only the depth test keeps the far wall behind.
      for (const auto& [z, colour] :
           {std::pair(0.0f, Color{0, 1, 0, 1}), std::pair(6.0f, Color{1, 0, 0, 1})}) {
        GameObject* wall = engine.CreateObject("Wall");
        wall->SetPosition(Vec3(0, 0, z));
        auto* r = wall->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Box(Vec3(z == 0 ? 2.0f : 60.0f, z == 0 ? 2.0f : 60.0f, 0.5f));
        r->material = Material::Make(colour);
      }
      RendererOptions ro;
      ro.antialiasing = aa;
      Renderer renderer(engine, *display, ro);
      ASSERT_TRUE(renderer.Ok());
      for (int i = 0; i < 2; ++i) engine.Frame(1.0 / 60);
      std::vector<uint8_t> px;
      ASSERT_TRUE(display->ReadPixels(px));
      const uint8_t* centre = &px[(size_t(45) * 160 + 80) * 4];
      EXPECT_GT(centre[1], centre[0] + 100) << "the near green box, antialiasing " << int(aa);
      const uint8_t* corner = &px[(size_t(5) * 160 + 150) * 4];
      EXPECT_GT(corner[0], corner[1] + 100) << "the far red wall, antialiasing " << int(aa);
    }
  }
}

// The interface's triangles: each run takes its vertex colour times its texture, stays inside its
// rectangle (also a run whose indices start at a later vertex), and the context's state is as
// the overlay found it.
TEST_F(RenderPicture, InterfaceRunsAreTintedClippedAndLeaveTheStateAsFound) {
  OverlayDraw overlay;
  ASSERT_TRUE(overlay.Start());
  const uint8_t full = 255;
  const unsigned white = MakeCoverageTexture(&full, 1, 1);  // samples as (1, 1, 1, 1)
  ASSERT_NE(white, 0u);
  const float w = float(display_->Width()), h = float(display_->Height());
  auto quad = [&](uint32_t rgba) {  // the whole screen
    return std::vector<OverlayVertex>{
        {0, 0, 0, 0, rgba}, {w, 0, 1, 0, rgba}, {w, h, 1, 1, rgba}, {0, h, 0, 1, rgba}};
  };
  std::vector<OverlayVertex> vertices = quad(0xFF0000FFu);  // red, then blue from vertex 4
  for (const OverlayVertex& v : quad(0xFFFF0000u)) vertices.push_back(v);
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  OverlayCommand topLeft, bottomRight;
  topLeft.texture = bottomRight.texture = white;
  topLeft.indexCount = bottomRight.indexCount = 6;
  std::copy_n(std::array<float, 4>{0, 0, w / 2, h / 2}.begin(), 4, topLeft.clip);
  std::copy_n(std::array<float, 4>{w / 2, h / 2, w, h}.begin(), 4, bottomRight.clip);
  bottomRight.firstVertex = 4;
  const OverlayCommand commands[] = {topLeft, bottomRight};
  GLint program = -1;
  GLboolean depth = 0, blend = 1, scissor = 1;
  const int id = renderer_->AddOverlay([&](int ow, int oh) {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    overlay.Draw(ow, oh, vertices.data(), vertices.size(), indices, 6, commands, 2);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    depth = glIsEnabled(GL_DEPTH_TEST);
    blend = glIsEnabled(GL_BLEND);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
  });
  Draw(1);
  renderer_->RemoveOverlay(id);
  DeleteCoverageTexture(white);
  EXPECT_EQ(program, 0);
  EXPECT_TRUE(depth);
  EXPECT_FALSE(blend);
  EXPECT_FALSE(scissor);
  const Rgb red = At(w_ / 4, h_ / 4), blue = At(w_ * 3 / 4, h_ * 3 / 4);  // rows from the top
  EXPECT_GT(red.r, 0.95f);
  EXPECT_LT(red.b, 0.05f);
  EXPECT_GT(blue.b, 0.95f);
  EXPECT_LT(blue.r, 0.05f);
  for (const Rgb outside : {At(w_ * 3 / 4, h_ / 4), At(w_ / 4, h_ * 3 / 4)})
    EXPECT_FALSE((outside.r > 0.95f && outside.b < 0.05f) ||
                 (outside.b > 0.95f && outside.r < 0.05f))
        << "nothing drawn outside the runs' rectangles";
}

// A CPU rasteriser gets the cheap edge pass and no anisotropic filtering; a GPU multisamples
// and filters patterns seen at a slant.
TEST(RenderKit, AntialiasingAndFilteringFollowTheDriver) {
  const struct {
    const char* renderer;
    Antialiasing expected;
    float anisotropy;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", Antialiasing::SmoothEdges, 1},
      {"softpipe", Antialiasing::SmoothEdges, 1},
      {"Google SwiftShader", Antialiasing::SmoothEdges, 1},
      {"Mali-G78", Antialiasing::Multisample, 4},
      {"Adreno (TM) 640", Antialiasing::Multisample, 4},
      {"PowerVR Rogue GE8320", Antialiasing::Multisample, 4},
      {"", Antialiasing::Multisample, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultAntialiasing(c.renderer), c.expected) << c.renderer;
    EXPECT_EQ(DefaultAnisotropy(c.renderer), c.anisotropy) << c.renderer;
  }
}

// A program built once is kept in the cache folder and comes back from it; a stored binary the
// driver refuses (here: a damaged file) is rebuilt from source and stored again.
TEST_F(RenderPicture, ProgramCacheKeepsProgramsAndRebuildsDamagedOnes) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cd-program-cache-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  SetProgramCacheDir(dir.string());
  const char* vs =
      "layout(location = 0) in vec3 aPosition;\n"
      "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
  const char* fs = "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  auto files = [&] {
    std::vector<std::filesystem::path> out;
    if (std::filesystem::exists(dir))
      for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
    return out;
  };
  const unsigned first = BuildProgram("cached", vs, fs);
  ASSERT_NE(first, 0u);
  const auto stored = files();
  ASSERT_EQ(stored.size(), 1u) << "one binary for one program";
  const auto size = std::filesystem::file_size(stored[0]);
  const unsigned again = BuildProgram("cached", vs, fs);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(files().size(), 1u);
  {
    std::ofstream damage(stored[0], std::ios::binary | std::ios::trunc);
    damage << "CDPB" << std::string(40, 'x');
  }
  const unsigned rebuilt = BuildProgram("cached", vs, fs);
  EXPECT_NE(rebuilt, 0u);
  EXPECT_EQ(std::filesystem::file_size(stored[0]), size) << "stored again whole";
  const unsigned other = BuildProgram("other", vs, "out vec4 c;\nvoid main() { c = vec4(0.5); }\n");
  EXPECT_NE(other, 0u);
  EXPECT_EQ(files().size(), 2u) << "another source, another key";
  for (unsigned p : {first, again, rebuilt, other}) glDeleteProgram(p);
  SetProgramCacheDir("");
  std::filesystem::remove_all(dir);
}

// Each kind of context is made as asked and says which it is; the shaders' first line follows the
// context current, and a fragment shader with floats and a shadow sampler (which ES refuses without
// default precisions) builds on both.
TEST(RenderDisplay, MakesTheContextAskedForAndShadersFollowIt) {
  const struct {
    bool gles;
    const char* glsl;
  } kinds[] = {
      {false, "#version 330 core"}, {true, "#version 300 es"}, {false, "#version 330 core"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.glsl);
    DisplayOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = o.height = 64;
    o.gles = k.gles;
    std::unique_ptr<Display> display = Display::Open(o);
    ASSERT_TRUE(display) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
    EXPECT_EQ(display->Gles(), k.gles);
    EXPECT_EQ(display->GlVersion().starts_with("OpenGL ES"), k.gles) << display->GlVersion();
    EXPECT_STREQ(Display::GlslVersionLine(), k.glsl);
    const unsigned p = BuildProgram("kinds",
                                    "layout(location = 0) in vec3 aPosition;\n"
                                    "void main() { gl_Position = vec4(aPosition, 1.0); }\n",
                                    "uniform sampler2DShadow uMap;\nout vec4 c;\n"
                                    "void main() { c = vec4(texture(uMap, vec3(0.5)) * 0.5); }\n");
    EXPECT_NE(p, 0u);
    glDeleteProgram(p);
  }
}

TEST(RenderDisplay, ReportsBackgroundAndForwardsEvents) {
  DisplayOptions o;
  o.hidden = true;
  std::unique_ptr<Display> display = Display::Open(o);
  ASSERT_TRUE(display) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
  Display* display_ = display.get();
  std::vector<bool> changes;
  display_->onBackground = [&](bool bg) { changes.push_back(bg); };
  int heard = 0;
  display_->AddEventListener([&](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) ++heard;
  });
  auto send = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(display_->Window());
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  const struct {
    Uint8 event;
    bool background;
  } steps[] = {{SDL_WINDOWEVENT_MINIMIZED, true},
               {SDL_WINDOWEVENT_RESTORED, false},
               {SDL_WINDOWEVENT_FOCUS_LOST, true},
               {SDL_WINDOWEVENT_FOCUS_GAINED, false}};
  for (const auto& s : steps) {
    send(s.event);
    EXPECT_TRUE(display_->PumpEvents());
    EXPECT_EQ(display_->InBackground(), s.background) << int(s.event);
  }
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
  EXPECT_GE(heard, 4);
  // Losing focus while minimised is one trip to the background, not two.
  changes.clear();
  send(SDL_WINDOWEVENT_MINIMIZED);
  send(SDL_WINDOWEVENT_FOCUS_LOST);
  display_->PumpEvents();
  send(SDL_WINDOWEVENT_RESTORED);
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  display_->PumpEvents();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  display_->onBackground = nullptr;

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(display_->PumpEvents());
}

// An app event sent on another thread is acted on by the game's own thread, at its next
// PumpEvents: the game's state is never touched from elsewhere.
TEST(RenderDisplay, AppEventFromAnotherThreadIsServedOnTheGameThread) {
  DisplayOptions o;
  o.hidden = true;
  std::unique_ptr<Display> display = Display::Open(o);
  ASSERT_TRUE(display) << "no OpenGL display (run with SDL_VIDEODRIVER=offscreen)";
  const std::thread::id game = std::this_thread::get_id();
  std::vector<bool> changes;
  bool onGameThread = true;
  display->onBackground = [&](bool bg) {
    if (std::this_thread::get_id() != game) onGameThread = false;
    changes.push_back(bg);
  };
  std::thread ui([] {
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
  });
  ui.join();
  EXPECT_TRUE(changes.empty()) << "nothing happens on the sender's thread";
  display->PumpEvents();
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_TRUE(display->InBackground());
  std::thread back([] {
    SDL_Event e{};
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
  });
  back.join();
  display->PumpEvents();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(onGameThread);
  display->onBackground = nullptr;
}

TEST(RenderScreenshot, BadPathIsReportedNotFatal) {
  Log::Clear();
  const std::vector<uint8_t> pixels(4 * 4 * 4, 128);
  EXPECT_FALSE(WritePng("/nonexistent-folder/shot.png", 4, 4, pixels));
  EXPECT_EQ(Log::Count(LogLevel::Error, "screenshot: cannot write /nonexistent-folder/shot.png"),
            1);
  EXPECT_FALSE(WritePng("x.png", 4, 4, {}));
}

// Set-up work handed to the next frame runs once, after the scene's draws and before the
// overlays, and what it does to the GL state (a texture bound, the unpack alignment) leaves the
// picture as it is.
TEST_F(RenderPicture, SetUpWorkRunsOnceInTheNextFrameBeforeTheOverlays) {
  AddCamera(Vec3(0, 9, -9), Vec3(0, 0, 1));
  AddSun(Vec3(1, -1, 0), ShadowMode::Soft);
  AddMesh("Crate", Mesh::Box(Vec3(2, 2, 2)), {Material::Make({0.8f, 0.6f, 0.3f, 1})},
          Vec3(0, 1, 1));
  std::vector<std::string> order;
  renderer_->AddOverlay([&](int, int) { order.push_back("overlay"); });
  Draw(1);
  const std::vector<uint8_t> before = pixels_;
  GLuint texture = 0;
  renderer_->SetUpDuringNextFrame([&] {
    order.push_back("set-up");
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  });
  Draw(2);
  EXPECT_EQ(order, (std::vector<std::string>{"overlay", "set-up", "overlay", "overlay"}));
  EXPECT_EQ(pixels_, before);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace cd
