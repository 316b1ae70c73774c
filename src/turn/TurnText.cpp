/*
 * Builds the texts shown while others play: Translate looks up a key, FormatText fills its
 * numbered places, and PlayingText joins both around a player's name.
 */
#include "turn/TurnText.h"

#include "model/Global.h"
#include "model/TranslationManager.h"
#include "rules/Player.h"

namespace tarnwick::shared::game {

std::string Translate(std::string_view key) {
  ui::TranslationManager manager;
  auto text = manager.GetTranslation(key);
  return text ? *text : std::string(key);
}

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t j = i + 1;
      size_t index = 0;
      bool digits = false;
      // At most three digits are read, which keeps the index below 1000.
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j - i < 4) {
        index = index * 10 + static_cast<size_t>(pattern[j] - '0');
        digits = true;
        ++j;
      }
      // With one argument, "{0} is" takes args[0] and goes on after the brace, while "{1}" is
      // copied unchanged. Inserted text is not scanned again.
      if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
        out += args[index];
        i = j;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string PlayingText(const Player& player) {
  const Player* user = vardo::Session().userPlayer;
  std::string name = player.name;
  // Barbarians keep their name even when the user has not met them.
  if (player.control != PlayerControlEnum::Barbarian && user &&
      user->GetDiplomacy(&player) == DiplomacyTypeEnum::Unknown)
    name = Translate("Unknown");
  if (player.control == PlayerControlEnum::Human)
    return FormatText(Translate("{0} is playing, please wait ..."), {name});
  return name + " " + Translate("AI is playing, please wait ...");
}

}  // namespace tarnwick::shared::game
