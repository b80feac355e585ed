#pragma once
// Checked references. Objects and components hold each other through a handle with a generation,
// never through raw pointers that can dangle: a reference to something destroyed reads as empty.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cd {

struct Handle {
  uint32_t index = 0;  // 0 is the empty handle
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

/// Anything that references can point at: scene objects and components.
class Handled {
 public:
  Handled();
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  ~Handled();
  Handle handle() const { return handle_; }

  /// The live thing behind a handle, or nullptr if it has been destroyed.
  static Handled* Resolve(Handle h) {
    if (h.index == 0 || h.index >= Slots().size()) return nullptr;
    const Slot& s = Slots()[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    Handled* ptr = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
  Handle handle_;
};

/// Untyped part of a reference; the level loader and cloning write the handle directly.
struct RefBase {
  Handle handle;
};

/// A checked reference to a T (a GameObject or a Component kind). Reads as empty once the target
/// is destroyed, and stays empty: the slot's generation never comes back.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit on purpose, a pointer in hand becomes a reference
    if (p) handle = static_cast<const Handled*>(p)->handle();
  }

  T* get() const { return static_cast<T*>(Handled::Resolve(handle)); }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferenced an empty reference: test it before use");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return handle == o.handle; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { handle = {}; }
};

}  // namespace cd
