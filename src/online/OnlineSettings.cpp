/*
 * Builds the settings in layers: the defaults of the structure, then the configuration file, then
 * the environment variables. One table ties each file key and variable name to a field, and both
 * Parse and Load walk it. Current keeps one copy for the process, made on first use under a mutex,
 * and Use puts another in its place under the same mutex.
 */
#include "online/OnlineSettings.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Utf8.h"
#include "model/TextCodec.h"

namespace tarnwick::vardo {
namespace {

// The field is a pointer to member, so one loop can assign any setting through
// settings.*entry.field.
struct Entry {
  std::string_view key;          // in the configuration file
  std::string_view environment;  // overrides the file when set and not empty
  std::string OnlineSettings::*field;
};

// Append new entries at the end.
constexpr Entry kEntries[] = {
    {"webapi.address", "VARDO_WEBAPI_ADDRESS", &OnlineSettings::webApiAddress},
    {"webapi.key", "VARDO_API_KEY", &OnlineSettings::webApiKey},
    {"dropbox.apihost", "VARDO_DROPBOX_API_HOST", &OnlineSettings::dropBoxApiHost},
    {"dropbox.contenthost", "VARDO_DROPBOX_CONTENT_HOST", &OnlineSettings::dropBoxContentHost},
    {"dropbox.webhost", "VARDO_DROPBOX_WEB_HOST", &OnlineSettings::dropBoxWebHost},
    {"dropbox.appkey", "VARDO_DROPBOX_APP_KEY", &OnlineSettings::dropBoxAppKey},
    {"dropbox.appsecret", "VARDO_DROPBOX_APP_SECRET", &OnlineSettings::dropBoxAppSecret},
    {"translation.address", "VARDO_TRANSLATION_ADDRESS", &OnlineSettings::translationAddress},
    {"translation.key", "VARDO_TRANSLATION_KEY", &OnlineSettings::translationKey},
    {"chat.address", "VARDO_CHAT_ADDRESS", &OnlineSettings::chatServerAddress},
};

// Touch this only while holding StoredMutex. It stays empty until the first Current or Use.
std::optional<OnlineSettings>& Stored() {
  static std::optional<OnlineSettings> settings;
  return settings;
}

std::mutex& StoredMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// A variable that is set but empty counts as not set.
std::filesystem::path OnlineSettings::ConfigFile() {
  if (const char* path = std::getenv("VARDO_ONLINE_CONFIG"); path && *path) return path;
  return engine::DataFolder() / "online.cfg";
}

// Loading happens with the lock held, so threads that arrive together at first use wait and the
// file is read once. The result refers to the stored settings, not to a copy.
OnlineSettings& OnlineSettings::Current() {
  std::lock_guard lock(StoredMutex());
  if (!Stored()) Stored() = Load(ConfigFile());
  return *Stored();
}

// Called before the first Current, this keeps Current from reading the file at all.
void OnlineSettings::Use(OnlineSettings settings) {
  std::lock_guard lock(StoredMutex());
  Stored() = std::move(settings);
}

// An empty variable does not clear a value from the file. Values from the environment are taken as
// they are, without the trimming that Parse does.
OnlineSettings OnlineSettings::Load(const std::filesystem::path& file) {
  OnlineSettings settings;
  if (auto text = engine::ReadTextFile(file)) settings = Parse(*text);
  for (const Entry& entry : kEntries)
    if (const char* value = std::getenv(std::string(entry.environment).c_str()); value && *value)
      settings.*entry.field = value;
  return settings;
}

// Keys that are absent keep their defaults. When a key occurs twice the later line wins, and "key
// =" with nothing after it sets the field to empty, even over a default.
OnlineSettings OnlineSettings::Parse(std::string_view text) {
  OnlineSettings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = shared::text::Trim(text.substr(0, end));
    // The last line may lack its newline; the rest then becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' separates, so a value may contain more of them: "webapi.key = a=b" gives
    // the value "a=b".
    const size_t equals = line.find('=');
    const std::string_view key = shared::text::Trim(line.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : shared::text::Trim(line.substr(equals + 1));
    bool known = false;
    for (const Entry& entry : kEntries)
      if (entry.key == key) {
        // Set before the UTF-8 check, so that a known key with a bad value gets one warning and is
        // not also reported as unknown.
        known = true;
        // Addresses and keys are sent as UTF-8 text; bytes that are not could not be.
        if (!engine::IsValidUtf8(value)) {
          engine::Log::Warning("Online settings: the value of \"" + std::string(key) +
                               "\" is not UTF-8 text; it was ignored");
          continue;
        }
        settings.*entry.field = std::string(value);
      }
    // The value may be a secret: only the key is reported.
    if (!known) engine::Log::Warning("Online settings: unknown entry \"" + std::string(key) + "\"");
  }
  return settings;
}

}  // namespace tarnwick::vardo
