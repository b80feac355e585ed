#pragma once
// Component and asset kinds that hold one setting of every kind, so that fuzzed scene files reach
// every branch of the loader.
#include <string>
#include <vector>

#include "platform/core/AssetType.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

struct FuzzAsset : cd::Asset {
  static constexpr const char* kTypeName = "FuzzAsset";
  float size = 1;
  std::string label;
  static void Declare(cd::Fields<FuzzAsset>& f) {
    f.Add("size", &FuzzAsset::size).Add("label", &FuzzAsset::label);
  }
};

struct FuzzTarget : cd::Component {
  CD_COMPONENT(FuzzTarget)
};

struct FuzzEverything : cd::Component {
  CD_COMPONENT(FuzzEverything)
  enum Mode { A, B };
  bool b = false;
  int32_t i = 0;
  float f = 0;
  std::string s;
  cd::Vec2 v2{0};
  cd::Vec3 v3{0};
  cd::Color c;
  int mode = A;
  cd::Ref<cd::GameObject> object;
  cd::Ref<FuzzTarget> target;
  std::shared_ptr<FuzzAsset> asset;
  std::vector<int32_t> ints;
  std::vector<cd::Ref<cd::GameObject>> objects;
  std::vector<std::shared_ptr<FuzzAsset>> assets;
  static void Declare(cd::Fields<FuzzEverything>& f) {
    f.Add("b", &FuzzEverything::b).Add("i", &FuzzEverything::i).Add("f", &FuzzEverything::f);
    f.Add("s", &FuzzEverything::s).Add("v2", &FuzzEverything::v2).Add("v3", &FuzzEverything::v3);
    f.Add("c", &FuzzEverything::c).Enum("mode", &FuzzEverything::mode, {{"a", A}, {"b", B}});
    f.Add("object", &FuzzEverything::object).Add("target", &FuzzEverything::target);
    f.Add("asset", &FuzzEverything::asset).Add("ints", &FuzzEverything::ints);
    f.Add("objects", &FuzzEverything::objects).Add("assets", &FuzzEverything::assets);
  }
};

// Copies an object when it starts, `count` times, and again every frame with `everyFrame`: the
// pattern of the game's pools and spawners, so that fuzzed files reach the copying budgets.
struct FuzzSpawner : cd::Component {
  CD_COMPONENT(FuzzSpawner)
  cd::Ref<cd::GameObject> source;
  int32_t count = 1;
  bool everyFrame = false;
  bool underSelf = false;  // copies go under this object instead of the scene root
  int32_t made = 0;
  static void Declare(cd::Fields<FuzzSpawner>& f) {
    f.Add("source", &FuzzSpawner::source).Add("count", &FuzzSpawner::count);
    f.Add("everyFrame", &FuzzSpawner::everyFrame).Add("underSelf", &FuzzSpawner::underSelf);
  }
  void OnActivate() override { Copy(); }
  void OnFrameTick() override {
    if (everyFrame) Copy();
  }
  void Copy();
};
