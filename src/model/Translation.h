#pragma once
// Translation tables: keys with their text per language, and language flags.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::shared::ui {

struct Translation {
  std::string lang;
  std::string value;
};

// One id of a text table with its texts in every language.
struct Key {
  std::string value;
  std::vector<Translation> translations;
};

struct LanguageFlag {
  std::string lang;
  std::string flag;  // sprite name
};

// The text of `id` in `lang`, else its English text; nothing when the id is absent.
std::optional<std::string> LookUpTranslation(const std::vector<Key>& table, std::string_view lang,
                                             std::string_view id);

}  // namespace tarnwick::shared::ui
