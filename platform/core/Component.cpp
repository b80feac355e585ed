/*
 * Keeps the name lookups for component and asset kinds, and passes a component's requests for
 * engine, time and routines on through its object. Registrars fill the two maps, and the Find
 * functions read them.
 */
#include "platform/core/Component.h"

#include <map>

#include "platform/core/AssetType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cd {

const FieldInfo* ComponentType::Field(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ComponentType::Op(std::string_view n) const {
  for (const OpInfo& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

namespace {
// Built on first use, because registrars are static objects in other source files and may run
// before a global here would exist.
std::map<std::string, const ComponentType*, std::less<>>& Types() {
  static std::map<std::string, const ComponentType*, std::less<>> m;
  return m;
}
std::map<std::string, AssetType, std::less<>>& AssetTypes() {
  static std::map<std::string, AssetType, std::less<>> m;
  return m;
}
}  // namespace

void ComponentRegistry::Add(const ComponentType& type) {
  // Only the pointer is kept, so the record must outlive its use; the static in TypeOf does. A
  // repeated name replaces the earlier kind.
  Types()[type.name] = &type;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> v;
  for (const auto& [n, t] : Types()) v.push_back(t);
  return v;
}

void AssetRegistry::Add(AssetType type) {
  std::string name = type.name;
  AssetTypes()[name] = std::move(type);
}

const AssetType* AssetRegistry::Find(std::string_view name) {
  auto it = AssetTypes().find(name);
  return it == AssetTypes().end() ? nullptr : &it->second;
}

Component::~Component() = default;

Engine& Component::engine() const {
  // object_ is still null in a component's constructor, so engine() and time() cannot be used
  // there.
  return object_->engine();
}
const Time& Component::time() const {
  return object_->engine().time;
}

void Component::StartRoutine(Routine routine) {
  engine().StartRoutine(*this, std::move(routine));
}
void Component::StopAllRoutines() {
  engine().StopRoutines(*this);
}

}  // namespace cd
