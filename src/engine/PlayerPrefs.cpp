/*
 * Keeps settings in memory as a map that is filled from a JSON file on first use and written back
 * only by Save. Reading or setting a value takes the store's mutex and loads the file if needed; a
 * change sets dirty_, which a successful save clears. PlayerPrefs forwards to one process-wide
 * store, created on demand under a mutex of its own. UseFile and Reset destroy that store, so a
 * reference from Store() must not be kept across them.
 */
#include "engine/PlayerPrefs.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Utf8.h"

namespace tarnwick::engine {

PlayerPrefsStore::PlayerPrefsStore(std::filesystem::path file) : file_(std::move(file)) {}

// The caller already holds mutex_; std::mutex is not recursive, so this must not lock it again.
void PlayerPrefsStore::EnsureLoaded() {
  if (!loaded_) LoadFromFile();
}

void PlayerPrefsStore::LoadFromFile() {
  // Set before reading, so a missing or unreadable file counts as loaded and empty rather than
  // being read again on every access.
  loaded_ = true;
  dirty_ = false;
  values_.clear();
  auto text = ReadTextFile(file_);
  if (!text) return;
  // The false turns off exceptions: bad JSON comes back as a discarded value, tested below.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Warning("Settings file " + file_.string() + " is unreadable; starting from defaults");
    return;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_number_integer()) {
      const auto number = value.get<long long>();
      // An integer that does not fit an int, such as 3000000000, is skipped. Booleans, fractions,
      // nulls and nested values match neither branch, and since Save writes only values_, they are
      // gone from the file after the next save.
      if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        values_[key] = static_cast<int>(number);
    } else if (value.is_string())
      values_[key] = value.get<std::string>();
  }
}

int PlayerPrefsStore::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A key holding a text gives the default here, though HasKey is true for it; GetString treats
  // integers the same way.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

void PlayerPrefsStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  values_[std::string(key)] = value;
  dirty_ = true;
}

std::string PlayerPrefsStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void PlayerPrefsStore::SetString(std::string_view key, std::string_view value) {
  // The file is UTF-8 JSON: a value that is not UTF-8 text could never be written. The value
  // may be a secret, so only its key is named.
  if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
    Log::Error("Settings: the value of \"" + SanitizeUtf8(key) + "\" is not UTF-8 text; it was not stored");
    return;
  }
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  values_[std::string(key)] = std::string(value);
  dirty_ = true;
}

bool PlayerPrefsStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  return values_.find(key) != values_.end();
}

void PlayerPrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}

void PlayerPrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  // Marks the store loaded without reading the file; otherwise the next access would bring the old
  // values back.
  loaded_ = true;
  values_.clear();
  dirty_ = true;
}

bool PlayerPrefsStore::Save() {
  std::lock_guard lock(mutex_);
  EnsureLoaded();
  std::string text;
  // dump throws on text that is not UTF-8, which a key given to SetInt can be. The whole text is
  // built before the file is touched.
  try {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) std::visit([&doc, &key](const auto& v) { doc[key] = v; }, value);
    text = doc.dump(1, '\t');
  } catch (const std::exception& e) {
    Log::Error("Cannot write the settings file " + file_.string() + " (" + e.what() + "); it was left as it was");
    return false;
  }
  // The store may hold a login token: keep the file private to the user.
  const bool written = WriteFileAtomically(file_, text, /*ownerOnly=*/true);
  // On failure dirty_ keeps its value, so unsaved changes are tried again by the next
  // SaveIfChanged.
  if (!written)
    Log::Error("Cannot write the settings file " + file_.string() + "; it was left as it was");
  else
    dirty_ = false;
  return written;
}

bool PlayerPrefsStore::dirty() {
  std::lock_guard lock(mutex_);
  return dirty_;
}

void PlayerPrefsStore::Reload() {
  std::lock_guard lock(mutex_);
  LoadFromFile();
}

namespace {
std::mutex g_storeMutex;
std::unique_ptr<PlayerPrefsStore> g_store;
}  // namespace

PlayerPrefsStore& PlayerPrefs::Store() {
  std::lock_guard lock(g_storeMutex);
  if (!g_store) g_store = std::make_unique<PlayerPrefsStore>(DataFolder() / "PlayerPrefs.json");
  return *g_store;
}

void PlayerPrefs::UseFile(const std::filesystem::path& file) {
  std::lock_guard lock(g_storeMutex);
  g_store = std::make_unique<PlayerPrefsStore>(file);
}

void PlayerPrefs::Reset() {
  std::lock_guard lock(g_storeMutex);
  g_store.reset();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Save() { return Store().Save(); }
void PlayerPrefs::Reload() { Store().Reload(); }

void PlayerPrefs::SaveIfChanged() {
  // Looks at g_store directly, since Store() would create a store just to find it unchanged. The
  // global lock is released before the disk is written.
  std::unique_lock lock(g_storeMutex);
  PlayerPrefsStore* store = g_store.get();
  lock.unlock();
  if (store && store->dirty()) store->Save();
}

}  // namespace tarnwick::engine
