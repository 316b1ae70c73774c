#pragma once
// Looks texts up by id in the current language, falling back to English.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Translation.h"

namespace tarnwick::shared::ui {

// Looks texts up in the process-wide table; every instance answers alike.
class TranslationManager {
 public:
  std::vector<LanguageFlag> flags;
  std::string filePath;
  std::string language;

  // In the current language (Session().worldParam), else English; nothing for an unknown id.
  std::optional<std::string> GetTranslation(std::string_view key) const;
  std::optional<std::string> GetTranslation(std::string_view lang, std::string_view id) const;
  // Empty when no flag is set for the language.
  std::optional<std::string> GetFlag(std::string_view lang) const;

  // The language in force: the world parameters' code, "en" before there are any.
  static std::string CurrentLanguage();
};

}  // namespace tarnwick::shared::ui
