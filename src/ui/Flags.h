#pragma once
// Country flags from Debian's famfamfam flag collection, read at run time; a country with no
// picture there shows its two-letter code instead.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/UI.h"

namespace tarnwick::shared::ui {

// The collection's folder of small flags (16 x 11 pixels), one "<code>.png" per country.
std::filesystem::path& FlagFolder();

// The sprite name of the flag of an ISO 3166 code as the flag list writes it (two capital
// letters, compared exactly), registered on first use; "" when the list has no readable
// picture for it.
std::string FlagSprite(std::string_view countryCode);

// The flag of a language in the language chooser: the country its speakers are best known by.
std::string LanguageFlagSprite(std::string_view languageCode);

// The place of a flag in a row: a small plate with the code's label over it.
engine::ui::Image* AddFlagPlate(engine::GameObject& row, glm::vec2 at, engine::ui::Label** code);
// Shows a country on such a plate: its flag, else its code; nothing without a code. `code`
// keeps the country's code as its text either way.
void ShowCountry(engine::ui::Image* plate, engine::ui::Label* code, const std::string& countryCode);

}  // namespace tarnwick::shared::ui
