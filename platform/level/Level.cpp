/*
 * Turns a JSON scene text into live objects in an engine, or into one error message naming the
 * file and the place. The text first passes a streaming limits check, then is parsed into a
 * document whose keys and assets a Loader checks. BuildScene later checks objects and components,
 * creates them all, and fills in their fields last. Since creation waits for the checks, a scene
 * they refuse adds no objects to the engine. The build list goes through the same reading and
 * limits code, and its names become the paths that the scene builder loads.
 */
#include "platform/level/Level.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "platform/core/AssetType.h"
#include "platform/core/Log.h"

namespace cd {
namespace {

using json = nlohmann::json;
constexpr int kMaxDepth = SceneLimits::kObjectDepth;

// Thrown inside the loader only; LoadSceneText turns it into the one message.
struct Refusal {
  // A JSON pointer to the faulty value, such as "/objects/0/name"; empty means the document
  // itself, which Refused prints as "/".
  std::string where;
  std::string what;
};

// Names the type in a level author's words, for the "got ..." half of a message.
std::string KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a whole number";
    case json::value_t::number_float:
      return "a number with a fraction";
    case json::value_t::string:
      return "a text";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

[[noreturn]] void Refuse(const std::string& where, const std::string& expected, const json& got) {
  throw Refusal{where, "expected " + expected + ", got " + KindOf(got)};
}

// A key containing a slash would otherwise read as two steps of the pointer: "a/b~c" becomes
// "a~1b~0c".
std::string Escape(std::string_view key) {  // JSON pointer escaping
  std::string s;
  for (char c : key) {
    if (c == '~')
      s += "~0";
    else if (c == '/')
      s += "~1";
    else
      s += c;
  }
  return s;
}

float Number(const json& v, const std::string& where) {
  // JSON whole numbers reach about 1.8e19 at most, well inside a float's range, so only the
  // fractional kind needs the size test below; 1e39 is refused there.
  if (!v.is_number()) Refuse(where, "a number", v);
  // Settings are 32-bit floats: a larger number would become infinity without a word.
  if (v.is_number_float() && !(std::fabs(v.get<double>()) <= double(FLT_MAX)))
    throw Refusal{where, "expected a number that fits a 32-bit float (at most 3.4e38 either way)"};
  return v.get<float>();
}

template <int N>
glm::vec<N, float> Vector(const json& v, const std::string& where) {
  // Used to check and to convert: the first pass throws the result away, and the build pass calls
  // it again with an empty `where`, as nothing can be refused by then.
  if (!v.is_array() || v.size() != N)
    Refuse(where, "a list of " + std::to_string(N) + " numbers", v);
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = Number(v[i], where + "/" + std::to_string(i));
  return out;
}

Color ColourOf(const json& v, const std::string& where) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // The digits are checked before std::stoi sees them, because Refused does not catch what stoi
    // throws. The search starts after the '#', so a second one is refused.
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok)
      throw Refusal{where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\""};
    // Two hex digits become 0 to 1: in "#FF8000", FF gives 1, 80 gives 128 / 255 = 0.502, and 00
    // gives 0. Without an alpha pair the colour is opaque.
    auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    Refuse(where, "a colour: a list of 3 or 4 numbers from 0 to 1, or \"#RRGGBB\"", v);
  Color c;
  c.r = Number(v[0], where + "/0");
  c.g = Number(v[1], where + "/1");
  c.b = Number(v[2], where + "/2");
  if (v.size() == 4) c.a = Number(v[3], where + "/3");
  return c;
}

// A first pass over the text that holds it to the limits before any of it is built into a
// document: lists and nesting stay bounded, and every syntax error gets its line and column.
class LimitsCheck {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // Only a view of the text is kept, so the text must outlive the check. The parser calls the
  // handlers below in file order, and one that returns false stops the parse with the reason in
  // `message`.
  explicit LimitsCheck(std::string_view text) : text_(text) {}

  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(number_integer_t) { return Value(); }
  bool number_unsigned(number_unsigned_t) { return Value(); }
  bool number_float(number_float_t, const string_t&) { return Value(); }
  bool string(string_t&) { return Value(); }
  bool binary(binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(false); }
  bool key(string_t& k) {
    // An object's entries are counted by key, so a key written twice counts twice. The pointer
    // leaves out the last level because the object as a whole is at fault, not one of its keys.
    if (++stack_.back().entries > SceneLimits::kListEntries) {
      message = Pointer(stack_.size() - 1) + ": an object of more than " +
                std::to_string(SceneLimits::kListEntries) + " entries";
      return false;
    }
    // Remembered so that a fault inside the value that follows can name this key.
    stack_.back().key = k;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& ex) {
    // nlohmann's own message carries the line and column for syntax errors; a number too large
    // for a double does not, so the place is worked out from the byte offset.
    const std::string what = ex.what();
    const size_t at = what.find("line ");
    if (at != std::string::npos) {
      message = "not valid JSON: " + what.substr(at);
    } else {
      size_t line = 1, column = 1;
      // The token's start is its end less its length. With position 11 and the number 1e999, `end`
      // is 6, and on the first line that is reported as column 7. The two min calls keep the
      // subtraction from wrapping and the loop inside the text.
      const size_t end = std::min(position - std::min(position, token.size()), text_.size());
      for (size_t i = 0; i < end; ++i) {
        if (text_[i] == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      message = "not valid JSON: line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": the number " +
                (token.size() > 40 ? token.substr(0, 37) + "..." : token) +
                " is too large for any number type";
    }
    return false;
  }

  std::string message;  // empty when the text is within the limits

 private:
  // An open list or object. `key` is the latest key and is used only for objects; `entries` counts
  // what has begun so far, the current entry included.
  struct Level {
    bool list;
    size_t entries = 0;
    std::string key;
  };

  // The JSON pointer of the value the first `levels` open lists and objects lead to.
  std::string Pointer(size_t levels) const {
    std::string p;
    for (size_t i = 0; i < levels; ++i) {
      const Level& l = stack_[i];
      // The current entry is already counted, so its index is one less: with entries at 3 the step
      // is "/2".
      p += "/" + (l.list ? std::to_string(l.entries - 1) : Escape(l.key));
    }
    return p.empty() ? "/" : p;
  }
  bool Value() {
    // Only list entries are counted here; the value of an object's key was counted by key()
    // already.
    if (stack_.empty() || !stack_.back().list) return true;
    if (++stack_.back().entries <= SceneLimits::kListEntries) return true;
    message = Pointer(stack_.size() - 1) + ": a list of more than " +
              std::to_string(SceneLimits::kListEntries) + " entries";
    return false;
  }
  bool Open(bool list) {
    // The new list or object is first counted as an entry of its parent, so the pointer in the
    // message below includes its own index.
    if (!Value()) return false;
    // Tested before the push, so the stack holds at most kJsonDepth levels.
    if (int(stack_.size()) >= SceneLimits::kJsonDepth) {
      message = Pointer(stack_.size()) + ": lists and objects nested deeper than " +
                std::to_string(SceneLimits::kJsonDepth) + " levels";
      return false;
    }
    stack_.push_back(Level{list});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  std::vector<Level> stack_;
};

// Checks one scene and then builds it. The calls must come in the order CheckHead, CheckObjects,
// Build, because each relies on tables the one before has filled. Those tables hold pointers into
// the JSON document, so the same document must be passed each time and must neither change nor
// move in between.
class Loader {
 public:
  explicit Loader(std::string file) : file_(std::move(file)) {}

  // Everything is checked before anything is built, in this order. The first part, the file's
  // keys and its assets (sounds synthesised, meshes built), makes no scene objects, components or
  // handles: a loading thread may run it. The rest runs on the engine's thread.
  void CheckHead(const json& root) {
    if (!root.is_object()) Refuse("", "a scene: an object with \"objects\"", root);
    for (const auto& [key, v] : root.items())
      if (key != "assets" && key != "objects" && key != "templates" && key != "name")
        throw Refusal{"/" + Escape(key),
                      "unknown key; expected \"name\", \"assets\", \"objects\" or \"templates\""};
    // Assets come first because component settings are later checked against the assets found
    // here.
    if (root.contains("assets")) CheckAssets(root["assets"]);
  }

  void CheckObjects(const json& root) {
    // Stands in for a missing key, so a scene without objects or templates passes as one with
    // empty lists.
    const json empty = json::array();
    const json& objects = root.contains("objects") ? root["objects"] : empty;
    const json& templates = root.contains("templates") ? root["templates"] : empty;
    if (!objects.is_array()) Refuse("/objects", "a list of objects", objects);
    if (!templates.is_array()) Refuse("/templates", "a list of objects", templates);
    // Templates and objects go into the same table of paths, so a reference may name either, and a
    // path used in both lists is ambiguous. All are indexed before a reference is checked, which
    // lets one point further down the file.
    for (size_t i = 0; i < templates.size(); ++i)
      Index(templates[i], "/templates/" + std::to_string(i), "", 0);
    for (size_t i = 0; i < objects.size(); ++i)
      Index(objects[i], "/objects/" + std::to_string(i), "", 0);
    // In the order of the file, so that of several faults the first is the one named.
    for (const PathEntry& entry : order_) CheckComponents(*entry.object, entry.where);
  }

  // Everything is known to be well formed: build.
  void Build(Engine& engine, const json& root) {
    engine_ = &engine;
    const json empty = json::array();
    const json& objects = root.contains("objects") ? root["objects"] : empty;
    const json& templates = root.contains("templates") ? root["templates"] : empty;
    for (size_t i = 0; i < templates.size(); ++i) Build(templates[i], nullptr, true, "");
    for (size_t i = 0; i < objects.size(); ++i) Build(objects[i], nullptr, false, "");
    // Fields wait until all objects and components exist, since a reference may name an object
    // that comes later in the file.
    for (auto& [component, written] : pendingFields_) Fill(*component, *written);
    engine_ = nullptr;
  }

 private:
  struct PathEntry {
    const json* object;
    std::string where;
  };

  // Pass 1: check -----------------------------------------------------------------------------

  void CheckAssets(const json& assets) {
    if (!assets.is_object()) Refuse("/assets", "an object of named assets", assets);
    for (const auto& [name, a] : assets.items()) {
      const std::string where = "/assets/" + Escape(name);
      if (!a.is_object() || !a.contains("type") || !a["type"].is_string())
        throw Refusal{where, "expected an asset: an object with \"type\""};
      const std::string type = a["type"].get<std::string>();
      const AssetType* t = AssetRegistry::Find(type);
      if (!t) throw Refusal{where + "/type", "unknown asset kind \"" + type + "\""};
      // The asset belongs to the loader from here on; if a later setting is refused, it is dropped
      // and never reaches a scene.
      std::shared_ptr<Asset> asset = t->create();
      asset->name = name;
      for (const auto& [key, v] : a.items()) {
        if (key == "type") continue;
        const FieldInfo* f = nullptr;
        for (const FieldInfo& fi : t->fields)
          if (fi.name == key) f = &fi;
        if (!f)
          throw Refusal{where + "/" + Escape(key),
                        "unknown setting of " + type + Expected(t->fields)};
        CheckValue(*f, v, where + "/" + Escape(key));
        // Refused by kind, so even null is not accepted: the scene's objects do not exist yet when
        // assets are made.
        if (f->kind == FieldKind::Object || f->kind == FieldKind::Component ||
            f->kind == FieldKind::Asset)
          throw Refusal{where + "/" + Escape(key),
                        "assets cannot reference scene objects or other assets"};
        SetValue(*f, f->addr(asset.get()), v);
      }
      // Runs after the loop, so it sees all the settings the file gives.
      if (t->prepare) t->prepare(*asset);
      assets_[name] = std::move(asset);
    }
  }

  static std::string Expected(const std::vector<FieldInfo>& fields) {
    if (fields.empty()) return " (it has no settings)";
    std::string s = "; expected one of";
    // Gives a tail such as: expected one of "speed", "mass". The message then shows the author
    // what could have been written.
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? ", \"" : " \"") + fields[i].name + "\"";
    return s;
  }

  // Checks the shape of one object and its children and records where each one is. Setting values
  // inside components are left to CheckComponents, which needs the complete table of paths.
  void Index(const json& o, const std::string& where, const std::string& parentPath, int depth) {
    // Roots have depth 0. The test comes before anything else, so it also bounds the recursion of
    // this method and of Build.
    if (depth > kMaxDepth) throw Refusal{where, "objects are nested deeper than 64 levels"};
    if (!o.is_object()) Refuse(where, "an object", o);
    if (!o.contains("name") || !o["name"].is_string())
      throw Refusal{where, "expected \"name\": a text"};
    static const char* const kKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                        "rotation", "scale", "components", "children"};
    for (const auto& [key, v] : o.items()) {
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known)
        throw Refusal{where + "/" + Escape(key),
                      "unknown key; expected name, tag, layer, active, position, rotation, scale, "
                      "components or children"};
    }
    // Counted across templates, objects and all their children together.
    if (++objectCount_ > SceneLimits::kObjects)
      throw Refusal{where,
                    "more than " + std::to_string(SceneLimits::kObjects) + " objects in one scene"};
    // Built from names, unlike `where`, which is built from positions: a Panel under a root Canvas
    // has the path "/Canvas/Panel" and may sit at "/objects/0/children/2".
    const std::string path = parentPath + "/" + o["name"].get<std::string>();
    // Names may repeat (traffic cars share theirs); only a reference to such a path is refused.
    paths_[path].push_back(PathEntry{&o, where});
    order_.push_back(PathEntry{&o, where});
    if (o.contains("tag") && !o["tag"].is_string()) Refuse(where + "/tag", "a text", o["tag"]);
    if (o.contains("layer")) CheckInt(o["layer"], where + "/layer");
    if (o.contains("active") && !o["active"].is_boolean())
      Refuse(where + "/active", "true or false", o["active"]);
    // Called only for the refusal it may throw; Build reads the vector again.
    if (o.contains("position")) Vector<3>(o["position"], where + "/position");
    if (o.contains("rotation")) Vector<3>(o["rotation"], where + "/rotation");
    if (o.contains("scale")) Vector<3>(o["scale"], where + "/scale");
    if (o.contains("components")) {
      const json& list = o["components"];
      if (!list.is_array()) Refuse(where + "/components", "a list of components", list);
      // The kind of every component is known before any reference is checked against it.
      for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        const std::string cw = where + "/components/" + std::to_string(i);
        if (!c.is_object()) Refuse(cw, "a component: an object with \"type\"", c);
        if (!c.contains("type")) throw Refusal{cw, "expected \"type\": the kind of component"};
        if (!c["type"].is_string())
          Refuse(cw + "/type", "the kind of component as a text", c["type"]);
        const std::string type = c["type"].get<std::string>();
        // Build looks up the same kind again and uses the result without a test, so an unknown
        // kind has to stop here.
        if (!ComponentRegistry::Find(type))
          throw Refusal{cw + "/type", "unknown component kind \"" + type + "\""};
      }
    }
    if (o.contains("children")) {
      const json& children = o["children"];
      if (!children.is_array()) Refuse(where + "/children", "a list of objects", children);
      for (size_t i = 0; i < children.size(); ++i)
        Index(children[i], where + "/children/" + std::to_string(i), path, depth + 1);
    }
  }

  static int CheckInt(const json& v, const std::string& where) {
    if (!v.is_number_integer()) Refuse(where, "a whole number", v);
    const auto n = v.get<long long>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
      throw Refusal{where, "expected a whole number that fits in 32 bits"};
    // A value above the signed 64-bit range turns negative when read as long long:
    // 18446744073709551615 reads as -1 and would pass the test above, so unsigned values are
    // compared again as unsigned.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > 0x7fffffffull)
      throw Refusal{where, "expected a whole number that fits in 32 bits"};
    return int(n);
  }

  // Relies on Index having run for the whole scene: component kinds are known to exist, and the
  // table of paths is complete.
  void CheckComponents(const json& o, const std::string& where) {
    if (!o.contains("components")) return;
    const json& list = o["components"];
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      const std::string cw = where + "/components/" + std::to_string(i);
      const std::string type = c["type"].get<std::string>();  // checked when indexed
      const ComponentType* t = ComponentRegistry::Find(type);
      for (const auto& [key, v] : c.items()) {
        if (key == "type") continue;
        // The type's own field list decides what may be written, and Fill later looks up the same
        // key without testing for null.
        const FieldInfo* f = t->Field(key);
        if (!f)
          throw Refusal{cw + "/" + Escape(key), "unknown setting of " + type + Expected(t->fields)};
        CheckValue(*f, v, cw + "/" + Escape(key));
      }
    }
  }

  void CheckValue(const FieldInfo& f, const json& v, const std::string& where) {
    if (f.isList) {
      if (!v.is_array()) Refuse(where, "a list", v);
      // For a list field, `kind` describes one element, so each entry is checked alone and a fault
      // names its index.
      for (size_t i = 0; i < v.size(); ++i) CheckElement(f, v[i], where + "/" + std::to_string(i));
    } else {
      CheckElement(f, v, where);
    }
  }

  void CheckElement(const FieldInfo& f, const json& v, const std::string& where) {
    // Mostly runs the same readers that the build pass uses and ignores their results, so what
    // passes here can be converted later without a refusal.
    switch (f.kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) Refuse(where, "true or false", v);
        break;
      case FieldKind::Int:
        CheckInt(v, where);
        break;
      case FieldKind::Float:
        Number(v, where);
        break;
      case FieldKind::String:
        if (!v.is_string()) Refuse(where, "a text", v);
        break;
      case FieldKind::Vec2:
        Vector<2>(v, where);
        break;
      case FieldKind::Vec3:
        Vector<3>(v, where);
        break;
      case FieldKind::Color:
        ColourOf(v, where);
        break;
      case FieldKind::Enum:
        EnumValue(f, v, where);
        break;
      case FieldKind::Object:
      case FieldKind::Component:
        CheckReference(f, v, where);
        break;
      case FieldKind::Asset: {
        if (v.is_null()) break;
        if (!v.is_string()) Refuse(where, "the name of an asset, or null", v);
        // Filled by CheckHead, so a name that is absent here is not in the scene's "assets".
        auto it = assets_.find(v.get<std::string>());
        if (it == assets_.end())
          throw Refusal{where, "expected the name of an asset of this scene, got \"" +
                                   v.get<std::string>() + "\", which is not one"};
        if (!f.isA(it->second.get()))
          throw Refusal{where, "expected an asset of kind " + f.targetType + ", \"" +
                                   v.get<std::string>() + "\" is another kind"};
        break;
      }
    }
  }

  static int EnumValue(const FieldInfo& f, const json& v, const std::string& where) {
    std::string names;
    // Collected before the tests because both messages below list the accepted names.
    for (const EnumName& n : f.enumNames) names += std::string(names.empty() ? "" : ", ") + n.name;
    if (!v.is_string()) Refuse(where, "one of " + names, v);
    for (const EnumName& n : f.enumNames)
      if (v.get<std::string>() == n.name) return n.value;
    throw Refusal{where, "expected one of " + names + ", got \"" + v.get<std::string>() + "\""};
  }

  void CheckReference(const FieldInfo& f, const json& v, const std::string& where) {
    if (v.is_null()) return;
    if (!v.is_string()) Refuse(where, "an object path such as \"/Canvas/Panel\", or null", v);
    const std::string path = v.get<std::string>();
    auto it = paths_.find(path);
    // An unknown path must stop here, because SetValue looks it up with at() and would throw in
    // the middle of the build.
    if (it == paths_.end())
      throw Refusal{where, "expected the path of an object of this scene, got \"" + path +
                               "\", which names nothing"};
    // Two objects called Car under one parent share a path, and picking one silently could be
    // wrong, so the message gives the places of the first two.
    if (it->second.size() > 1)
      throw Refusal{where, "expected the path of one object, \"" + path + "\" names " +
                               std::to_string(it->second.size()) + " (at " + it->second[0].where +
                               " and " + it->second[1].where + ")"};
    // A reference to an object needs only the path; one to a component must also find a fitting
    // component there.
    if (f.kind != FieldKind::Component) return;
    // Nothing is built yet, so the target's components are looked up in the JSON, and isA is asked
    // about a sample instance of each kind.
    const json& o = *it->second.front().object;
    if (o.contains("components"))
      for (const json& c : o["components"])
        if (Probe(c["type"].get<std::string>()) && f.isA(Probe(c["type"].get<std::string>())))
          return;
    throw Refusal{where, "expected an object with a " + f.targetType + " component, \"" + path +
                             "\" has none"};
  }

  // isA needs a real instance, so one sample per kind is made on first use and kept until the
  // loader goes. Samples are components with handles, which is why this belongs to the part that
  // runs on the engine's thread.
  Component* Probe(const std::string& type) {
    auto it = probes_.find(type);
    if (it != probes_.end()) return it->second.get();
    const ComponentType* t = ComponentRegistry::Find(type);
    std::unique_ptr<Component> p = t ? t->create() : nullptr;
    Component* raw = p.get();
    probes_[type] = std::move(p);
    return raw;
  }

  // Pass 2: build -----------------------------------------------------------------------------

  GameObject* Build(const json& o, GameObject* parent, bool isTemplate,
                    const std::string& parentPath) {
    const std::string name = o["name"].get<std::string>();
    // Only the root of a template is created as one; its children are made like other objects,
    // under their parent.
    GameObject* g =
        isTemplate && !parent ? engine_->CreateTemplate(name) : engine_->CreateObject(name, parent);
    const std::string path = parentPath + "/" + name;
    // A repeated path cannot mislead a reference, since CheckReference has refused paths that name
    // more than one object.
    built_.emplace(path, g);  // the first of equal names wins
    if (o.contains("tag")) g->tag = o["tag"].get<std::string>();
    if (o.contains("layer")) g->layer = o["layer"].get<int>();
    // The place is left empty because Index has already accepted these values.
    if (o.contains("position")) g->SetLocalPosition(Vector<3>(o["position"], ""));
    if (o.contains("rotation")) g->SetLocalRotation(EulerDegrees(Vector<3>(o["rotation"], "")));
    if (o.contains("scale")) g->SetLocalScale(Vector<3>(o["scale"], ""));
    // Inactive before components and children exist, so nothing of it is queued for activation.
    if (o.contains("active")) g->SetActive(o["active"].get<bool>());
    if (o.contains("components"))
      for (const json& c : o["components"]) {
        Component* comp = g->AddComponent(*ComponentRegistry::Find(c["type"].get<std::string>()));
        // Keeps the address of the component's JSON, which stays valid because the document
        // outlives the loader. Settings are read from it once the whole scene exists.
        pendingFields_.emplace_back(comp, &c);
      }
    if (o.contains("children"))
      for (const json& child : o["children"]) Build(child, g, isTemplate, path);
    return g;
  }

  void Fill(Component& c, const json& written) {
    // Goes through the keys in the file, not the type's fields, so a setting that is not written
    // keeps the component's own default.
    for (const auto& [key, v] : written.items()) {
      if (key == "type") continue;
      const FieldInfo& f = *c.type().Field(key);
      void* member = f.addr(&c);
      if (f.isList) {
        // Resized before element addresses are taken, as resizing may move the elements. An empty
        // list in the file also clears any default entries.
        f.listResize(member, v.size());
        for (size_t i = 0; i < v.size(); ++i) SetValue(f, f.listElement(member, i), v[i]);
      } else {
        SetValue(f, member, v);
      }
    }
  }

  // Writes through an untyped address, so `kind` must match the member's real type; a wrong kind
  // would overwrite memory of another type. The value must have passed CheckElement for the same
  // field.
  void SetValue(const FieldInfo& f, void* at, const json& v) {
    switch (f.kind) {
      case FieldKind::Bool:
        *static_cast<bool*>(at) = v.get<bool>();
        break;
      case FieldKind::Int:
        *static_cast<int32_t*>(at) = v.get<int32_t>();
        break;
      case FieldKind::Float:
        *static_cast<float*>(at) = v.get<float>();
        break;
      case FieldKind::String:
        *static_cast<std::string*>(at) = v.get<std::string>();
        break;
      case FieldKind::Vec2:
        *static_cast<Vec2*>(at) = Vector<2>(v, "");
        break;
      case FieldKind::Vec3:
        *static_cast<Vec3*>(at) = Vector<3>(v, "");
        break;
      case FieldKind::Color:
        *static_cast<Color*>(at) = ColourOf(v, "");
        break;
      case FieldKind::Enum:
        *static_cast<int*>(at) = EnumValue(f, v, "");
        break;
      case FieldKind::Object:
      case FieldKind::Component: {
        // The target type is not known here, so only the handle in the untyped base is written. It
        // is cleared first, so null gives an empty reference.
        RefBase& ref = *static_cast<RefBase*>(at);
        ref.handle = {};
        if (v.is_null()) break;
        // Cannot miss: CheckReference found exactly one object of this path, and the objects of
        // the scene have been built by now.
        GameObject* target = built_.at(v.get<std::string>());
        if (f.kind == FieldKind::Object) {
          ref.handle = target->handle();
        } else {
          // If several components fit, the first in the object's list is taken.
          for (const auto& comp : target->Components())
            if (f.isA(comp.get())) {
              ref.handle = comp->handle();
              // Leaves the loop over components only; the switch is left by the break further
              // down.
              break;
            }
        }
        break;
      }
      case FieldKind::Asset:
        // Null clears the setting, even if the component has a default asset.
        f.setAsset(at, v.is_null() ? nullptr : assets_.at(v.get<std::string>()));
        break;
    }
  }

  Engine* engine_ = nullptr;  // while building
  std::string file_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;
  std::unordered_map<std::string, std::vector<PathEntry>> paths_;
  std::vector<PathEntry> order_;
  size_t objectCount_ = 0;
  std::unordered_map<std::string, GameObject*> built_;
  std::unordered_map<std::string, std::unique_ptr<Component>> probes_;
  std::vector<std::pair<Component*, const json*>> pendingFields_;
};

// nlohmann's message already says "parse error at line L, column C: ..."; keep the part from the
// line on, which is what a level author needs.
std::string ParseMessage(const nlohmann::json::parse_error& e) {
  const std::string what = e.what();
  const size_t at = what.find("line ");
  return at == std::string::npos ? "not valid JSON" : "not valid JSON: " + what.substr(at);
}

}  // namespace

std::string BuildList::PathOf(int sceneIndex) const {
  // An empty path tells the caller that the index is outside the build. The negative test comes
  // first, as the cast to size_t would turn -1 into a huge number.
  if (sceneIndex < 0 || size_t(sceneIndex) >= scenes.size()) return {};
  // Resolved paths are preferred; a list that holds only scene names falls back to folder and
  // name.
  if (size_t(sceneIndex) < paths.size()) return paths[size_t(sceneIndex)];
  return folder + "/" + scenes[size_t(sceneIndex)];
}

namespace {
TextFileReader& Reader() {
  // Created on first use, so a reader can be set even while other globals are still being
  // initialised. Empty means files are read from disk.
  static TextFileReader reader;
  return reader;
}
}  // namespace

// `out` is cleared only once the list is readable and its folder is resolved. When a later name is
// refused, it holds the scenes before that name, so use it only when the result is true.
bool LoadBuildList(const std::string& folder, BuildList& out, std::string& error) {
  const std::string path = folder + "/build.json";
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  LimitsCheck limits(text);
  try {
    // The first pass stores no values; the document is built further down, once the limits are
    // known to hold.
    json::sax_parse(text, &limits);
  } catch (const json::exception& e) {  // not expected: the check reports through its handler
    limits.message = std::string("not valid JSON: ") + e.what();
  }
  if (!limits.message.empty()) {
    error = path + ": " + limits.message;
    return false;
  }
  try {
    const json j = json::parse(text);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
      error = path + ": expected {\"scenes\": [\"file.json\", ...]}";
      return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // Levels packed into a phone's package are no files: no link can lead anywhere there, and
    // the names are checked as text below.
    const bool packed = static_cast<bool>(Reader());
    // Links in the folder's own path are resolved too, so the comparison below is between two real
    // paths.
    const fs::path realFolder = packed ? fs::path(folder) : fs::canonical(folder, ec);
    if (ec) {
      error = path + ": cannot be read";
      return false;
    }
    out.folder = folder;
    out.scenes.clear();
    out.paths.clear();
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
      const json& s = j["scenes"][i];
      // An entry that is not a text becomes an empty name, which the next test refuses with the
      // same message.
      const std::string name = s.is_string() ? s.get<std::string>() : "";
      const std::string where = path + ": /scenes/" + std::to_string(i) + ": ";
      // Scene files sit beside the build list: a name may not climb out of the folder.
      if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
          name.find('\0') != std::string::npos) {
        error = where + "expected the file name of a scene beside build.json";
        return false;
      }
      if (packed) {
        out.scenes.push_back(name);
        out.paths.push_back(folder + "/" + name);
        continue;
      }
      // Nor may a symbolic link lead out of it: the real path is what is read.
      const fs::path real = fs::weakly_canonical(realFolder / name, ec);
      // Paths are compared step by step, not as text: with the folder /game/levels, the file
      // /game/levels2/a.json differs at the second name, though its text begins the same way.
      const auto [end, rest] =
          std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end());
      // The whole folder path must match and something must follow it; a name such as "." resolves
      // to the folder itself and is refused.
      if (ec || end != realFolder.end() || rest == real.end()) {
        error = where + "\"" + name + "\" leads outside the levels folder";
        return false;
      }
      out.scenes.push_back(name);
      // The resolved path is kept for loading, so what is opened later is the path that was
      // checked.
      out.paths.push_back(real.string());
    }
    return true;
  } catch (const json::parse_error& e) {
    error = path + ": " + ParseMessage(e);
    return false;
  } catch (const json::exception& e) {  // a number too large for any type, for one
    error = path + ": not valid JSON: " + e.what();
    return false;
  }
}

// Lives on the heap, so moving a PreparedScene leaves the document where it is and the loader's
// pointers stay good. `root` comes first, so it is destroyed after the loader that points into it.
struct PreparedScene::Impl {
  json root;
  std::optional<Loader> loader;  // holds pointers into `root`
};

// Defaulted here, where Impl is complete; destroying or moving the owning pointer needs that.
PreparedScene::PreparedScene() = default;
PreparedScene::~PreparedScene() = default;
PreparedScene::PreparedScene(PreparedScene&&) noexcept = default;
PreparedScene& PreparedScene::operator=(PreparedScene&&) noexcept = default;

namespace {
// Runs one step of the loader; a refusal becomes the file's one message.
template <typename Step>
bool Refused(const std::string& fileName, std::string& error, Step&& step) {
  // Only refusals and JSON errors become messages; other exceptions pass on to the caller.
  try {
    step();
    return false;
  } catch (const Refusal& r) {
    error = fileName + ": " + (r.where.empty() ? "/" : r.where) + ": " + r.what;
  } catch (const json::exception& e) {
    error = fileName + ": " + e.what();
  }
  return true;
}
}  // namespace

// The part of loading that needs no engine. The result holds either a checked document or an
// error, and BuildScene reports that error later, so callers may pass the result on without
// testing it.
PreparedScene PrepareSceneText(std::string_view text, const std::string& fileName) {
  PreparedScene out;
  out.file_ = fileName;
  std::string& error = out.error_;
  // Tested first, so an oversized text is never scanned. The shift by 20 turns bytes into MiB for
  // the message.
  if (text.size() > SceneLimits::kFileBytes) {
    error = fileName + ": larger than the " + std::to_string(SceneLimits::kFileBytes >> 20) +
            " MiB a scene file may hold";
    return out;
  }
  LimitsCheck limits(text);
  try {
    json::sax_parse(text.begin(), text.end(), &limits);
  } catch (const json::exception& e) {  // not expected: the check reports through its handler
    error = fileName + ": not valid JSON: " + e.what();
    return out;
  }
  if (!limits.message.empty()) {
    error = fileName + ": " + limits.message;
    return out;
  }
  auto impl = std::make_unique<PreparedScene::Impl>();
  try {
    // Parsed straight into its final place, before the loader takes pointers into it. The document
    // owns its strings, so the caller's text may go once this function returns.
    impl->root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error = fileName + ": " + ParseMessage(e);
    return out;
  } catch (const json::exception& e) {  // a number too large for any type, for one
    error = fileName + ": not valid JSON: " + e.what();
    return out;
  }
  Loader& loader = impl->loader.emplace(fileName);
  // Handed over only on success; an empty impl_ is how BuildScene recognises a scene that cannot
  // be built.
  if (!Refused(fileName, error, [&] { loader.CheckHead(impl->root); })) out.impl_ = std::move(impl);
  return out;
}

PreparedScene PrepareSceneFile(const std::string& path) {
  std::string text, error;
  if (!ReadTextFile(path, text, error)) {
    // A read failure travels in the same form as a refused text, so callers handle one kind of
    // result.
    PreparedScene out;
    out.file_ = path;
    out.error_ = error;
    return out;
  }
  return PrepareSceneText(text, path);
}

bool BuildScene(Engine& engine, PreparedScene& scene, std::string& error) {
  // Without a document there are two cases: preparation failed and left its message, or an earlier
  // call has used the scene up.
  if (!scene.impl_) {
    error = scene.error_.empty() ? scene.file_ + ": built already" : scene.error_;
    return false;
  }
  // Taken out of the scene, so it can be built only once. The document and the loader's tables are
  // freed when this function returns.
  const std::unique_ptr<PreparedScene::Impl> impl = std::move(scene.impl_);
  Loader& loader = *impl->loader;
  if (Refused(scene.file_, scene.error_, [&] { loader.CheckObjects(impl->root); })) {
    // The message also stays in the scene, so another call repeats it instead of saying "built
    // already".
    error = scene.error_;
    return false;
  }
  if (Refused(scene.file_, error, [&] { loader.Build(engine, impl->root); })) return false;
  return true;
}

bool LoadSceneText(Engine& engine, std::string_view text, const std::string& fileName,
                   std::string& error) {
  PreparedScene scene = PrepareSceneText(text, fileName);
  return BuildScene(engine, scene, error);
}

void SetTextFileReader(TextFileReader reader) {
  // Passing an empty reader goes back to reading from disk.
  Reader() = std::move(reader);
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
  // An installed reader replaces the disk entirely: when it fails, the file is not looked for on
  // disk.
  if (const TextFileReader& read = Reader()) {
    if (!read(path, text)) {
      error = path + ": cannot be read";
      return false;
    }
    if (text.size() <= maxBytes) return true;
    // The reader has already filled the text, so it is emptied to keep oversized data from the
    // caller.
    text.clear();
    error = path + ": larger than the " + std::to_string(maxBytes >> 20) +
            " MiB a file of level data may hold";
    return false;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  // Follows links, so a link to a regular file is accepted and one to a device or a folder is
  // refused below.
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    error = path + ": cannot be read";
    return false;
  }
  // A device or a pipe never ends (/dev/zero), and a folder is no file.
  if (!fs::is_regular_file(st)) {
    error = path + ": cannot be read (not a regular file)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  const auto tooLarge = [&] {
    error = path + ": larger than the " + std::to_string(maxBytes >> 20) +
            " MiB a file of level data may hold";
    return false;
  };
  const uintmax_t size = fs::file_size(path, ec);
  // Stops early for files already known to be too large. If the size cannot be read, the loop
  // below still holds the limit.
  if (!ec && size > maxBytes) return tooLarge();
  // Read no more than the limit even if the file grows meanwhile.
  text.clear();
  std::string chunk(64 * 1024, '\0');
  while (in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    // The last read usually comes up short and ends the loop, but its bytes count, so gcount
    // decides how much is added.
    text.append(chunk.data(), size_t(in.gcount()));
    // Tested after each chunk, so the text passes the limit by at most 64 KiB before the read
    // stops.
    if (text.size() > maxBytes) return tooLarge();
  }
  return true;
}

bool LoadSceneFile(Engine& engine, const std::string& path, std::string& error) {
  std::string text;
  return ReadTextFile(path, text, error) && LoadSceneText(engine, text, path, error);
}

// The builder keeps its own copy of the build list but only a pointer to `failure`, so that string
// must outlive it. It is written only when a load fails; after a success it still holds the
// earlier text.
SceneBuilder MakeSceneBuilder(BuildList build, std::string* failure) {
  return [build = std::move(build), failure](Engine& engine, int sceneIndex) {
    const std::string path = build.PathOf(sceneIndex);
    std::string error;
    if (path.empty())
      error = "Scene " + std::to_string(sceneIndex) + " is not in the build (it has " +
              std::to_string(build.scenes.size()) + " scenes).";
    else if (LoadSceneFile(engine, path, error))
      return true;
    Log::Error(error);
    if (failure) *failure = error;
    return false;
  };
}

}  // namespace cd
