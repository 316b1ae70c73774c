#pragma once
// The translated texts of the computer turn and its messages.
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::shared::game {

class Player;

// The text of a translation key; the key itself when the table has none.
std::string Translate(std::string_view key);
// Replaces "{0}", "{1}", ... by the arguments in order; other braces stay as they are.
std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);
// The waiting panel's text while another player plays: his name, the unknown one for a player
// the user has not met; a computer player is called so, a human is not.
std::string PlayingText(const Player& player);

}  // namespace tarnwick::shared::game
