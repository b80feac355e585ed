#pragma once
// An event with listeners that can be added, removed and raised. Raising calls the listeners in
// the order they were added; listeners added or removed while raising take effect next time.
#include <functional>
#include <utility>
#include <vector>

namespace cd {

class Event {
 public:
  using Id = unsigned;
  /// Returns the id that Remove takes.
  Id Add(std::function<void()> listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void Remove(Id id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void Raise() {
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l.second();
  }
  bool HasListeners() const { return !listeners_.empty(); }
  size_t Count() const { return listeners_.size(); }
  void Clear() { listeners_.clear(); }

 private:
  std::vector<std::pair<Id, std::function<void()>>> listeners_;
  Id lastId_ = 0;
};

}  // namespace cd
