#pragma once
// Asset kinds known to the level loader by name, with their declared settings.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"

namespace cd {

struct AssetType {
  std::string name;
  std::shared_ptr<Asset> (*create)() = nullptr;
  std::vector<FieldInfo> fields;
  /// Called after the loader filled the settings (build meshes, synthesise clips...).
  void (*prepare)(Asset&) = nullptr;
};

namespace AssetRegistry {
void Add(AssetType type);
const AssetType* Find(std::string_view name);
}  // namespace AssetRegistry

namespace detail {
template <class T>
concept HasAssetDeclare = requires(Fields<T>& f) {
  T::Declare(f);
};
template <class T>
concept HasPrepare = requires(T& t) {
  t.Prepare();
};
}  // namespace detail

template <class T>
struct AssetRegistrar {
  AssetRegistrar() {
    AssetType t;
    t.name = T::kTypeName;
    t.create = []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); };
    if constexpr (detail::HasAssetDeclare<T>) {
      Fields<T> f;
      T::Declare(f);
      t.fields = std::move(f.fields);
    }
    if constexpr (detail::HasPrepare<T>) t.prepare = [](Asset& a) { static_cast<T&>(a).Prepare(); };
    AssetRegistry::Add(std::move(t));
  }
};

}  // namespace cd

/// Put once in the asset's .cpp; the class carries `static constexpr const char* kTypeName`.
#define CD_REGISTER_ASSET(T) static const ::cd::AssetRegistrar<T> cd_asset_registrar_##T
