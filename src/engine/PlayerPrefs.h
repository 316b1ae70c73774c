#pragma once
// Stored key-value settings (integers and texts), kept in "PlayerPrefs.json" in the data folder.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace tarnwick::engine {

// One settings file. Loaded on first use; Save() replaces the file atomically.
class PlayerPrefsStore {
 public:
  explicit PlayerPrefsStore(std::filesystem::path file);

  int GetInt(std::string_view key, int defaultValue = 0);
  void SetInt(std::string_view key, int value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // False when the file could not be written (the values stay in memory).
  bool Save();
  // Drops unsaved changes and reads the file again.
  void Reload();
  // Changed since the last load or save.
  bool dirty();
  const std::filesystem::path& File() const { return file_; }

 private:
  using Value = std::variant<int, std::string>;
  void EnsureLoaded();
  void LoadFromFile();

  std::filesystem::path file_;
  std::mutex mutex_;
  bool loaded_ = false;
  bool dirty_ = false;
  std::map<std::string, Value, std::less<>> values_;
};

// The program's store, on DataFolder()/"PlayerPrefs.json" unless UseFile() chose another.
class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  static void Reload();
  static void UseFile(const std::filesystem::path& file);
  // Back to DataFolder()'s file, read when next used; unsaved changes are dropped.
  static void Reset();
  // Writes unsaved changes; the program calls it when it quits.
  static void SaveIfChanged();
  static PlayerPrefsStore& Store();
};

}  // namespace tarnwick::engine
