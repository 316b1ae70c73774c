/*
 * Finds an id by scanning the table in order. The first entry with the id decides, even without a
 * text in the language or in English, when the result is nothing.
 */
#include "model/Translation.h"

namespace tarnwick::shared::ui {

std::optional<std::string> LookUpTranslation(const std::vector<Key>& table, std::string_view lang,
                                             std::string_view id) {
  for (const Key& key : table) {
    if (key.value != id) continue;
    for (const Translation& t : key.translations)
      if (t.lang == lang) return t.value;
    for (const Translation& t : key.translations)
      if (t.lang == "en") return t.value;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tarnwick::shared::ui
