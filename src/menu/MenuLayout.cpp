// The menu's pages as widgets: a centred column of rows on each page, every label an English
// translation key, every control bound to its handler.
#include <string>
#include <utility>

#include "menu/MainMenu.h"
#include "model/Global.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::menu {

namespace {

namespace eui = engine::ui;
namespace build = shared::ui::build;
using shared::ui::UIMainMenu;

constexpr glm::vec2 kScreen{1280, 720};
constexpr glm::vec2 kPage{640, 560};
constexpr float kRowHeight = 40;
constexpr float kKeyWidth = 230;
constexpr float kControlWidth = 260;

// A hidden page in the middle of the screen, its title at the top.
engine::GameObject* AddPage(engine::GameObject& canvas, std::string name, std::string_view title) {
  auto* page = build::Add<eui::Image>(canvas, std::move(name), (kScreen - kPage) * 0.5f, kPage);
  page->color = build::kPanelColor;
  auto* heading = build::AddLabel(page->gameObject(), page->gameObject().name() + "Title", {30, 16},
                                  {kPage.x - 60, 40}, 26, build::kTitleColor);
  heading->text = std::string(title);
  page->SetActive(false);
  return &page->gameObject();
}

eui::Label* AddKey(engine::GameObject& page, const std::string& name, float y, std::string_view key) {
  auto* label = build::AddLabel(page, name + "Key", {30, y}, {kKeyWidth, 30}, 18);
  label->text = std::string(key);
  return label;
}

struct SliderRow {
  eui::Slider* slider;
  eui::Label* value;  // the text beside the slider
};

SliderRow AddSlider(engine::GameObject& page, const std::string& name, float y, std::string_view key,
                    float min, float max, float start, bool whole) {
  AddKey(page, name, y, key);
  auto* slider = build::Add<eui::Slider>(page, name, {40 + kKeyWidth, y}, {kControlWidth, 30});
  slider->SetWholeNumbers(whole);
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  slider->SetValueWithoutNotify(start);
  auto* value = build::AddLabel(page, name + "Value", {50 + kKeyWidth + kControlWidth, y}, {90, 30}, 18);
  return {slider, value};
}

eui::Toggle* AddToggle(engine::GameObject& page, const std::string& name, glm::vec2 at, std::string_view key,
                       bool on) {
  auto* toggle = build::Add<eui::Toggle>(page, name, at, {30, 30});
  toggle->SetIsOnWithoutNotify(on);
  auto* label = build::AddLabel(page, name + "Key", at + glm::vec2(40, 0), {200, 30}, 18);
  label->text = std::string(key);
  return toggle;
}

eui::Button* AddButton(engine::GameObject& page, const std::string& name, glm::vec2 at, std::string_view key,
                       std::function<void()> action, glm::vec2 size = {200, 44}) {
  auto* button = build::AddButton(page, name, at, size, key);
  button->onClick.AddListener(std::move(action));
  return button;
}

// The buttons at the foot of a page: back on the left, on to the next step on the right.
constexpr float kFootY = kPage.y - 70;

void BuildMainPage(UIMainMenu& menu, engine::GameObject& canvas) {
  auto* main = build::Add<eui::Panel>(canvas, "panMain", {0, 0}, kScreen);
  menu.panMain = &main->gameObject();
  auto* title = build::AddLabel(*menu.panMain, "txtTitle", {kScreen.x * 0.5f - 90, 130}, {300, 80}, 64,
                                build::kTitleColor);
  title->text = "Vardo";
  const float x = (kScreen.x - 300) * 0.5f;
  AddButton(*menu.panMain, "btnNewGame", {x, 280}, "New Game", [&menu] { menu.ShowWorldConfig(); },
            {300, 56});
  AddButton(*menu.panMain, "btnSettings", {x, 356}, "Settings", [&menu] { menu.ShowSettingsMenu(); },
            {300, 56});
  AddButton(*menu.panMain, "btnQuit", {x, 432}, "Quit", [&menu] { menu.QuitGame(); }, {300, 56});
  menu.txtVersion =
      build::AddLabel(*menu.panMain, "txtVersion", {kScreen.x - 180, kScreen.y - 40}, {160, 30});
  menu.txtIconCopyright =
      build::AddLabel(*menu.panMain, "txtIconCopyright", {20, kScreen.y - 40}, {700, 30}, 14);
}

void BuildSettingsPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panSettings", "Settings");
  menu.panSettings = &page;
  float y = 80;
  auto music = AddSlider(page, "sliderMusic", y, "Music", 0, 1, 0.75f, false);
  menu.sliderMusic = music.slider;
  music.slider->onValueChanged.AddListener([&menu](float v) { menu.UpdateMusicVolume(v); });
  auto sound = AddSlider(page, "sliderSound", y += kRowHeight, "Sound", 0, 1, 0.7f, false);
  menu.sliderSound = sound.slider;
  sound.slider->onValueChanged.AddListener([&menu](float v) { menu.UpdateSoundVolume(v); });
  auto trees = AddSlider(page, "sliderNbTrees", y += kRowHeight, "Trees", 0, 3, 1, true);
  menu.sliderNbTrees = trees.slider;
  trees.slider->onValueChanged.AddListener([&menu](float v) { menu.SetNbTrees(v); });
  auto fog = AddSlider(page, "sliderFogOfWar", y += kRowHeight, "Fog of war", 0, 2, 2, true);
  menu.sliderFogOfWar = fog.slider;
  menu.txtFogOfWar = fog.value;
  fog.value->size.x = 160;
  fog.slider->onValueChanged.AddListener([&menu](float v) { menu.SetFogOfWar(v); });
  auto aa = AddSlider(page, "sliderAntiAliasing", y += kRowHeight, "Anti-aliasing", 0, 3, 0, true);
  menu.sliderAntiAliasing = aa.slider;
  aa.slider->onValueChanged.AddListener([&menu](float v) { menu.SetAntiAliasing(v); });
  AddKey(page, "cboLanguages", y += kRowHeight, "Language");
  menu.cboLanguages = build::Add<eui::Dropdown>(page, "cboLanguages", {40 + kKeyWidth, y}, {120, 30});
  menu.cboLanguages->interactable = false;  // the list only shows the language; the buttons change it
  AddButton(page, "btnLanguage", {420, y - 4}, "Change", [&menu] { menu.ShowUILanguage(); }, {160, 38});
  AddButton(page, "btnReturnFromSettings", {30, kFootY}, "Back", [&menu] { menu.ReturnFromSettings(); });

  // The language chooser, over the settings page.
  auto* chooser = build::Add<eui::Image>(page, "uiLanguageObj", {170, y + 50}, {300, 190});
  chooser->color = build::kRowColor;
  menu.uiLanguageObj = &chooser->gameObject();
  float by = 14;
  for (auto [code, name] : {std::pair{"en", "English"}, {"fr", "Français"}, {"de", "Deutsch"}}) {
    auto* button =
        build::AddButton(*menu.uiLanguageObj, std::string("btnLanguage_") + code, {50, by}, {200, 44}, name);
    auto* helper = button->gameObject().AddComponent<shared::ui::UILanguageHelper>();
    helper->language = code;
    helper->mainMenu = &menu;
    button->onClick.AddListener([helper] { helper->ChangeLanguage(); });
    by += 56;
  }
  chooser->SetActive(false);
}

void BuildWorldConfigPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig", "New Game");
  menu.panWorldConfig = &page;
  float y = 80;
  auto size = AddSlider(page, "sliderWorldSize", y, "World size", 0, 2, 2, true);
  menu.sliderWorldSize = size.slider;
  menu.txtWorldSize = size.value;
  size.value->text = "Big";
  size.slider->onValueChanged.AddListener([&menu](float v) { menu.SetWorldSize(v); });
  auto ai = AddSlider(page, "sliderNumAI", y += kRowHeight, "Computer players", 1, 7, 7, true);
  menu.sliderNumAI = ai.slider;
  menu.txtNumAI = ai.value;
  ai.value->text = "7";
  ai.slider->onValueChanged.AddListener([&menu](float v) { menu.SetNumAI(v); });

  AddKey(page, "victories", y += kRowHeight + 10, "Victory conditions");
  using shared::game::VictoryConditionEnum;
  const std::pair<VictoryConditionEnum, const char*> victories[] = {
      {VictoryConditionEnum::Supremacy, "Supremacy"},
      {VictoryConditionEnum::Discovery, "Discovery"},
      {VictoryConditionEnum::Cultural, "Cultural"},
      {VictoryConditionEnum::Score, "Score"}};
  int column = 0;
  for (auto [victory, key] : victories) {
    const glm::vec2 at{40 + kKeyWidth + 180.0f * static_cast<float>(column % 2),
                       y + kRowHeight * static_cast<float>(column / 2)};
    auto* toggle = AddToggle(page, std::string("toggle") + key, at, key, true);
    toggle->onValueChanged.AddListener([&menu, victory](bool on) { menu.SetVictory(victory, on); });
    ++column;
  }
  y += 2 * kRowHeight;
  auto turns = AddSlider(page, "sliderVictoryTurns", y += 10, "Turn limit", 0, 198, 198, true);
  menu.sliderVictoryTurns = turns.slider;
  menu.txtVictoryTurns = turns.value;
  turns.value->text = "N/A";
  turns.slider->onValueChanged.AddListener([&menu](float v) { menu.SetVictoryTurns(v); });

  AddButton(page, "btnReturnFromWorldConfig", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromWorldConfig(); });
  AddButton(page, "btnStartGame", {kPage.x - 230, kFootY}, "Start", [&menu] { menu.StartGame(); });
}

void BuildLoadingPage(UIMainMenu& menu, engine::GameObject& canvas) {
  auto* page = build::Add<eui::Image>(canvas, "panLoading", {0, 0}, kScreen);
  page->color = {0, 0, 0, 0.7f};
  auto* text = build::AddLabel(page->gameObject(), "txtLoading",
                               {kScreen.x * 0.5f - 60, kScreen.y * 0.5f - 20}, {300, 40}, 28);
  text->text = "Loading";
  menu.panLoading = &page->gameObject();
  page->SetActive(false);
}

}  // namespace

shared::ui::UIMainMenu* BuildMainMenu(engine::Scene& scene) {
  eui::Canvas* canvas = build::AddCanvas(scene, "MenuCanvas", 0);
  engine::GameObject& root = canvas->gameObject();
  auto* menu = scene.CreateGameObject("MainMenu")->AddComponent<UIMainMenu>();
  menu->uiObject = &root;
  BuildMainPage(*menu, root);
  BuildSettingsPage(*menu, root);
  BuildWorldConfigPage(*menu, root);
  BuildLoadingPage(*menu, root);
  menu->messageBoxHelper = shared::ui::UIMessageBoxHelper::Create(root);
  return menu;
}

}  // namespace tarnwick::vardo::menu
