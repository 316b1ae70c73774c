#pragma once
// A multicast event: subscribing and raising are safe from any thread.
// Handlers run in subscription order on the raising thread; no lock is held
// while they run, so a handler may subscribe, unsubscribe or raise again.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnwick::shared::net {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Token Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(handlers_ ? *handlers_ : List{});
    Token token = ++lastToken_;
    next->emplace_back(token, std::move(handler));
    handlers_ = std::move(next);
    return token;
  }

  void Unsubscribe(Token token) {
    std::lock_guard lock(mutex_);
    if (!handlers_) return;
    auto next = std::make_shared<List>();
    for (const auto& entry : *handlers_)
      if (entry.first != token) next->push_back(entry);
    handlers_ = std::move(next);
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.reset();
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return !handlers_ || handlers_->empty();
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second(args...);
  }

 private:
  using List = std::vector<std::pair<Token, Handler>>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> handlers_;
  Token lastToken_ = 0;
};

}  // namespace tarnwick::shared::net
