#pragma once
// Multicast listeners: any number, added and removed at run time, called in the order added.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tarnwick::engine {

using ListenerId = uint64_t;

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }

  // Listeners added while invoking wait for the next call; removed ones are not called.
  void Invoke(Args... args) const {
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot)
      if (Has(id)) listener(args...);
  }

 private:
  bool Has(ListenerId id) const {
    for (const auto& entry : listeners_)
      if (entry.first == id) return true;
    return false;
  }
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace tarnwick::engine
