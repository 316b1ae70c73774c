#pragma once
// Scene objects looked up by what they stand for (a record of the game, say), so the record
// never has to point back at them. The key is only compared, never followed.
#include <cstddef>
#include <unordered_map>

#include "engine/GameObject.h"

namespace tarnwick::engine {

template <typename Key, typename T>
class ObjectTable {
 public:
  // The object set for the key, or null once it is destroyed or never was.
  T* Find(const Key* key) const {
    auto it = objects_.find(key);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  void Set(const Key* key, T* object) {
    if (key) objects_[key] = ObjectRef<T>(object);
  }
  // Called as `object` goes: its entry leaves, but not one that names a newer object.
  void Forget(const Key* key, const T* object) {
    auto it = objects_.find(key);
    if (it == objects_.end()) return;
    const T* held = it->second.get();
    if (!held || held == object) objects_.erase(it);
  }
  // The key's record is gone; its address may be given to a new one.
  void Forget(const Key* key) { objects_.erase(key); }
  std::size_t size() const { return objects_.size(); }

 private:
  std::unordered_map<const Key*, ObjectRef<T>> objects_;
};

}  // namespace tarnwick::engine
