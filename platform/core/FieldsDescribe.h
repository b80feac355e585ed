/*
 * Sorts a member's type at compile time into a FieldKind and, for references and shared assets,
 * fills in the type name and the checked casts needed by code that holds only void pointers.
 * Fields::Add instantiates it with the member's own type, or with the element type when the member
 * is a vector.
 */
#pragma once
// The kind of each member type a Fields declaration can hold. Included by Fields.h.
#include <cstdint>
#include <string>
#include <type_traits>

namespace cd {
class GameObject;
class Component;
}  // namespace cd

namespace cd::detail {

template <class E>
void Describe(FieldInfo& f) {
  if constexpr (std::is_same_v<E, bool>) {
    f.kind = FieldKind::Bool;
  } else if constexpr (std::is_same_v<E, int32_t>) {
    f.kind = FieldKind::Int;
  } else if constexpr (std::is_same_v<E, float>) {
    f.kind = FieldKind::Float;
  } else if constexpr (std::is_same_v<E, std::string>) {
    f.kind = FieldKind::String;
  } else if constexpr (std::is_same_v<E, Vec2>) {
    f.kind = FieldKind::Vec2;
  } else if constexpr (std::is_same_v<E, Vec3>) {
    f.kind = FieldKind::Vec3;
  } else if constexpr (std::is_same_v<E, Color>) {
    f.kind = FieldKind::Color;
  } else if constexpr (IsRef<E>::value) {
    using T = typename IsRef<E>::Target;
    if constexpr (std::is_same_v<T, GameObject>) {
      f.kind = FieldKind::Object;
    } else {
      f.kind = FieldKind::Component;
      f.targetType = T::kTypeName;
      // The pointer must have been a Component* when it became void*, because the cast back
      // adjusts nothing; a pointer converted from a derived type could be misread.
      f.isA = [](const void* c) {
        return dynamic_cast<const T*>(static_cast<const Component*>(c)) != nullptr;
      };
    }
  } else if constexpr (IsSharedPtr<E>::value) {
    using T = typename IsSharedPtr<E>::Element;
    static_assert(std::is_base_of_v<Asset, T>, "shared settings must be assets");
    f.kind = FieldKind::Asset;
    f.targetType = T::kTypeName;
    f.isA = [](const void* a) {
      return dynamic_cast<const T*>(static_cast<const Asset*>(a)) != nullptr;
    };
    f.setAsset = [](void* elem, const std::shared_ptr<Asset>& a) {
      auto t = std::dynamic_pointer_cast<T>(a);
      // A null asset passes and empties the element; one of another type leaves the element
      // unchanged.
      if (a && !t) return false;
      *static_cast<std::shared_ptr<T>*>(elem) = std::move(t);
      return true;
    };
  } else {
    // The condition depends on E so that it fails only when this branch is chosen.
    static_assert(sizeof(E) == 0, "this member type cannot be a setting");
  }
}

}  // namespace cd::detail
