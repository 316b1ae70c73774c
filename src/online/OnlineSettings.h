#pragma once
// Addresses and keys of the online services: configuration read from a file, never logged.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::vardo {

// Every entry is empty unless the configuration file (or its environment variable) sets it, but
// for the public hosts of the cloud and translation services; a service whose address is empty
// stays off. To add an entry: a field here and its row in the
// table of OnlineSettings.cpp.
struct OnlineSettings {
  // The web API's base address with its scheme ("https://host", "https://host:8443/prefix").
  std::string webApiAddress;
  // The service key the web API expects in the "Authorization" header.
  std::string webApiKey;
  // The cloud file store: its API, content and web (authorize page) hosts with their scheme, the
  // public ones unless set, and the application's key and secret.
  std::string dropBoxApiHost = "https://api.dropboxapi.com";
  std::string dropBoxContentHost = "https://content.dropboxapi.com";
  std::string dropBoxWebHost = "https://www.dropbox.com";
  std::string dropBoxAppKey{};
  std::string dropBoxAppSecret{};
  // The machine translation service's address with its scheme, and its key.
  std::string translationAddress = "https://translation.googleapis.com";
  std::string translationKey{};
  // The chat server's IPv4 address in dotted form (its port is the chat protocol's own).
  std::string chatServerAddress;

  // The file read at first use: $VARDO_ONLINE_CONFIG, else "online.cfg" in the data folder.
  static std::filesystem::path ConfigFile();
  // The process's settings, read from ConfigFile() on first use.
  static OnlineSettings& Current();
  // Replaces the process's settings (tests, a reload).
  static void Use(OnlineSettings settings);
  // Reads a file, then lets the environment variables override its entries. A missing file gives
  // empty entries.
  static OnlineSettings Load(const std::filesystem::path& file);
  // Lines "key = value"; blank lines and lines starting with '#' are skipped. Unknown keys are
  // reported by name only.
  static OnlineSettings Parse(std::string_view text);
};

}  // namespace tarnwick::vardo
