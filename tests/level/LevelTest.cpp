// Scene files: what a good file builds, and the one message a broken file is refused with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "fuzz/FuzzKinds.h"
#include "platform/app_platform/Files.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/level/Level.h"

namespace {

// Feeds scene text and files to the loader and checks the two possible outcomes: objects built in
// an engine, or one exact error string with the engine left empty. Text can be loaded in one call,
// or prepared first, even on another thread, and then built into an engine, and both routes have
// to agree. The same good scene below serves the direct, the prepared and the custom reader tests,
// so a change to its names or values has to be followed in each of them. The build list tests
// cover the step before that, turning a folder into scene paths.
const char* const kGood = R"({
  "assets": { "Big": { "type": "FuzzAsset", "size": 4, "label": "big" } },
  "objects": [
    { "name": "Road", "tag": "Player", "layer": 2, "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [
        { "type": "FuzzEverything", "b": true, "i": -7, "f": 2.5, "s": "text", "v2": [1, 2],
          "v3": [3, 4, 5], "c": "#ff000080", "mode": "b", "object": "/Road/Lane",
          "target": "/Road/Lane", "asset": "Big", "ints": [1, 2, 3],
          "objects": ["/Road", null, "/Plate"], "assets": ["Big"] } ],
      "children": [ { "name": "Lane", "active": false, "components": [ { "type": "FuzzTarget" } ] } ] } ],
  "templates": [
    { "name": "Plate", "components": [ { "type": "FuzzEverything", "object": "/Plate/Marker",
                                         "target": "/Road/Lane" } ],
      "children": [ { "name": "Marker" } ] } ]
})";

// A scene prepared on a loading thread, as the runner prepares its first scene.
cd::PreparedScene PrepareElsewhere(std::string_view json, const std::string& file) {
  // The async policy forces a real second thread, where the default could run the work on the
  // calling one. Capturing by reference holds because get() waits for the result before either
  // argument goes out of scope.
  return std::async(std::launch::async, [&] { return cd::PrepareSceneText(json, file); }).get();
}

// What a scene built: every object with its place and state, every component with its plain
// settings and where its references lead.
std::string Describe(const cd::GameObject& o) {
  // Works depth first, one line for the object, one for each component, then the children in
  // order. References are written as paths and never as addresses, so the texts of two separate
  // engines can be compared.
  std::ostringstream out;
  const cd::Vec3 p = o.LocalPosition();
  out << o.Path() << " tag=" << o.tag << " layer=" << o.layer << " active=" << o.ActiveSelf()
      << " at " << p.x << "," << p.y << "," << p.z << "\n";
  for (const auto& c : o.Components()) {
    out << "  " << c->type().name;
    for (const cd::FieldInfo& f : c->type().fields) {
      // The switch below reads the address as one single value, which a list field is not, so
      // lists are left out. The comparison of two descriptions therefore says nothing about
      // "ints", "objects" or "assets".
      if (f.isList) continue;
      const void* at = f.addr(c.get());
      out << " " << f.name << "=";
      switch (f.kind) {
        case cd::FieldKind::Bool:
          out << *static_cast<const bool*>(at);
          break;
        case cd::FieldKind::Int:
        case cd::FieldKind::Enum:
          // An enum is read through the same 32-bit integer as a whole number, so its stored
          // number is printed and not the word used in the scene file.
          out << *static_cast<const int32_t*>(at);
          break;
        case cd::FieldKind::Float:
          out << *static_cast<const float*>(at);
          break;
        case cd::FieldKind::String:
          out << *static_cast<const std::string*>(at);
          break;
        case cd::FieldKind::Object:
        case cd::FieldKind::Component: {
          // Any typed reference can be read through its RefBase part, because only the handle is
          // needed. The field's kind then decides the cast: an object prints its own path, a
          // component the path of the object that carries it.
          const cd::Handled* h = cd::Handled::Resolve(static_cast<const cd::RefBase*>(at)->handle);
          if (!h)
            out << "none";
          else if (f.kind == cd::FieldKind::Object)
            out << static_cast<const cd::GameObject*>(h)->Path();
          else
            out << static_cast<const cd::Component*>(h)->gameObject().Path();
          break;
        }
        default:
          // Vectors, colours and assets end up here, so two descriptions match even when such
          // values differ. A test that cares about one of them has to compare it directly.
          out << "?";
          break;
      }
    }
    out << "\n";
  }
  for (const cd::GameObject* child : o.Children()) out << Describe(*child);
  return out.str();
}
// Roots come first, then templates, whose first line gets a prefix so that a template can't pass
// for a live object with the same path. The order of both lists is part of the text.
std::string Describe(const cd::Engine& engine) {
  std::string s;
  for (const cd::GameObject* r : engine.Roots()) s += Describe(*r);
  for (const cd::GameObject* t : engine.Templates()) s += "template " + Describe(*t);
  return s;
}

}  // namespace

// Each setting in the scene has a value that is easy to tell from a default, and the checks go
// from the plain ones to references, which can only be right once all the objects exist: Road
// names its own child and a template that stands later in the file.
TEST(SceneFile, BuildsObjectsSettingsAndReferences) {
  cd::EngineRunner engine;
  std::string error;
  ASSERT_TRUE(cd::LoadSceneText(engine, kGood, "good.json", error)) << error;
  cd::GameObject* road = engine.FindPath("/Road");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->tag, "Player");
  EXPECT_EQ(road->layer, 2);
  EXPECT_EQ(road->Position(), cd::Vec3(1, 2, 3));
  // A turn of 90 degrees about y brings the forward axis onto +x, so its x is 1 up to the rounding
  // of the rotation.
  EXPECT_NEAR(road->Forward().x, 1, 1e-5);
  cd::GameObject* lane = engine.FindPath("/Road/Lane");
  // Lane is switched off in the file, yet it is found by path like an active object.
  EXPECT_FALSE(lane->ActiveSelf());

  auto* e = road->GetComponent<FuzzEverything>();
  EXPECT_TRUE(e->b);
  EXPECT_EQ(e->i, -7);
  EXPECT_EQ(e->f, 2.5f);
  EXPECT_EQ(e->s, "text");
  EXPECT_EQ(e->v2, cd::Vec2(1, 2));
  EXPECT_EQ(e->v3, cd::Vec3(3, 4, 5));
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(e->c.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(e->mode, FuzzEverything::B);
  EXPECT_EQ(e->object.get(), lane);
  // The file gives only an object's path. As the field wants a FuzzTarget, the reference leads to
  // that component on Lane and not to Lane itself.
  EXPECT_EQ(e->target.get(), lane->GetComponent<FuzzTarget>());
  ASSERT_TRUE(e->asset);
  EXPECT_EQ(e->asset->size, 4);
  EXPECT_EQ(e->ints, (std::vector<int32_t>{1, 2, 3}));
  // The null in the file keeps its place as an empty reference, so the list has three entries and
  // the template stays at index 2. A wrong size ends the test here, before the lines below index
  // past the end.
  ASSERT_EQ(e->objects.size(), 3u);
  EXPECT_EQ(e->objects[0].get(), road);
  EXPECT_FALSE(e->objects[1]);
  EXPECT_TRUE(e->objects[2]->IsTemplate());
  // Both fields name "Big" and must share one asset; a second one built with equal contents would
  // fail here.
  EXPECT_EQ(e->assets[0], e->asset);

  // A template's reference to its own part points to the copy's part; one outside stays.
  cd::GameObject* plate = engine.FindPath("/Plate");
  cd::GameObject* copy = engine.Spawn(*plate, {0, 0, 50}, cd::Quat(1, 0, 0, 0));
  auto* ce = copy->GetComponent<FuzzEverything>();
  EXPECT_EQ(ce->object.get(), copy->FindChild("Marker"));
  EXPECT_EQ(ce->target.get(), lane->GetComponent<FuzzTarget>());
}

// Each broken text goes through both routes, the direct load and the prepare and build pair.
// Messages are compared whole, so rewording one in the loader means changing its line in the table
// too.
TEST(SceneFile, ABrokenFileIsRefusedWithItsNamePlaceAndWhatWasExpected) {
  struct Case {
    const char* json;
    const char* message;  // the whole message after "bad.json: "
  };
  // A place is the path of keys and list indexes down to the fault, while text that fails to parse
  // has only a line and column. The first case is 28 characters long, so its end is reported at
  // column 29. The number cases sit just past a type's range: 1e400 is beyond a double and fails
  // in the parser, at column 42 where it begins; 1e39 fits a double but no 32-bit float, so it
  // gets a place; 2147483648 is one more than the largest 32-bit integer.
  const Case cases[] = {
      {R"({"objects": [ {"name": "a", )",
       "not valid JSON: line 1, column 29: syntax error while parsing object key - unexpected end "
       "of input; expected string literal"},
      {R"([1, 2])", "/: expected a scene: an object with \"objects\", got a list"},
      {R"({"objetcs": []})",
       "/objetcs: unknown key; expected \"name\", \"assets\", \"objects\" or \"templates\""},
      {R"({"objects": [ {"tag": "x"} ]})", "/objects/0: expected \"name\": a text"},
      {R"({"objects": [ {"name": "a", "position": [1, 2]} ]})",
       "/objects/0/position: expected a list of 3 numbers, got a list"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "Nope"} ]} ]})",
       "/objects/0/components/0/type: unknown component kind \"Nope\""},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzTarget", "x": 1} ]} ]})",
       "/objects/0/components/0/x: unknown setting of FuzzTarget (it has no settings)"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "i": 1.5} ]} ]})",
       "/objects/0/components/0/i: expected a whole number, got a number with a fraction"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "i": 3000000000} ]} ]})",
       "/objects/0/components/0/i: expected a whole number that fits in 32 bits"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "b": 1} ]} ]})",
       "/objects/0/components/0/b: expected true or false, got a whole number"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "mode": "c"} ]} ]})",
       "/objects/0/components/0/mode: expected one of a, b, got \"c\""},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "c": "#12"} ]} ]})",
       "/objects/0/components/0/c: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#12\""},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "object": "/b"} ]} ]})",
       "/objects/0/components/0/object: expected the path of an object of this scene, got \"/b\", "
       "which names nothing"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "target": "/a"} ]} ]})",
       "/objects/0/components/0/target: expected an object with a FuzzTarget component, \"/a\" has "
       "none"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "ints": [1, "2"]} ]} ]})",
       "/objects/0/components/0/ints/1: expected a whole number, got a text"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "asset": "X"} ]} ]})",
       "/objects/0/components/0/asset: expected the name of an asset of this scene, got \"X\", "
       "which "
       "is not one"},
      {R"({"assets": {"X": {"type": "Paint"}}})", "/assets/X/type: unknown asset kind \"Paint\""},
      {R"({"objects": [ {"name": "a", "children": [ {"name": "b", "active": "yes"} ]} ]})",
       "/objects/0/children/0/active: expected true or false, got a text"},
      // A component is checked for its kind before any reference looks into it.
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "target": "/b"} ]},
                        {"name": "b", "components": [ {"x": 1} ]} ]})",
       "/objects/1/components/0: expected \"type\": the kind of component"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "target": "/b"} ]},
                        {"name": "b", "components": [ 3 ]} ]})",
       "/objects/1/components/0: expected a component: an object with \"type\", got a whole "
       "number"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": 7} ]} ]})",
       "/objects/0/components/0/type: expected the kind of component as a text, got a whole "
       "number"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "f": "fast"} ]} ]})",
       "/objects/0/components/0/f: expected a number, got a text"},
      // Numbers that do not fit: beyond a double, beyond a 32-bit float.
      {R"({"objects": [ {"name": "a", "position": [1e400, 0, 0]} ]})",
       "not valid JSON: line 1, column 42: the number 1e400 is too large for any number type"},
      {R"({"objects": [ {"name": "a", "position": [1e39, 0, 0]} ]})",
       "/objects/0/position/0: expected a number that fits a 32-bit float (at most 3.4e38 either "
       "way)"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "f": -1e39} ]} ]})",
       "/objects/0/components/0/f: expected a number that fits a 32-bit float (at most 3.4e38 "
       "either way)"},
      {R"({"assets": {"X": {"type": "FuzzAsset", "size": 5e38}}})",
       "/assets/X/size: expected a number that fits a 32-bit float (at most 3.4e38 either way)"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "ints": [2147483648]} ]} ]})",
       "/objects/0/components/0/ints/0: expected a whole number that fits in 32 bits"},
      // Names may repeat, but a reference must name one object.
      {R"({"objects": [ {"name": "AIcar"}, {"name": "AIcar"},
                        {"name": "s", "components": [ {"type": "FuzzEverything", "object": "/AIcar"} ]} ]})",
       "/objects/2/components/0/object: expected the path of one object, \"/AIcar\" names 2 (at "
       "/objects/0 and /objects/1)"},
      {R"({"templates": [ {"name": "T", "children": [ {"name": "w"}, {"name": "w"} ]} ],
           "objects": [ {"name": "s", "components": [ {"type": "FuzzEverything", "objects": ["/T/w"]} ]} ]})",
       "/objects/0/components/0/objects/0: expected the path of one object, \"/T/w\" names 2 (at "
       "/templates/0/children/0 and /templates/0/children/1)"},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so that the object count below can only come from this text.
    cd::EngineRunner engine;
    std::string error;
    EXPECT_FALSE(cd::LoadSceneText(engine, c.json, "bad.json", error)) << c.json;
    EXPECT_EQ(error, std::string("bad.json: ") + c.message) << c.json;
    // Faults deep in the file, such as a bad reference in the third object, must also leave
    // nothing behind, so no object may be kept from before the fault was found.
    EXPECT_EQ(engine.ObjectCount(), 0u) << "a refused file builds nothing: " << c.json;
    // Prepared on a loading thread, the file is refused with the same message, when it is built.
    cd::PreparedScene ahead = PrepareElsewhere(c.json, "bad.json");
    // Preparing needs no engine and returns its failure inside the prepared scene. The message
    // comes out only when BuildScene is called, and must equal the one from the direct load, file
    // name included.
    cd::EngineRunner later;
    std::string laterError;
    EXPECT_FALSE(cd::BuildScene(later, ahead, laterError)) << c.json;
    EXPECT_EQ(laterError, error) << c.json;
    EXPECT_EQ(later.ObjectCount(), 0u) << c.json;
  }
}

// Two engines are filled from the same text by the two routes and compared through Describe.
// Building consumes the prepared scene, so one prepared scene can fill one engine once.
TEST(SceneFile, APreparedSceneBuildsWhatALoadBuildsAndOnlyOnce) {
  cd::EngineRunner direct, ahead;
  std::string error;
  ASSERT_TRUE(cd::LoadSceneText(direct, kGood, "good.json", error)) << error;
  cd::PreparedScene scene = PrepareElsewhere(kGood, "good.json");
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  ASSERT_TRUE(cd::BuildScene(ahead, scene, error)) << error;
  // Two empty descriptions would be equal as well, so this first makes sure that the text holds a
  // nested object.
  EXPECT_NE(Describe(direct).find("/Road/Lane"), std::string::npos);
  EXPECT_EQ(Describe(ahead), Describe(direct));
  // Describe prints only a question mark for an asset, so its contents are checked here by
  // themselves.
  EXPECT_EQ(ahead.FindPath("/Road")->GetComponent<FuzzEverything>()->asset->label, "big");

  // Used up: a second build is refused and adds nothing.
  const size_t objects = ahead.ObjectCount();
  EXPECT_FALSE(scene.Ok());
  // The scene still knows its file name after it has been used up, which is how the message can
  // begin with it. The count taken above shows that the refusal left the engine's objects as they
  // were.
  EXPECT_FALSE(cd::BuildScene(ahead, scene, error));
  EXPECT_EQ(error, "good.json: built already");
  EXPECT_EQ(ahead.ObjectCount(), objects);

  // A file that cannot be read is refused as LoadSceneFile refuses it.
  cd::PreparedScene missing = cd::PrepareSceneFile("/nonexistent/level.json");
  EXPECT_FALSE(cd::BuildScene(ahead, missing, error));
  EXPECT_EQ(error, "/nonexistent/level.json: cannot be read");
}

// The counterpart of the "/AIcar" case among the broken files: the same two names are accepted
// here, since no path has to choose between them.
TEST(SceneFile, RepeatedNamesLoadWhileNothingReferencesThem) {
  cd::Engine engine;
  std::string error;
  EXPECT_TRUE(cd::LoadSceneText(engine, R"({"objects": [ {"name": "AIcar"}, {"name": "AIcar"} ]})",
                                "cars.json", error))
      << error;
  EXPECT_EQ(engine.Roots().size(), 2u);
}

TEST(SceneFile, EveryLimitIsHeldWithThePlaceThatBreaksIt) {
  // Joins n copies with the glue between them and none in front: "1" three times gives "1,1,1",
  // and "/0" with an empty glue gives "/0/0/0". The reserve counts one extra character per copy,
  // enough for the default comma.
  auto repeat = [](const std::string& part, size_t n, const char* glue = ",") {
    std::string s;
    s.reserve((part.size() + 1) * n);
    for (size_t i = 0; i < n; ++i) s += (i ? glue : "") + part;
    return s;
  };
  // Half the object limit for each of two parents keeps both child lists below the list limit, so
  // the object limit is the one that breaks. The first parent and its children make 50001 objects
  // and the second parent 50002; its child at index 49998 is the 49999th, which makes 100001.
  const size_t half = cd::SceneLimits::kObjects / 2;
  struct Case {
    std::string json;
    std::string message;
  };
  // Each text breaks one limit and has to be named at the first entry beyond it. For nesting, five
  // levels enclose "ints", whose own list is the sixth, so 251 further steps of "/0" reach level
  // 257, the first past 256. The blank text is one byte too long and must be refused for its size,
  // not for being invalid JSON.
  const Case cases[] = {
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "ints": [)" +
           repeat("1", cd::SceneLimits::kListEntries + 1) + "]} ]} ]}",
       "/objects/0/components/0/ints: a list of more than 100000 entries"},
      {R"({"assets": {)" +
           [] {
             std::string s;
             // The loop runs up to and including the limit, which gives 100001 entries, one too
             // many. The number in each name keeps the keys distinct, as a repeated key might not
             // count as another entry.
             for (size_t i = 0; i <= cd::SceneLimits::kListEntries; ++i)
               s += (i ? ",\"a" : "\"a") + std::to_string(i) + R"(": {"type": "FuzzAsset"})";
             return s;
           }() +
           "}}",
       "/assets: an object of more than 100000 entries"},
      {R"({"objects": [ {"name": "a", "children": [)" + repeat(R"({"name": "c"})", half) +
           R"(]}, {"name": "b", "children": [)" + repeat(R"({"name": "c"})", half) + "]} ]}",
       "/objects/1/children/49998: more than 100000 objects in one scene"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "FuzzEverything", "ints": )" +
           std::string(300, '[') + std::string(300, ']') + "} ]} ]}",
       "/objects/0/components/0/ints" + repeat("/0", cd::SceneLimits::kJsonDepth - 5, "") +
           ": lists and objects nested deeper than 256 levels"},
      {std::string(cd::SceneLimits::kFileBytes + 1, ' '),
       "larger than the 16 MiB a scene file may hold"},
  };
  for (const Case& c : cases) {
    cd::Engine engine;
    std::string error;
    EXPECT_FALSE(cd::LoadSceneText(engine, c.json, "big.json", error));
    EXPECT_EQ(error, "big.json: " + c.message);
    EXPECT_EQ(engine.ObjectCount(), 0u);
  }
}

TEST(SceneFile, OnlyRegularFilesWithinTheLimitAreRead) {
  const auto dir = std::filesystem::temp_directory_path() / "cd_read_limits";
  std::filesystem::create_directories(dir);
  const std::string small = (dir / "small.json").string();
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before it is read below.
  std::ofstream(small) << "{\"objects\": []}";
  std::string text, error;
  EXPECT_TRUE(cd::ReadTextFile(small, text, error, 64)) << error;
  EXPECT_EQ(text, "{\"objects\": []}");
  EXPECT_FALSE(cd::ReadTextFile(small, text, error, 8));
  // The text is 15 bytes, within 64 but over 8. The message gives the limit in whole MiB, so 8
  // bytes show as 0.
  EXPECT_EQ(error, small + ": larger than the 0 MiB a file of level data may hold");
  // These are told apart by what kind of file they are and not by reading them: /dev/zero would
  // never come to an end and /dev/null would look like an empty file.
  for (const char* path : {"/dev/zero", "/dev/null", "/tmp"}) {
    EXPECT_FALSE(cd::ReadTextFile(path, text, error)) << path;
    EXPECT_EQ(error, std::string(path) + ": cannot be read (not a regular file)");
  }
  cd::Engine engine;
  EXPECT_FALSE(cd::LoadSceneFile(engine, "/dev/zero", error));
}

TEST(SceneFile, DeepNestingIsRefusedNotOverflowed) {
  std::string json = R"({"objects": [)";
  // Each object opens two JSON levels, itself and its list of children. A hundred of them with the
  // outer two make 202, below the 256 levels allowed for JSON, so it is the limit of 64 nested
  // objects that refuses this text.
  for (int i = 0; i < 100; ++i) json += R"({"name": "n", "children": [)";
  for (int i = 0; i < 100; ++i) json += "]}";
  json += "]}";
  cd::EngineRunner engine;
  std::string error;
  EXPECT_FALSE(cd::LoadSceneText(engine, json, "deep.json", error));
  EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
}

TEST(BuildList, ListsScenesBesideItAndRefusesPathsThatLeave) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("cd_build_list_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    bool ok;
  };
  // Only the first list is good. The others climb out of the folder, start from the root, hold a
  // number, lack the "scenes" key, break off early, or carry a number too large for a double under
  // a key that has nothing to do with scenes.
  for (const Case c :
       {Case{R"({"scenes": ["a.json", "b.json"]})", true},
        Case{R"({"scenes": ["../secret.json"]})", false},
        Case{R"({"scenes": ["/etc/passwd"]})", false}, Case{R"({"scenes": [3]})", false},
        Case{R"({"levels": []})", false}, Case{R"({"scenes": [)", false},
        Case{R"({"scenes": ["a.json"], "x": 1e999})", false}}) {
    std::ofstream(dir / "build.json") << c.text;
    cd::BuildList b;
    std::string error;
    EXPECT_EQ(cd::LoadBuildList(dir.string(), b, error), c.ok) << c.text;
    if (c.ok) {
      // Neither scene file is written by this test, so a list loads without its scenes being
      // there. An index past the end gives an empty path instead of failing.
      EXPECT_EQ(b.PathOf(1), (dir / "b.json").string());
      EXPECT_EQ(b.PathOf(2), "");
    } else {
      // The 12 is the length of "build.json: ", so what remains is the message after the file
      // name. Each rfind with position 0 asks whether that remainder begins with the given words.
      const std::string after = error.substr(error.find("build.json: ") + 12);
      EXPECT_TRUE(after.rfind("/scenes", 0) == 0 || after.rfind("not valid JSON: line 1", 0) == 0 ||
                  after.rfind("expected {", 0) == 0)
          << "a place, or the shape expected: " << error;
    }
  }

  // A symbolic link is followed to where it really leads: inside the folder it is a scene,
  // outside it (a device, another folder) it is refused.
  namespace fs = std::filesystem;
  const auto outside = fs::temp_directory_path() / "cd_build_list_outside.json";
  std::ofstream(outside) << "{}";
  std::ofstream(dir / "real.json") << "{}";
  struct Link {
    const char* name;
    fs::path target;
    bool ok;
  };
  for (const Link& l : {Link{"inside.json", dir / "real.json", true},
                        Link{"zero.json", "/dev/zero", false}, Link{"out.json", outside, false}}) {
    // create_symlink throws when the name is taken, as it is after an earlier run in the same
    // folder. Removing a link leaves its target alone.
    fs::remove(dir / l.name);
    fs::create_symlink(l.target, dir / l.name);
    // The link is second in the list, after a plain scene, which is why the refusal below names
    // /scenes/1.
    std::ofstream(dir / "build.json") << R"({"scenes": ["real.json", ")" << l.name << R"("]})";
    cd::BuildList b;
    std::string error;
    EXPECT_EQ(cd::LoadBuildList(dir.string(), b, error), l.ok) << l.name;
    if (l.ok) {
      // The path kept is the one the link leads to and not the link's own. It is compared in
      // canonical form because the temporary folder may itself be reached through a link.
      EXPECT_EQ(b.PathOf(1), fs::canonical(dir / "real.json").string());
    } else {
      EXPECT_EQ(error, (dir / "build.json").string() + ": /scenes/1: \"" + l.name +
                           "\" leads outside the levels folder");
    }
  }
}

// On a phone the levels are no files but assets of the package: the build list and the scenes
// are read through the reader the app sets, and a missing one is reported as a missing file is.
TEST(BuildList, LevelsComeThroughTheReaderTheAppSets) {
  const std::map<std::string, std::string> assets = {
      {"levels/build.json", R"({"scenes": ["good.json"]})"}, {"levels/good.json", kGood}};
  int reads = 0;
  // The reader is set for the whole program and this one holds references to locals of the test,
  // so it must be replaced before they go away. Returning false stands for a file that can't be
  // read.
  cd::SetTextFileReader([&](const std::string& path, std::string& text) {
    ++reads;
    const auto it = assets.find(path);
    if (it == assets.end()) return false;
    text = it->second;
    return true;
  });
  cd::BuildList b;
  std::string error;
  ASSERT_TRUE(cd::LoadBuildList("levels", b, error)) << error;
  cd::Engine engine;
  EXPECT_TRUE(cd::LoadSceneFile(engine, b.PathOf(0), error)) << error;
  EXPECT_NE(engine.Find("Road"), nullptr);
  EXPECT_FALSE(cd::LoadSceneFile(engine, "levels/missing.json", error));
  EXPECT_EQ(error, "levels/missing.json: cannot be read");
  // One read each for the build list, the good scene and the missing one: listing a scene doesn't
  // read it, and a failed read isn't tried again.
  EXPECT_EQ(reads, 3);

  // SDL's reader, which opens a phone's assets, reads the game's real levels on the desktop,
  // byte for byte.
  cd::SetTextFileReader(cd::ReadThroughSdl);
  ASSERT_TRUE(cd::LoadBuildList(CD_SOURCE_DIR "/levels", b, error)) << error;
  std::string throughSdl;
  ASSERT_TRUE(cd::ReadTextFile(b.PathOf(1), throughSdl, error)) << error;
  std::stringstream plain;
  // Binary mode keeps line ends as they are on disk, which a comparison byte for byte depends on.
  plain << std::ifstream(b.PathOf(1), std::ios::binary).rdbuf();
  EXPECT_GT(throughSdl.size(), 16384u) << "more than one read's worth";
  EXPECT_EQ(throughSdl, plain.str());
  EXPECT_FALSE(cd::ReadTextFile(CD_SOURCE_DIR "/levels/none.json", throughSdl, error));
  cd::SetTextFileReader(nullptr);
  EXPECT_TRUE(cd::LoadBuildList(CD_SOURCE_DIR "/levels", b, error)) << "plain files again";
}

// The corpus has no expected results, so the test holds each input to a rule instead: either it
// loads, or there is a message and an empty engine.
TEST(FuzzCorpus, EveryInputIsAcceptedOrRefusedWithAMessage) {
  const std::filesystem::path corpus = std::filesystem::path(CD_SOURCE_DIR) / "fuzz" / "corpus";
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    cd::EngineRunner engine;
    std::string error;
    const bool ok = cd::LoadSceneText(engine, ss.str(), entry.path().filename().string(), error);
    if (!ok) {
      EXPECT_FALSE(error.empty()) << entry.path();
      EXPECT_EQ(engine.ObjectCount(), 0u) << entry.path();
    } else {
      // Starting and updating the components happens in frames, so an accepted scene runs a few of
      // them to bring out a crash that loading alone would miss.
      for (int i = 0; i < 3; ++i) engine.Frame(0.02);
    }
    ++n;
  }
  // An empty corpus folder would skip the loop and pass without testing anything.
  EXPECT_GT(n, 0);
}
