/*
 * Answers from the session's shared table and language, not from the instance's own `language`
 * field; only the flags belong to the instance. A key without a language is looked up in the
 * current one.
 */
#include "model/TranslationManager.h"

#include "model/Global.h"

namespace tarnwick::shared::ui {

std::string TranslationManager::CurrentLanguage() {
  return vardo::Session().worldParam ? vardo::Session().worldParam->language : std::string("en");
}

std::optional<std::string> TranslationManager::GetTranslation(std::string_view key) const {
  return GetTranslation(CurrentLanguage(), key);
}

std::optional<std::string> TranslationManager::GetTranslation(std::string_view lang,
                                                              std::string_view id) const {
  // Before a table is loaded, a lookup gives nothing, as for an unknown id.
  if (!vardo::Session().translations) return std::nullopt;
  return LookUpTranslation(*vardo::Session().translations, lang, id);
}

std::optional<std::string> TranslationManager::GetFlag(std::string_view lang) const {
  for (const auto& f : flags)
    if (f.lang == lang) return f.flag;
  return std::nullopt;
}

}  // namespace tarnwick::shared::ui
