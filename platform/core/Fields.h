#pragma once
// Settings reflection: every script (and every engine component and asset) declares its settings
// once, by name, member and type. The level loader fills them from scene files, spawning copies
// them with references remapped, and button presses find operations by name.
//
//   static void Declare(cd::Fields<internetCheck>& f) {
//     f.Add("CloseTime", &internetCheck::CloseTime);
//     f.Add("Panel", &internetCheck::Panel);
//     f.Op("SceneLoad", &internetCheck::SceneLoad);
//   }
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cd {

class Component;
class GameObject;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Enum,
  Object,
  Component,
  Asset
};

/// Maps handles of a template's parts to the handles of their copies while spawning.
struct Remap {
  std::vector<std::pair<Handle, Handle>> pairs;
  /// Sorts the pairs so that lookups take a binary search: a large copy makes as many lookups
  /// as it has pairs, which must not cost their square.
  void Sort() {
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return Less(a.first, b.first); });
    sorted_ = true;
  }
  Handle operator()(Handle h) const {
    if (sorted_) {
      auto it = std::lower_bound(pairs.begin(), pairs.end(), h,
                                 [](const auto& p, Handle k) { return Less(p.first, k); });
      return it != pairs.end() && it->first == h ? it->second : h;
    }
    for (const auto& [from, to] : pairs)
      if (from == h) return to;
    return h;
  }

 private:
  static bool Less(Handle a, Handle b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
  bool sorted_ = false;
};

struct EnumName {
  const char* name;
  int value;
};

/// One declared setting. `addr` takes the holder (a Component* or Asset*, as void*) and returns
/// the member's address. For lists, the element functions reach into the std::vector.
struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool isList = false;
  std::string targetType;                     // Component and Asset kinds: the type's name
  bool (*isA)(const void* target) = nullptr;  // Component: target is a Component*; Asset: Asset*
  std::vector<EnumName> enumNames;            // Enum kind
  std::function<void*(void* holder)> addr;
  void (*copy)(void* dst, const void* src, const Remap& remap) = nullptr;  // whole member
  size_t (*listSize)(const void* list) = nullptr;
  void (*listResize)(void* list, size_t n) = nullptr;
  void* (*listElement)(void* list, size_t i) = nullptr;
  /// Asset kind: stores `asset` into the element at `elem` if it has the right type.
  bool (*setAsset)(void* elem, const std::shared_ptr<Asset>& asset) = nullptr;
};

enum class OpArg { None, Int, String };

/// An operation that buttons (and the runner's events) can call by name.
struct OpInfo {
  std::string name;
  OpArg arg = OpArg::None;
  std::function<void(void* holder, int, const std::string&)> call;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class M>
void RemapValue(M& m, const Remap& r) {
  if constexpr (IsRef<M>::value) {
    m.handle = r(m.handle);
  } else if constexpr (IsVector<M>::value) {
    if constexpr (IsRef<typename IsVector<M>::Element>::value)
      for (auto& e : m) e.handle = r(e.handle);
  }
}

template <class M>
void CopyValue(void* dst, const void* src, const Remap& r) {
  M& d = *static_cast<M*>(dst);
  d = *static_cast<const M*>(src);
  RemapValue(d, r);
}

// Fills kind and type information for an element type E (not a vector).
template <class E>
void Describe(FieldInfo& f);

}  // namespace detail

template <class C>
class Fields {
 public:
  using Base = std::conditional_t<std::is_base_of_v<Asset, C>, Asset, Component>;

  /// Declares the member `m` under `name`. The member's type picks the kind.
  template <class M>
  Fields& Add(std::string name, M C::*m) {
    FieldInfo f;
    f.name = std::move(name);
    f.addr = [m](void* holder) -> void* {
      return &(static_cast<C*>(static_cast<Base*>(holder))->*m);
    };
    f.copy = &detail::CopyValue<M>;
    if constexpr (detail::IsVector<M>::value) {
      using E = typename detail::IsVector<M>::Element;
      f.isList = true;
      f.listSize = [](const void* l) { return static_cast<const M*>(l)->size(); };
      f.listResize = [](void* l, size_t n) { static_cast<M*>(l)->resize(n); };
      f.listElement = [](void* l, size_t i) -> void* { return &(*static_cast<M*>(l))[i]; };
      detail::Describe<E>(f);
    } else {
      detail::Describe<M>(f);
    }
    fields.push_back(std::move(f));
    return *this;
  }

  /// Declares an int-backed enum member whose values are written by name in scene files.
  template <class M>
  Fields& Enum(std::string name, M C::*m, std::vector<EnumName> names) {
    static_assert(sizeof(M) == sizeof(int), "enum fields are stored as int");
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::Enum;
    f.enumNames = std::move(names);
    f.addr = [m](void* holder) -> void* {
      return &(static_cast<C*>(static_cast<Base*>(holder))->*m);
    };
    f.copy = &detail::CopyValue<M>;
    fields.push_back(std::move(f));
    return *this;
  }

  /// Declares a button operation with no argument, one int or one text.
  Fields& Op(std::string name, void (C::*fn)()) {
    ops.push_back({std::move(name), OpArg::None, [fn](void* h, int, const std::string&) {
                     (static_cast<C*>(static_cast<Base*>(h))->*fn)();
                   }});
    return *this;
  }
  Fields& Op(std::string name, void (C::*fn)(int)) {
    ops.push_back({std::move(name), OpArg::Int, [fn](void* h, int a, const std::string&) {
                     (static_cast<C*>(static_cast<Base*>(h))->*fn)(a);
                   }});
    return *this;
  }
  Fields& Op(std::string name, void (C::*fn)(const std::string&)) {
    ops.push_back({std::move(name), OpArg::String, [fn](void* h, int, const std::string& s) {
                     (static_cast<C*>(static_cast<Base*>(h))->*fn)(s);
                   }});
    return *this;
  }

  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
};

}  // namespace cd

#include "platform/core/FieldsDescribe.h"
