// The set-up of the last game started, kept in the stored settings and shown again by the next
// menu: each control of the world and civilization pages by its name, the chosen civilization
// by its race. Controls are set through their own handlers, so the world parameters, labels and
// points follow as if the user had moved them.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "engine/UI.h"
#include "menu/MainMenu.h"
#include "model/Global.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

namespace {

constexpr std::string_view kPrefix = "SetUp.";
constexpr std::string_view kCivilizationKey = "SetUp.civilization";

std::string KeyOf(const eui::Widget& control) { return std::string(kPrefix) + control.gameObject().name(); }

std::optional<float> StoredNumber(const std::string& key) {
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  const std::string text = engine::PlayerPrefs::GetString(key);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<engine::GameObject*> UIMainMenu::SetUpPages() const {
  // The hack mode's cheats are left out: they are chosen for one game.
  std::vector<engine::GameObject*> pages;
  for (engine::GameObject* page :
       {panWorldConfig, panWorldConfig2, panWorldConfig3, panWorldConfig4, panWorldConfig5, panCivConfig})
    if (page) pages.push_back(page);
  return pages;
}

void UIMainMenu::StoreSetUpChoices() {
  for (engine::GameObject* page : SetUpPages()) {
    for (const eui::Toggle* toggle : page->GetComponentsInChildren<eui::Toggle>(true))
      engine::PlayerPrefs::SetString(KeyOf(*toggle), toggle->isOn() ? "1" : "0");
    for (const eui::Slider* slider : page->GetComponentsInChildren<eui::Slider>(true))
      engine::PlayerPrefs::SetString(KeyOf(*slider), std::to_string(slider->value()));
    for (const eui::Dropdown* list : page->GetComponentsInChildren<eui::Dropdown>(true)) {
      const int chosen = list->value();
      // A map fetched online is gone by the next visit: a generated world then.
      const bool kept = chosen > 0 && chosen != onlineMapOption && chosen < static_cast<int>(list->options.size());
      engine::PlayerPrefs::SetString(KeyOf(*list), kept ? list->options[static_cast<size_t>(chosen)].text : "");
    }
  }
  if (civilizationChosen && Session().civSelected)
    engine::PlayerPrefs::SetString(kCivilizationKey, std::string(ToString(Session().civSelected->race)));
  engine::PlayerPrefs::Save();
}

void UIMainMenu::RestoreSetUpChoices() {
  const std::vector<engine::GameObject*> pages = SetUpPages();
  // Switches first: random biomes and the victory conditions set the ranges of the sliders.
  for (engine::GameObject* page : pages)
    for (eui::Toggle* toggle : page->GetComponentsInChildren<eui::Toggle>(true)) {
      const std::string key = KeyOf(*toggle);
      // A switch the settings hid (the tutorial with one-click movement) stays as they left it.
      if (!engine::PlayerPrefs::HasKey(key) || !toggle->gameObject().activeSelf()) continue;
      const bool on = engine::PlayerPrefs::GetString(key) == "1";
      // In a group only the chosen one is set; it turns the others off.
      if (on || !toggle->group()) toggle->SetIsOn(on);
    }
  for (engine::GameObject* page : pages)
    for (eui::Slider* slider : page->GetComponentsInChildren<eui::Slider>(true))
      if (const auto value = StoredNumber(KeyOf(*slider));
          value && *value >= slider->minValue() && *value <= slider->maxValue())
        slider->SetValue(*value);
  for (engine::GameObject* page : pages)
    for (eui::Dropdown* list : page->GetComponentsInChildren<eui::Dropdown>(true)) {
      const std::string text = engine::PlayerPrefs::GetString(KeyOf(*list));
      if (text.empty()) continue;
      for (size_t i = 1; i < list->options.size(); ++i)
        if (list->options[i].text == text) list->SetValue(static_cast<int>(i));
    }
  const std::string race = engine::PlayerPrefs::GetString(kCivilizationKey);
  if (race.empty()) return;
  for (const auto& civ : Global::civilizations)
    if (civ && ToString(civ->race) == race) SelectCivilization(*civ);
}

}  // namespace tarnwick::shared::ui
