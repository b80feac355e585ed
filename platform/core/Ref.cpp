/*
 * Gives each live object a numbered slot and takes the slot back on destruction for reuse; the
 * raised generation makes handles to the former owner resolve to nothing.
 */
#include "platform/core/Ref.h"

namespace cd {
namespace {
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> f;
  return f;
}
}  // namespace

std::vector<Handled::Slot>& Handled::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 stays empty
  return slots;
}

Handled::Handled() {
  auto& slots = Slots();
  auto& free = FreeSlots();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = uint32_t(slots.size());
    slots.push_back({});
  }
  // Reached by index, because push_back may have moved the slots.
  slots[index].ptr = this;
  handle_ = {index, slots[index].generation};
}

Handled::~Handled() {
  Slot& s = Slots()[handle_.index];
  s.ptr = nullptr;
  ++s.generation;
  FreeSlots().push_back(handle_.index);
}

}  // namespace cd
