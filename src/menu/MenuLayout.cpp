// The menu's pages as widgets: a centred column of rows on each page, every label an English
// translation key, every control bound to its handler.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "engine/Screen.h"
#include "menu/DonationStore.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "menu/MainMenuAccount.h"
#include "menu/MainMenuChat.h"
#include "menu/MainMenuFriends.h"
#include "menu/MenuWidgets.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "ui/SoundManager.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "model/TranslationManager.h"
#include "ui/Flags.h"
#include "ui/RemotePlaces.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::menu {

namespace {

namespace eui = engine::ui;
namespace build = shared::ui::build;
using shared::ui::UIMainMenu;

using namespace widgets;

// Both pointers refer to widgets that the page holds; the row frees nothing and may be copied or
// dropped once its builder has bound the handlers. A builder that needs them later stores them in
// the menu's own fields.
struct SliderRow {
  eui::Slider* slider;
  eui::Label* value;  // the text beside the slider
};

// The slider takes `name` itself and the text beside it `name` + "Value". The local set-up pages
// are stored by the control's name without the page's, so a renamed slider loses its stored
// choice, and two controls of one name on those pages would share one entry.
SliderRow AddSlider(engine::GameObject& page, const std::string& name, float y, std::string_view key,
                    float min, float max, float start, bool whole) {
  AddKey(page, name, y, key);
  auto* slider = build::Add<eui::Slider>(page, name, {40 + kKeyWidth, y}, {kControlWidth, 30});
  // Whole steps and range come before the start value, so that it is placed within its final
  // range. It is set without notice and before a listener exists: building a page shows a default
  // but runs no handler of the menu.
  slider->SetWholeNumbers(whole);
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  slider->SetValueWithoutNotify(start);
  auto* value = build::AddLabel(page, name + "Value", {50 + kKeyWidth + kControlWidth, y}, {90, 30}, 18);
  // The text beside the slider shows its value, once: the number follows the slider, and the
  // rows that name their positions write over it.
  slider->showValue = false;
  // Whole-number sliders show the number, so 7 gives "7"; the others run from 0 to 1 in this file
  // and show a percentage. Rounding matters there: 0.746 gives "75%", where a plain cast would
  // give "74%". The two pointers are captured by value because the lambda outlives this call.
  auto number = [slider, value] {
    const float v = slider->value();
    value->text = slider->wholeNumbers() ? std::to_string(static_cast<int>(v))
                                         : std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
  };
  // The start value raised no event, so the text is written once by hand; otherwise it would stay
  // empty until the first move.
  number();
  // This listener is added before the caller can add its own. A handler that writes a name or a
  // unit into the same text relies on running after it.
  slider->onValueChanged.AddListener([number](float) { number(); });
  return {slider, value};
}

// The label is named `name` + "Key", which AddVictoryRows and BuildVictoryPage count on when they
// look it up on the page. Its position is relative to the toggle, so {40, 0} is just right of the
// switch wherever the toggle stands.
eui::Toggle* AddToggle(engine::GameObject& page, const std::string& name, glm::vec2 at, std::string_view key,
                       bool on) {
  // The word belongs to the toggle, so a tap on it switches too.
  auto* toggle = build::Add<eui::Toggle>(page, name, at, {240, 30});
  // Set without notice, as with the sliders: a switch that starts on has not told its handler so.
  toggle->SetIsOnWithoutNotify(on);
  auto* label = build::AddLabel(toggle->gameObject(), name + "Key", {40, 0}, {200, 30}, 18);
  label->text = std::string(key);
  return toggle;
}

// The buttons' actions hold the menu by reference, here and on the other pages, so the menu
// component has to live as long as the widgets can be clicked.
void BuildMainPage(UIMainMenu& menu, engine::GameObject& canvas) {
  auto* main = build::Add<eui::Panel>(canvas, "panMain", {0, 0}, kScreen);
  menu.panMain = &main->gameObject();
  auto* title = build::AddLabel(*menu.panMain, "txtTitle", {kScreen.x * 0.5f - 90, 130}, {300, 80}, 64,
                                build::kTitleColor);
  title->text = "Vardo";
  title->anchoredPosition.y = 110;
  // Centres the buttons, which are 300 wide: on a screen 1280 wide they start at 490. The width
  // given to AddButton below has to change together with this one.
  const float x = (kScreen.x - 300) * 0.5f;
  const std::tuple<const char*, const char*, std::function<void()>> buttons[] = {
      {"btnNewGame", "New Game", [&menu] { menu.ShowWorldConfig(); }},
      {"btnContinue", "Continue", [&menu] { menu.ShowContinueMenu(); }},
      {"btnMultiPlayer", "Multiplayer", [&menu] { menu.ShowMultiPlayerMenu(); }},
      {"btnTutorial", "Tutorial", [&menu] { menu.StartTutorial(); }},
      {"btnSettings", "Settings", [&menu] { menu.ShowSettingsMenu(); }},
      {"btnDonate", "Donate", [&menu] { menu.ShowStore(); }},
      {"btnQuit", "Quit", [&menu] { menu.QuitGame(); }},
  };
  // Seven buttons of height 56, 60 apart, run from 260 to 676 on a screen 720 high. An eighth
  // would start at 680 and reach past the lower edge.
  float y = 260;
  for (const auto& [name, key, action] : buttons) {
    AddButton(*menu.panMain, name, {x, y}, key, action, {300, 56});
    y += 60;
  }
  // Placed from the lower right corner: at 1280 x 720 it covers 1030 to 1250 across and 620 to 668
  // down, clear of the centred column and above the version text. It leaves the menu by loading
  // another scene instead of opening a page.
  AddButton(*menu.panMain, "btnMapEditor", {kScreen.x - 250, kScreen.y - 100}, "Map editor",
            [&menu] { menu.scene().LoadScene("MapEditor"); }, {220, 48});
  menu.txtVersion =
      build::AddLabel(*menu.panMain, "txtVersion", {kScreen.x - 180, kScreen.y - 40}, {160, 30});
  menu.txtIconCopyright =
      build::AddLabel(*menu.panMain, "txtIconCopyright", {20, kScreen.y - 40}, {700, 30}, 14);
  // The key, as every label of the layout: the translation pass of another language replaces it.
  menu.txtIconCopyright->text = "IconCopyright";
}

// The start values are just what the widgets show at first. Because they are set without notice,
// no graphics or sound setting is applied by building the page; the pointers kept in the menu let
// it move the controls afterwards.
void BuildSettingsPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panSettings", "Settings");
  menu.panSettings = &page;
  constexpr float kRow = 33;  // the rows and switches fit above the Back button
  // Seven sliders, 33 apart, stand from 64 to 262. The first takes `y` as it is and the later ones
  // add the step inside the call, so a new row in between needs its own `y += kRow`, or it lands
  // on the one before.
  float y = 64;
  auto music = AddSlider(page, "sliderMusic", y, "Music", 0, 1, 0.75f, false);
  menu.sliderMusic = music.slider;
  music.slider->onValueChanged.AddListener([&menu](float v) { menu.UpdateMusicVolume(v); });
  auto sound = AddSlider(page, "sliderSound", y += kRow, "Sound", 0, 1, 0.7f, false);
  menu.sliderSound = sound.slider;
  sound.slider->onValueChanged.AddListener([&menu](float v) { menu.UpdateSoundVolume(v); });
  auto trees = AddSlider(page, "sliderNbTrees", y += kRow, "Trees", 0, 3, 1, true);
  menu.sliderNbTrees = trees.slider;
  trees.slider->onValueChanged.AddListener([&menu](float v) { menu.SetNbTrees(v); });
  auto billboards = AddSlider(page, "sliderBillboards", y += kRow, "Tree billboards", 0, 3, 1, true);
  menu.sliderBillboards = billboards.slider;
  billboards.slider->onValueChanged.AddListener([&menu](float v) { menu.SetNbBillboardsForTrees(v); });
  auto fog = AddSlider(page, "sliderFogOfWar", y += kRow, "Fog of war", 0, 2, 2, true);
  menu.sliderFogOfWar = fog.slider;
  menu.txtFogOfWar = fog.value;
  // "Cloud Animated" within the page.
  fog.value->size.x = 96;
  // Smaller than the 18 that AddSlider gives, and with the box widened from 90 to 96, so that the
  // longest mode name fits on one line.
  fog.value->fontSize = 15;
  fog.slider->onValueChanged.AddListener([&menu](float v) { menu.SetFogOfWar(v); });
  auto aa = AddSlider(page, "sliderAntiAliasing", y += kRow, "Anti-aliasing", 0, 3, 0, true);
  menu.sliderAntiAliasing = aa.slider;
  aa.slider->onValueChanged.AddListener([&menu](float v) { menu.SetAntiAliasing(v); });
  // The terrain meshes' subdivision: finer relief on a fast machine, never other islands.
  auto tessellation = AddSlider(page, "sliderTessellation", y += kRow, "Terrain detail", 0, 3, 2, true);
  menu.sliderTessellation = tessellation.slider;
  tessellation.slider->onValueChanged.AddListener([&menu](float v) { menu.SetTessellation(v); });

  // The switches, in two columns.
  using Handler = void (UIMainMenu::*)(bool);
  // One line describes a switch completely: its name, its label's key, the menu field that
  // receives the toggle, the handler and the start state. The member pointers let one loop serve
  // them all, but two lines with swapped fields still compile, so field and handler must be
  // checked against the name.
  const std::tuple<const char*, const char*, eui::Toggle * UIMainMenu::*, Handler, bool> switches[] = {
      {"chkResourcesAnimated", "Animated resources", &UIMainMenu::chkResourcesAnimated,
       &UIMainMenu::SetResourcesAnimated, false},
      {"chkWaterAnimated", "Animated water", &UIMainMenu::chkWaterAnimated, &UIMainMenu::SetWaterAnimated,
       true},
      {"chkShadow", "Shadows", &UIMainMenu::chkShadow, &UIMainMenu::SetShadow, true},
      {"chkBumpMapping", "Bump mapping", &UIMainMenu::chkBumpMapping, &UIMainMenu::SetBumpMapping, false},
      {"chkShowEnemyMove", "Show enemy moves", &UIMainMenu::chkShowEnemyMove, &UIMainMenu::SetShowEnemyMove,
       false},
      {"toggleOneClickUnitMovement", "One-click moves", &UIMainMenu::toggleOneClickUnitMovement,
       &UIMainMenu::SetOneClickUnitMovement, false},
      {"toggleDisableAdvisors", "Advisors off", &UIMainMenu::toggleDisableAdvisors,
       &UIMainMenu::SetDisableAdvisors, false},
  };
  y += kRow + 8;
  int column = 0;
  for (auto [name, key, field, handler, on] : switches) {
    // The index fills the rows from left to right: switch 3 has remainder 1 and quotient 1, so it
    // stands at x 330 in the second row. The division is made on integers before the cast; in
    // floating point the right column would sit half a row lower.
    const glm::vec2 at{30 + 300.0f * static_cast<float>(column % 2),
                       y + kRow * static_cast<float>(column / 2)};
    auto* toggle = AddToggle(page, name, at, key, on);
    // The member pointer picks the field of this menu, so the toggle can be reached by its own
    // name in the menu's code.
    menu.*field = toggle;
    toggle->onValueChanged.AddListener([&menu, handler](bool v) { (menu.*handler)(v); });
    ++column;
  }
  // Seven switches in two columns take four rows, 303 to 402, which puts the language row at 439.
  // A ninth switch would open a fifth row and this factor would have to become 5.
  y += kRow * 4 + 4;
  AddKey(page, "cboLanguages", y, "Language");
  menu.cboLanguages = build::Add<eui::Dropdown>(page, "cboLanguages", {40 + kKeyWidth, y}, {120, 30});
  menu.cboLanguages->interactable = false;  // the list only shows the language; the buttons change it
  AddButton(page, "btnLanguage", {420, y - 4}, "Change", [&menu] { menu.ShowUILanguage(); }, {160, 38});
  AddButton(page, "btnReturnFromSettings", {30, kFootY}, "Back", [&menu] { menu.ReturnFromSettings(); });

  // The language chooser, over the settings page.
  auto* chooser = build::Add<eui::Image>(page, "uiLanguageObj", {170, y - 250}, {300, 246});
  chooser->color = build::kRowColor;
  menu.uiLanguageObj = &chooser->gameObject();
  // Three languages and the Close button, 56 apart from 14, end at 226 in a box 246 high. Another
  // language would push Close to 238 and out of the box, so the height, and the box's start above
  // the language row, must grow with the list.
  float by = 14;
  const auto languages = {std::pair{"en", "English"}, {"fr", "Français"}, {"de", "Deutsch"}};
  // A manager local to this function, used as a table from language code to flag. It is filled
  // completely before the buttons look their flags up, and a code without a flag gets a button
  // with its name alone.
  shared::ui::TranslationManager flagsOfLanguages;
  for (auto [code, name] : languages) flagsOfLanguages.flags.push_back({code, shared::ui::LanguageFlagSprite(code)});
  for (auto [code, name] : languages) {
    auto* button =
        build::AddButton(*menu.uiLanguageObj, std::string("btnLanguage_") + code, {50, by}, {200, 44}, name);
    // Each language by its flag, at the button's left end, its name beside it.
    if (const auto flag = flagsOfLanguages.GetFlag(code); flag && !flag->empty()) {
      // A picture 22 high placed 11 down is centred in the button's 44.
      auto* picture = build::Add<eui::Image>(button->gameObject(), "imgFlag", {12, 11}, {32, 22});
      picture->sprite = *flag;
      picture->preserveAspect = true;
      // The flag lies over the button, so it must let the pointer through; otherwise a tap on it
      // would not reach the button.
      picture->raycastTarget = false;
    }
    // The helper carries the language code and the menu, so one click handler serves all the
    // languages. It sits on the button's own object, which lets the handler keep a plain pointer
    // to it.
    auto* helper = button->gameObject().AddComponent<shared::ui::UILanguageHelper>();
    helper->language = code;
    helper->mainMenu = &menu;
    button->onClick.AddListener([helper] { helper->ChangeLanguage(); });
    by += 56;
  }
  // Choosing the current language keeps the chooser open: this leaves it as it is.
  build::AddButton(*menu.uiLanguageObj, "btnCloseLanguages", {50, by}, {200, 44}, "Close")
      ->onClick.AddListener([&menu] { menu.uiLanguageObj->SetActive(false); });
  // The chooser starts closed. The menu reaches it through `uiLanguageObj`, as does the Close
  // button above.
  chooser->SetActive(false);
}

// A slider row bound to a handler of the menu.
template <typename Handler>
SliderRow Bind(SliderRow row, UIMainMenu& menu, Handler handler) {
  // The handler is a member function pointer that takes a float. It is added after the listener
  // AddSlider set up, so it may replace the number with its own text. The row comes back
  // unchanged, which lets the call wrap AddSlider in one expression.
  row.slider->onValueChanged.AddListener([&menu, handler](float v) { (menu.*handler)(v); });
  return row;
}

// The foot of a set-up page: Back to the page before, and the next step.
void AddFoot(engine::GameObject& page, std::function<void()> back, std::string_view nextKey,
             std::function<void()> next, std::string nextName) {
  // The Back button's name is made from the page's, so "panWorldConfig2" gives
  // "panWorldConfig2Back" and the names stay apart as long as the pages' do. The next button's
  // name follows no such pattern and is passed in.
  AddButton(page, page.name() + "Back", {30, kFootY}, "Back", std::move(back));
  AddButton(page, std::move(nextName), {kPage.x - 230, kFootY}, nextKey, std::move(next));
}

// The handlers and fields that one world set-up's controls are bound to: the local game's or the
// party's, whose controls carry "Party" at the end of their names.
struct SetUpTarget {
  // Put at the end of the shared rows' names: "sliderBigIslands" becomes "sliderBigIslandsParty".
  // Both sets hang under one canvas, and the suffix keeps their names distinct.
  std::string suffix;
  // The first argument says which number of the world parameters to change, as a member pointer.
  // For `terrain` it can be null, which AddTerrainRows uses for the mountains, so that callback
  // must accept null.
  std::function<void(int shared::hex::HexWorldParam::*, float)> islands, terrain;
  std::function<void(const std::vector<shared::game::ResourceTypeEnum>&, float)> rarity;
  std::function<void(float)> gold, production;
  std::function<void(bool)> technology, war;
  // The two lists belong to the menu and are filled in step by AddTerrainRows: the same index
  // means the same terrain in both.
  std::vector<eui::Slider*>* terrainSliders;
  std::vector<eui::Label*>* terrainLabels;
  // Addresses of the menu's fields, not labels: AddHackRows creates the labels and writes them
  // through these, so the handlers for gold and production can find their texts.
  eui::Label** txtGold;
  eui::Label** txtProduction;
};

// The values follow the order of the fields in SetUpTarget. Neighbours of one type, such as
// `technology` and `war` or the two text addresses, can be swapped without an error, and the
// controls would then change the wrong setting.
SetUpTarget LocalSetUp(UIMainMenu& menu) {
  // The island counts and the two hack switches write straight into the session, while the rest
  // goes through the menu. The session's world parameters are looked up at the moment of the
  // change, so they must exist by then, and a replaced set is followed. The cast loses nothing,
  // since these sliders move in whole steps.
  return {"",
          [](int shared::hex::HexWorldParam::*count, float v) {
            (*vardo::Session().worldParam).*count = static_cast<int>(v);
          },
          [&menu](int shared::hex::HexWorldParam::*share, float v) { menu.SetTerrainPercent(share, v); },
          [&menu](const auto& resources, float v) { menu.SetRarity(resources, v); },
          [&menu](float v) { menu.SetHackGold(v); },
          [&menu](float v) { menu.SetHackProduction(v); },
          [](bool on) { vardo::Session().hackTechnology = on; },
          [](bool on) { vardo::Session().hackWar = on; },
          &menu.terrainSliders,
          &menu.terrainLabels,
          &menu.txtHackGold,
          &menu.txtHackProduction};
}

// Same order of values as LocalSetUp, but each callback here goes through a method of the menu,
// including the island counts and the switches that the local game writes directly. A new shared
// control therefore needs an entry in both functions.
SetUpTarget PartySetUp(UIMainMenu& menu) {
  return {"Party",
          [&menu](int shared::hex::HexWorldParam::*count, float v) { menu.SetPartyIslands(count, v); },
          [&menu](int shared::hex::HexWorldParam::*share, float v) { menu.SetPartyTerrainPercent(share, v); },
          [&menu](const auto& resources, float v) { menu.SetPartyRarity(resources, v); },
          [&menu](float v) { menu.SetHackGoldParty(v); },
          [&menu](float v) { menu.SetHackProductionParty(v); },
          [&menu](bool on) { menu.SetHackTechnologyParty(on); },
          [&menu](bool on) { menu.SetHackWarParty(on); },
          &menu.terrainSlidersParty,
          &menu.terrainLabelsParty,
          &menu.txtHackGoldParty,
          &menu.txtHackProductionParty};
}

// The four island counts from `y`; gives the height after them.
float AddIslandRows(engine::GameObject& page, float y, const SetUpTarget& target) {
  using P = shared::hex::HexWorldParam;
  // Adding an island size takes one line here for both set-ups: the member pointer tells the
  // target's callback which count to write, and the returned height moves the rows below on their
  // pages.
  const std::tuple<const char*, const char*, int P::*> islands[] = {
      {"sliderVeryBigIslands", "Very big islands", &P::numExtraBigIslands},
      {"sliderBigIslands", "Big islands", &P::numBigIslands},
      {"sliderMediumIslands", "Medium islands", &P::numMedIslands},
      {"sliderSmallIslands", "Small islands", &P::numSmallIslands}};
  for (auto [name, key, count] : islands) {
    auto row = AddSlider(page, name + target.suffix, y, key, 0, 60, 40, true);
    // The callback is copied into the listener. The callers pass a target made for this one call,
    // so a captured reference to it would be left dangling as soon as the page is built.
    row.slider->onValueChanged.AddListener([set = target.islands, count](float v) { set(count, v); });
    y += kRowHeight;
  }
  // The height is already one full row below the last slider, so the caller adds just the extra
  // gap it wants.
  return y;
}

// The eight terrain shares, usable only with the Custom climate, and the mountains.
void AddTerrainRows(engine::GameObject& page, UIMainMenu& menu, const SetUpTarget& target) {
  float y = 70;
  for (const auto& terrain : UIMainMenu::TerrainSliders()) {
    const std::string name = terrain.name + target.suffix;
    auto row = AddSlider(page, name, y, terrain.key, 0, 40, 10, true);
    // The page starts with these sliders locked and their labels grey, to match the climate
    // slider, which starts at "Normal". The two lists filled below are what the menu has to work
    // on to unlock them.
    row.slider->interactable = false;
    // AddSlider does not hand back the label with the key, so it is found again by its name. That
    // name must be built the same way as in AddKey; if it is not found the row stays, just without
    // the grey.
    auto* key = eui::Find<eui::Label>(page, name + "Key");
    if (key) key->color = menu.disableGrayColor;
    row.slider->onValueChanged.AddListener([set = target.terrain, share = terrain.share](float v) { set(share, v); });
    // Slider and label are added together even when the label was not found, so the indices stay
    // aligned and a null label is possible. The lists are appended to, not cleared, so building a
    // page twice for one menu would double them.
    target.terrainSliders->push_back(row.slider);
    target.terrainLabels->push_back(key);
    y += kRowHeight;
  }
  // The mountains pass null as their share and are kept out of both lists. Their slider is not
  // locked above, so it can be moved whatever the climate.
  AddSlider(page, "sliderMountain" + target.suffix, y, "Mountain", 0, 40, 10, true)
      .slider->onValueChanged.AddListener([set = target.terrain](float v) { set(nullptr, v); });
}

void AddRarityRows(engine::GameObject& page, const SetUpTarget& target) {
  float y = 70;
  for (const auto& rarity : UIMainMenu::RaritySliders()) {
    auto row = AddSlider(page, rarity.name + target.suffix, y, rarity.key, 0, 100, 50, true);
    // The callback is copied, as for the islands, but the entry is held by reference: the list
    // from RaritySliders has to last as long as the slider. One slider sets the same rarity for
    // every resource its entry lists.
    row.slider->onValueChanged.AddListener([set = target.rarity, &rarity](float v) { set(rarity.resources, v); });
    y += kRowHeight;
  }
}

void AddHackRows(engine::GameObject& page, const SetUpTarget& target) {
  float y = 80;
  auto gold = AddSlider(page, "sliderHackGold" + target.suffix, y, "Starting gold", 0, 100, 0, true);
  // Added after AddSlider's own listener, so the text the menu writes for gold replaces the bare
  // slider position.
  gold.slider->onValueChanged.AddListener(target.gold);
  *target.txtGold = gold.value;
  // Widened from 90, because the text here is meant for more than the two or three digits of the
  // position.
  gold.value->size.x = 160;
  gold.value->text = "0";
  auto production = AddSlider(page, "sliderHackProduction" + target.suffix, y += kRowHeight, "Production", 1, 10, 1, true);
  production.slider->onValueChanged.AddListener(target.production);
  *target.txtProduction = production.value;
  // No handler has run yet, so the text for the start position is given by hand; AddSlider had
  // written "1" without the unit. If the start value changes, this text has to change with it.
  production.value->text = "1x";
  AddToggle(page, "toggleHackTechnology" + target.suffix, {30, y += kRowHeight + 10}, "All technologies", false)
      ->onValueChanged.AddListener(target.technology);
  AddToggle(page, "toggleHackWar" + target.suffix, {30, y += kRowHeight}, "No diplomacy", false)
      ->onValueChanged.AddListener(target.war);
}

// The computers' level and the start era from `y`, named with `suffix`; gives the last row's height.
float AddLevelAndEraRows(engine::GameObject& page, float y, UIMainMenu& menu, const std::string& suffix,
                         void (UIMainMenu::*level)(float), void (UIMainMenu::*era)(float), eui::Label*& levelText,
                         eui::Label*& eraText) {
  // Handler, start position and its name stand side by side because they belong together: 1 on the
  // first slider reads "Normal" and 0 on the second "Ancient". The labels are returned through the
  // addresses of the caller's variables.
  const std::tuple<const char*, const char*, void (UIMainMenu::*)(float), float, const char*, eui::Label**> rows[] = {
      {"sliderAIDifficulty", "Difficulty", level, 1, "Normal", &levelText},
      {"sliderStartEra", "Start era", era, 0, "Ancient", &eraText}};
  // Starts one row too high because the loop steps down before it places a slider: the first lands
  // on `y`, the second one row below. What is returned is thus the height of the last row itself,
  // not of the free space after it.
  float at = y - kRowHeight;
  for (auto [name, key, handler, start, text, label] : rows) {
    auto row = Bind(AddSlider(page, name + suffix, at += kRowHeight, key, 0, 3, start, true), menu, handler);
    *label = row.value;
    row.value->size.x = 160;
    row.value->text = text;
  }
  return at;
}

void BuildWorldConfigPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig", "New Game");
  menu.panWorldConfig = &page;
  float y = 80;
  auto size = Bind(AddSlider(page, "sliderWorldSize", y, "World size", 0, 2, 2, true), menu,
                   &UIMainMenu::SetWorldSize);
  menu.sliderWorldSize = size.slider;
  menu.txtWorldSize = size.value;
  // The menu's handler has not been called yet, so the name of the start position, 2, is written
  // here in place of the number.
  size.value->text = "Big";
  auto ai = Bind(AddSlider(page, "sliderNumAI", y += kRowHeight, "Computer players", 1, 7, 7, true), menu,
                 &UIMainMenu::SetNumAI);
  menu.sliderNumAI = ai.slider;
  menu.txtNumAI = ai.value;
  ai.value->text = "7";
  // The result is the era slider's own height, which is why the map row below adds a full row and
  // a gap before it is placed.
  y = AddLevelAndEraRows(page, y + kRowHeight, menu, "", &UIMainMenu::SetAIDifficulty, &UIMainMenu::SetStartEra,
                         menu.txtAIDifficulty, menu.txtStartEra);
  AddKey(page, "dropDownCustomMap", y += kRowHeight + 10, "Map");
  menu.dropDownCustomMap =
      build::Add<eui::Dropdown>(page, "dropDownCustomMap", {40 + kKeyWidth, y}, {kControlWidth, 30});
  // The generated world has to stay the first entry: the stored set-up treats position 0 as no map
  // and looks for a stored name from position 1 on. The text is translated right away, unlike the
  // labels, which are given their keys.
  menu.dropDownCustomMap->AddOptions({build::Tr("Generated world")});
  // Bound after the first entry is in, so filling the list while the page is built cannot select a
  // map.
  menu.dropDownCustomMap->onValueChanged.AddListener([&menu](int i) { menu.SelectCustomMap(i); });
  AddFoot(
      page, [&menu] { menu.ReturnFromWorldConfig(); }, "Next", [&menu] { menu.ShowWorldConfigPage(2); },
      "btnWorldConfigNext");
}

void BuildIslandsPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig2", "Islands");
  menu.panWorldConfig2 = &page;
  // The target is a temporary that ends with this line; the listeners keep copies of the callbacks
  // they need.
  float y = AddIslandRows(page, 80, LocalSetUp(menu));
  auto* biomes = AddToggle(page, "toggleRandomBiome", {30, y += 10}, "Random biomes", false);
  biomes->onValueChanged.AddListener([&menu](bool on) { menu.SetRandomBiome(on); });
  auto climate = Bind(AddSlider(page, "sliderClimat", y += kRowHeight, "Climate", 1, 3, 2, true), menu,
                      &UIMainMenu::SetClimat);
  menu.sliderClimat = climate.slider;
  menu.txtSliderClimat = climate.value;
  climate.value->size.x = 160;
  // Written by hand to match the start position, 2, of a slider that runs from 1 to 3. The terrain
  // page's locked sliders depend on the same start, so the two pages must be changed together.
  climate.value->text = "Normal";
  auto amount = AddSlider(page, "sliderResourceAmount", y += kRowHeight, "Resources", 1, 6, 2, true);
  // The menu keeps no pointer to this slider or its text, so the number AddSlider writes is what
  // stands beside it. Bind returns the row again, and it is not needed here.
  Bind(amount, menu, &UIMainMenu::SetResourceAmount);
  AddFoot(
      page, [&menu] { menu.ReturnFromWorldConfigPage(2); }, "Next", [&menu] { menu.ShowWorldConfigPage(3); },
      "btnWorldConfig2Next");
}

void BuildTerrainPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig3", "Terrain");
  menu.panWorldConfig3 = &page;
  // Besides placing the rows, this fills the menu's `terrainSliders` and `terrainLabels`. Code
  // that locks or unlocks the terrain shares has nothing to work on before this page is built.
  AddTerrainRows(page, menu, LocalSetUp(menu));
  AddFoot(
      page, [&menu] { menu.ReturnFromWorldConfigPage(3); }, "Next", [&menu] { menu.ShowWorldConfigPage(4); },
      "btnWorldConfig3Next");
}

void BuildRaritiesPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig4", "Resource rarity");
  menu.panWorldConfig4 = &page;
  AddRarityRows(page, LocalSetUp(menu));
  AddFoot(
      page, [&menu] { menu.ReturnFromWorldConfigPage(4); }, "Next", [&menu] { menu.ShowWorldConfigPage(5); },
      "btnWorldConfig4Next");
}

// One entry per victory condition from `y`, each its switch, its name and what it asks of a
// player; gives the height after them.
float AddVictoryRows(engine::GameObject& page, float y, const std::string& suffix,
                     std::function<void(shared::game::VictoryConditionEnum, bool)> set) {
  using shared::game::VictoryConditionEnum;
  for (VictoryConditionEnum victory : {VictoryConditionEnum::Supremacy, VictoryConditionEnum::Discovery,
                                       VictoryConditionEnum::Cultural, VictoryConditionEnum::Score}) {
    // One word from the enum gives all the names: Supremacy makes the switch "toggleSupremacy",
    // the label's key "Supremacy" and the description's key "SupremacyDescription". A changed enum
    // text would therefore break the translations and the stored choice at once.
    const std::string key(ToString(victory));
    const std::string name = "toggle" + key + suffix;
    auto* toggle = AddToggle(page, name, {30, y}, key, true);
    // Every switch starts on without telling `set`, so the rules the callback writes to must
    // already count all four conditions as active. Each listener holds its own copy of `set`,
    // since the parameter ends with this function.
    toggle->onValueChanged.AddListener([set, victory](bool on) { set(victory, on); });
    auto* entry = toggle->gameObject().AddComponent<shared::ui::UIVictoryConditionHelper>();
    entry->victory = victory;
    // Used without a test for null, as AddToggle has just made a label of exactly this name. The
    // label is a child of the switch, not of the page itself, so the search has to reach below the
    // first level.
    entry->txtVictory = eui::Find<eui::Label>(page, name + "Key");
    // The label begins 40 into the switch and is cut to 150, so it ends at 190, the width the
    // switch gets next. From x 30 the switch then ends at 220, and the description begins at 230;
    // at the full 240 its touch area would cover the start of it.
    entry->txtVictory->size.x = 150;
    toggle->size.x = 190;  // clear of the description
    entry->txtVictoryDescription = build::AddLabel(page, name + "Description", {230, y + 4}, {kPage.x - 260, 24}, 15);
    entry->txtVictoryDescription->text = key + "Description";
    y += 36;
  }
  return y;
}

void BuildVictoryPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldConfig5", "Victory");
  menu.panWorldConfig5 = &page;
  float y = 70;
  // Four entries of 36 carry the height from 70 to 214, and the turn limit follows 10 lower, at
  // 224.
  y = AddVictoryRows(page, y, "", [&menu](auto victory, bool on) { menu.SetVictory(victory, on); });
  auto turns = Bind(AddSlider(page, "sliderVictoryTurns", y += 10, "Turn limit", 0, 198, 198, true), menu,
                    &UIMainMenu::SetVictoryTurns);
  menu.sliderVictoryTurns = turns.slider;
  menu.txtVictoryTurns = turns.value;
  // The slider starts at its upper end, 198, where the text reads "N/A" instead of a number.
  turns.value->text = "N/A";
  y += kRowHeight + 10;
  using P = shared::hex::HexWorldParam;
  // These four are plain flags of the world parameters, so a member pointer is enough and the menu
  // needs no method for them. The last column is what the switch shows at first; it is not written
  // to the parameters, whose own defaults have to agree with it.
  const std::tuple<const char*, const char*, bool P::*, bool> switches[] = {
      {"toggleFogOfWar", "Fog of war", &P::useFogOfWar, true},
      {"toggleBarbarians", "Barbarians", &P::withBarbarians, true},
      {"toggleTutorial", "Tutorial", &P::bTutorial, false},
      {"toggleOnlyAI", "Only computer players", &P::onlyAI, false}};
  int column = 0;
  for (auto [name, key, flag, on] : switches) {
    const glm::vec2 at{30 + 300.0f * static_cast<float>(column % 2),
                       y + kRowHeight * static_cast<float>(column / 2)};
    auto* toggle = AddToggle(page, name, at, key, on);
    // The parameters are fetched from the session at each change, not when the page is built, so
    // they must exist before a switch is touched.
    toggle->onValueChanged.AddListener([flag](bool v) { (*vardo::Session().worldParam).*flag = v; });
    // The menu keeps this switch and its label because they may be hidden; restoring the last
    // set-up skips a switch whose object is inactive.
    if (flag == &P::bTutorial) {
      menu.toggleTutorial = toggle;
      menu.lblTutorial = &eui::Find<eui::Label>(page, std::string(name) + "Key")->gameObject();
    }
    ++column;
  }
  // Four switches in two columns take two rows; a fifth would need a third row here.
  y += 2 * kRowHeight + 10;
  // Hack mode is a side door of this page: the Next button goes straight to the civilizations, so
  // a player can start without having seen it.
  AddButton(page, "btnHackMode", {30, y}, "Hack mode", [&menu] { menu.ShowHackMode(); });
  AddFoot(
      page, [&menu] { menu.ReturnFromWorldConfigPage(5); }, "Next", [&menu] { menu.ShowCivConfig(); },
      "btnWorldConfig5Next");
}

void BuildHackPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panHackMode", "Hack mode");
  menu.panHackMode = &page;
  AddHackRows(page, LocalSetUp(menu));
  // A page with no next step, so AddFoot is not used; the button's name follows the same pattern,
  // page name and "Back".
  AddButton(page, "panHackModeBack", {30, kFootY}, "Back", [&menu] { menu.ReturnFromHackMode(); });
}

// The party's world, opened from the host's page: the same controls as a local game's, bound to
// the party's twins, with the turn time and no computer players (the lobby's seats); the computers'
// level, the start era and the victory rules stay each device's own.
void BuildPartyWorldPages(UIMainMenu& menu, engine::GameObject& canvas) {
  {
    engine::GameObject& page = *AddPage(canvas, "panWorldConfigParty", "Party world");
    menu.panWorldConfigParty = &page;
    float y = 80;
    auto turn = Bind(AddSlider(page, "sliderPartyTurnTime", y, "Turn time", 0, 18, 0, true), menu,
                     &UIMainMenu::SetPartyTurnTime);
    menu.txtPartyTurnTime = turn.value;
    turn.value->size.x = 160;
    // The slider's position is a step from 0 to 18, not a number of seconds: position 0 reads "60
    // sec". The text is written here because the handler has not run yet.
    turn.value->text = "60 sec";
    AddKey(page, "dropDownCustomMapParty", y += kRowHeight + 10, "Map");
    menu.dropDownCustomMapParty =
        build::Add<eui::Dropdown>(page, "dropDownCustomMapParty", {40 + kKeyWidth, y}, {kControlWidth, 30});
    // Same rule as for the local list: the generated world is the entry at position 0.
    menu.dropDownCustomMapParty->AddOptions({build::Tr("Generated world")});
    menu.dropDownCustomMapParty->onValueChanged.AddListener([&menu](int i) { menu.SelectCustomMapForParty(i); });
    AddToggle(page, "togglePartyFogOfWar", {30, y += kRowHeight + 10}, "Fog of war", true)
        ->onValueChanged.AddListener([&menu](bool on) { menu.UsePartyFogOfWar(on); });
    AddFoot(
        page, [&menu] { menu.ReturnFromWorldConfigParty(); }, "Next",
        [&menu] { menu.ShowWorldConfigPartyPage(2); }, "btnWorldConfigPartyNext");
  }
  {
    engine::GameObject& page = *AddPage(canvas, "panWorldConfigParty2", "Islands");
    menu.panWorldConfigParty2 = &page;
    float y = AddIslandRows(page, 80, PartySetUp(menu));
    AddToggle(page, "togglePartyRandomBiome", {30, y += 10}, "Random biomes", false)
        ->onValueChanged.AddListener([&menu](bool on) { menu.SetPartyRandomBiome(on); });
    // Name and field carry "Party" in different places, "sliderPartyClimat" and
    // `sliderClimatParty`, so these controls cannot be found by adding the target's suffix to the
    // local name.
    auto climate = Bind(AddSlider(page, "sliderPartyClimat", y += kRowHeight, "Climate", 1, 3, 2, true), menu,
                        &UIMainMenu::SetPartyClimat);
    menu.sliderClimatParty = climate.slider;
    menu.txtSliderClimatParty = climate.value;
    climate.value->size.x = 160;
    climate.value->text = "Normal";
    Bind(AddSlider(page, "sliderPartyResourceAmount", y += kRowHeight, "Resources", 1, 6, 2, true), menu,
         &UIMainMenu::SetPartyResourceAmount);
    AddFoot(
        page, [&menu] { menu.ReturnFromWorldConfigPartyPage(2); }, "Next",
        [&menu] { menu.ShowWorldConfigPartyPage(3); }, "btnWorldConfigParty2Next");
  }
  {
    engine::GameObject& page = *AddPage(canvas, "panWorldConfigParty3", "Terrain");
    menu.panWorldConfigParty3 = &page;
    // Fills the party's own pair of lists, so locking the party's terrain sliders leaves the local
    // game's as they are.
    AddTerrainRows(page, menu, PartySetUp(menu));
    AddFoot(
        page, [&menu] { menu.ReturnFromWorldConfigPartyPage(3); }, "Next",
        [&menu] { menu.ShowWorldConfigPartyPage(4); }, "btnWorldConfigParty3Next");
  }
  {
    engine::GameObject& page = *AddPage(canvas, "panWorldConfigParty4", "Resource rarity");
    menu.panWorldConfigParty4 = &page;
    AddRarityRows(page, PartySetUp(menu));
    // For a party hack mode is a step on the way: this page leads to it, and the Done button that
    // ends the set-up stands there.
    AddFoot(
        page, [&menu] { menu.ReturnFromWorldConfigPartyPage(4); }, "Hack mode",
        [&menu] { menu.ShowHackModeParty(); }, "btnHackModeParty");
  }
  {
    engine::GameObject& page = *AddPage(canvas, "panHackModeParty", "Hack mode");
    menu.panHackModeParty = &page;
    AddHackRows(page, PartySetUp(menu));
    AddFoot(
        page, [&menu] { menu.ReturnFromHackModeParty(); }, "Done", [&menu] { menu.FinishWorldConfigParty(); },
        "btnFinishWorldConfigParty");
  }
}

constexpr glm::vec2 kCivPage{1180, 690};
// The card's size also sets the grid. Four columns of 160 with three gaps of 4 make 652, the
// list's width, and seven rows of 76 with six gaps make 556 of its 560, so 28 cards fit.
constexpr glm::vec2 kCard{160, 76};

// The mark of the chosen card: a gold rim over a light gold wash, under the card's texts.
std::shared_ptr<engine::Texture2D> ChosenCardMark() {
  // The texture has exactly the card's size in pixels, so the rim is not stretched. Each card
  // calls this and gets a texture of its own.
  const int w = static_cast<int>(kCard.x), h = static_cast<int>(kCard.y);
  auto mark = std::make_shared<engine::Texture2D>(w, h);
  const engine::Color gold = build::kTitleColor;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The outer four pixels on each side are opaque: across a width of 160 that is 0 to 3 and
      // 156 to 159. The rest is drawn at 0.22, faint enough for the card beneath to show.
      const bool rim = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      mark->SetPixel(x, y, {gold.r, gold.g, gold.b, rim ? 1.0f : 0.22f});
    }
  // Called once after the loops, so the finished pixels are handed over together.
  mark->Apply();
  return mark;
}

// Makes an empty card: widgets and their places, but no civilization. The helper holds the
// pointers through which the card is filled later and answers the click.
shared::ui::UICivAttributeHelper* AddCivCard(engine::GameObject& container) {
  auto* button = build::Add<eui::Button>(container, "civCard", {0, 0}, kCard);
  auto* card = button->gameObject().AddComponent<shared::ui::UICivAttributeHelper>();
  card->btn = button;
  // Added before the emblem and the texts, so that they are drawn over it; moved further down, the
  // gold wash would tint them.
  auto* chosen = build::Add<eui::Image>(button->gameObject(), "imgChosen", {0, 0}, kCard);
  chosen->texture = ChosenCardMark();
  // The mark covers the whole card and would otherwise take the taps meant for the button once it
  // is shown.
  chosen->raycastTarget = false;
  chosen->SetActive(false);
  card->imgCivilization = build::Add<eui::Image>(button->gameObject(), "imgCivilization", {5, 5}, {28, 28});
  card->imgCivilization->raycastTarget = false;
  // Name and leader clear of the emblem and above the bonus lines.
  card->txtCivilization = build::AddLabel(button->gameObject(), "txtCivilization", {36, 3}, {kCard.x - 40, 20}, 17);
  card->txtLeader =
      build::AddLabel(button->gameObject(), "txtLeader", {36, 22}, {kCard.x - 40, 14}, 12, build::kTitleColor);
  // Addresses of the helper's fields, so that one loop can create the three lines and store each
  // in its place.
  eui::Label** lines[] = {&card->txtBonus1, &card->txtBonus2, &card->txtBonus3};
  // Three lines of 13 from 37 end at 76, exactly the card's height. A fourth line, or a taller
  // one, needs a taller card, and with it a new count of rows in the list.
  float y = 37;
  for (eui::Label** line : lines) {
    auto* holder = build::Add<eui::Panel>(button->gameObject(), "bonus", {4, y}, {kCard.x - 8, 13});
    holder->raycastTarget = false;  // a tap on a line picks the card
    *line = build::AddLabel(holder->gameObject(), "txtBonus", {2, 0}, {kCard.x - 12, 13}, 12,
                            {0.85f, 0.85f, 0.85f, 1});
    y += 13;
  }
  // Longer texts (a building replacing another, other languages) stay on their line and card.
  for (eui::Label* text : {card->txtCivilization, card->txtLeader, card->txtBonus1, card->txtBonus2, card->txtBonus3})
    text->shrinkToFit = true;
  // The helper sits on the button's own object, so the plain pointer stays valid as long as the
  // button can be clicked.
  button->onClick.AddListener([card] { card->Select(); });
  return card;
}

void BuildCivilizationPage(UIMainMenu& menu, engine::GameObject& canvas) {
  // This page is larger than the others and is not made by AddPage: half the difference to a
  // screen of 1280 x 720 puts it at {50, 15}.
  auto* background = build::Add<eui::Image>(canvas, "panCivConfig", (kScreen - kCivPage) * 0.5f, kCivPage);
  background->color = build::kPanelColor;
  engine::GameObject& page = background->gameObject();
  menu.panCivConfig = &page;
  build::AddLabel(page, "panCivConfigTitle", {30, 12}, {600, 40}, 26, build::kTitleColor)->text =
      "Civilization";

  auto* list = build::Add<eui::Widget>(page, "lstCivilizationObject", {30, 60}, {4 * kCard.x + 12, 560});
  auto* grid = list->gameObject().AddComponent<eui::GridLayoutGroup>();
  grid->cellSize = kCard;
  grid->constraintCount = 4;
  grid->spacing = 4;
  grid->spacingY = 4;
  menu.lstCivilizationObject = &list->gameObject();
  // The list is empty when the page is built. The menu calls this hook for each card it wants, and
  // so needs to know nothing of how a card is laid out. It captures nothing and can be called at
  // any later time.
  menu.makeCivCard = [](engine::GameObject& container) { return AddCivCard(container); };

  // The list ends at 30 + 652 = 682, so the right column starts clear of it and has 460 up to the
  // page's edge.
  const float x = 720;
  float y = 64;
  // AddKey puts its label at the left margin, where the list is, so the three keys of this column
  // are moved over by hand.
  AddKey(page, "txtCivilizationChoosenKey", y, "Civilization")->anchoredPosition.x = x;
  menu.txtCivilizationChoosen =
      build::AddLabel(page, "txtCivilizationChoosen", {x + 130, y}, {300, 30}, 18, build::kTitleColor);
  AddKey(page, "txtCivPointsKey", y += kRowHeight, "Points left")->anchoredPosition.x = x;
  menu.txtCivPoints = build::AddLabel(page, "txtCivPoints", {x + 130, y}, {80, 30}, 20);
  y += kRowHeight;
  for (const auto& control : UIMainMenu::AbilityControls()) {
    auto* slider = build::Add<eui::Slider>(page, control.name, {x, y}, {110, 28});
    slider->SetWholeNumbers(true);
    slider->SetMaxValue(3);
    // The labels are stored in the order of AbilityControls, so the index of an ability there is
    // its index here; the menu has to go through both in the same order.
    menu.abilityLabels.push_back(build::AddLabel(page, std::string(control.name) + "Value", {x + 120, y + 4},
                                                 {kCivPage.x - x - 140, 24}, 15));
    // Bound after the range is set, so that setting up the slider does not count as a choice and
    // spends no points. The ability is copied into the listener, and the whole steps make the cast
    // exact.
    slider->onValueChanged.AddListener(
        [&menu, ability = control.ability](float v) { menu.SetAbilityValue(ability, static_cast<int>(v)); });
    y += 36;
  }
  auto* tradition = build::Add<eui::Toggle>(page, "toggleMilitaryTradition", {x + 40, y}, {28, 28});
  tradition->onValueChanged.AddListener([&menu](bool on) { menu.SetMilitaryTraditionValue(on); });
  menu.txtMilitaryTraditionValue =
      build::AddLabel(page, "txtMilitaryTraditionValue", {x + 120, y + 4}, {kCivPage.x - x - 140, 24}, 15);

  AddKey(page, "colours", y += 48, "Colour")->anchoredPosition.x = x;
  auto* group = page.AddComponent<eui::ToggleGroup>();
  float cx = x + 90;
  for (const auto& [name, colour] : UIMainMenu::PlayerColours()) {
    auto* toggle = build::Add<eui::Toggle>(page, name, {cx, y}, {28, 28});
    toggle->SetGroup(group);
    // One colour starts on, picked by its name, so renaming that entry in PlayerColours would
    // leave the group with none chosen. It is set without notice, and the menu's own default
    // colour has to be the same one.
    toggle->SetIsOnWithoutNotify(name == "toggleColorGreen");
    auto* swatch = build::Add<eui::Image>(page, name + "Swatch", {cx + 2, y + 32}, {24, 10});
    swatch->color = colour;
    // The event also comes from the switch that the group turns off, so one choice can call this
    // twice. The new state is not passed on; SetPlayerColor gets the toggle and has to read from
    // it whether it is on.
    toggle->onValueChanged.AddListener([&menu, toggle](bool) { menu.SetPlayerColor(*toggle); });
    cx += 40;
  }

  AddButton(page, "panCivConfigBack", {x, kCivPage.y - 70}, "Back", [&menu] { menu.ReturnFromCivConfig(); });
  menu.btnStartGame = AddButton(page, "btnStartGame", {kCivPage.x - 230, kCivPage.y - 70}, "Start",
                                [&menu] { menu.StartGame(); });
  // Usable once a civilization is picked; until then the hint above it says so.
  menu.btnStartGame->interactable = false;
  menu.txtStartHint = build::AddLabel(page, "txtStartHint", {x, kCivPage.y - 110}, {kCivPage.x - x - 30, 30}, 18,
                                      build::kTitleColor);
  menu.txtStartHint->text = build::Tr("ChooseCivilizationToStart");
  // AddPage was not used for this page, so it is hidden here, after its widgets are in place.
  page.SetActive(false);
}

void BuildSavedGamesPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panContinue", "Saved games");
  menu.panContinue = &page;
  auto* view = build::Add<eui::ScrollView>(page, "scrollSavedGames", {30, 70}, {580, 300});
  auto* column = build::AddColumn(view->gameObject(), "lstSavedGamesObject", {0, 0}, 560, 6);
  // Connects the view to the column that holds the rows. The menu adds games to
  // `lstSavedGamesObject`, the same column, so the two must not drift apart.
  view->content = &column->gameObject();
  menu.lstSavedGamesObject = &column->gameObject();
  // The group sits on the page and not in the column, so it outlasts any rows that are removed;
  // rows that join it exclude one another, which leaves one selected game at most.
  menu.toggleGroupSavedGames = page.AddComponent<eui::ToggleGroup>();
  // The places listed: this device, the cloud storage and the online service.
  const shared::ui::RemotePlaces* places = shared::ui::RemotePlaces::current;
  // There may be no remote places at all, which counts as not offered. The answer is taken once,
  // while the page is built, and fixes the button's text and whether it can be pressed.
  const bool cloud = places && places->CloudOffered();
  const bool online = places && places->OnlineOffered();
  // Three buttons of 185 with gaps of 12 start at 30, 227 and 424 and end at 609, level with the
  // list above, which ends at 610.
  menu.btnLocalSavedGames = AddButton(page, "btnLocalSavedGames", {30, 384}, "This device",
                                      [&menu] { menu.InitSavedGamesList(); }, {185, 44});
  menu.btnDropBox = AddButton(page, "btnDropBox", {227, 384}, shared::ui::PlaceButtonText(cloud, "DropBox"),
                              [&menu] { menu.OpenDropBox(); }, {185, 44});
  menu.btnDropBox->interactable = cloud;
  menu.btnTarnwickSavedGames =
      AddButton(page, "btnTarnwickSavedGames", {424, 384}, shared::ui::PlaceButtonText(online, "Online"),
                [&menu] { menu.GetTarnwick_SavedGames(); }, {185, 44});
  // Usable after a login.
  menu.btnTarnwickSavedGames->interactable = false;
  menu.dropBoxLog = build::AddLabel(page, "dropBoxLog", {30, 440}, {580, 30}, 17, build::kTitleColor);
  AddButton(page, "btnReturnFromContinue", {30, kFootY}, "Back", [&menu] { menu.ReturnFromContinue(); });
  menu.buttonDeleteGame = AddButton(page, "buttonDeleteGame", {235, kFootY}, "Delete",
                                    [&menu] { menu.DeleteSelectedFile(); }, {170, 44});
  menu.buttonLoadGame =
      AddButton(page, "buttonLoadGame", {kPage.x - 230, kFootY}, "Load", [&menu] { menu.LoadGame(); });
  // Nothing is selected in a fresh list, so there is no game that either button could act on.
  menu.buttonLoadGame->interactable = menu.buttonDeleteGame->interactable = false;
}

void BuildLoadingPage(UIMainMenu& menu, engine::GameObject& canvas) {
  // Covers the whole screen, not just a page, and dims what is beneath it. Built after the other
  // pages, it lies over whichever of them is open.
  auto* page = build::Add<eui::Image>(canvas, "panLoading", {0, 0}, kScreen);
  page->color = {0, 0, 0, 0.7f};
  auto* text = build::AddLabel(page->gameObject(), "txtLoading",
                               {kScreen.x * 0.5f - 60, kScreen.y * 0.5f - 20}, {300, 40}, 28);
  text->text = "Loading";
  menu.panLoading = &page->gameObject();
  page->SetActive(false);
}

// Fits the 1280 x 720 layout into the window whatever its size, centred, its proportions kept.
class FitToScreen : public engine::Component {
 public:
  // Run every frame, so a resized window is followed without an event.
  void Update() override { Fit(); }
  void Fit() {
    auto* canvas = gameObject().GetComponent<eui::Canvas>();
    const glm::vec2 screen{static_cast<float>(engine::Screen::width()),
                           static_cast<float>(engine::Screen::height())};
    // A minimised window can report a size of zero. The last scale is kept then; going on would
    // shrink the canvas to nothing.
    if (!canvas || screen.x <= 0 || screen.y <= 0) return;
    // The smaller ratio fits in both directions. At 1920 x 1200 the ratios are 1.5 and about 1.67,
    // so 1.5 is taken; the layout is then 1920 x 1080, and the next lines place it 60 down, with
    // equal bars above and below.
    const float scale = std::min(screen.x / kScreen.x, screen.y / kScreen.y);
    canvas->scaleFactor = scale;
    canvas->anchoredPosition = (screen - kScreen * scale) * 0.5f;
  }
};

}  // namespace

shared::ui::UIMainMenu* BuildMainMenu(engine::Scene& scene) {
  eui::Canvas* canvas = build::AddCanvas(scene, "MenuCanvas", 0);
  // Fitted once at once, so the layout has its right size before the first update.
  canvas->gameObject().AddComponent<FitToScreen>()->Fit();
  engine::GameObject& root = canvas->gameObject();
  // The menu lives on an object of its own beside the canvas, so hiding the canvas does not switch
  // off the menu's component.
  engine::GameObject* controller = scene.CreateGameObject("MainMenu");
  auto* menu = controller->AddComponent<UIMainMenu>();
  // The interface's drag threshold follows the screen's density.
  scene.CreateGameObject("EventSystem")->AddComponent<shared::ui::AdaptiveEventSystemDrag>();
  // The menu's music: its pieces play in turn from the first frame.
  menu->soundManager = shared::ui::AddSoundManager(scene, shared::ui::MusicSet::Menu);
  // Menu and sound manager share one audio source, so a volume set through either reaches the same
  // music.
  menu->audioSource = menu->soundManager->audioSource;
  menu->uiObject = &root;
  // The order is also the order of drawing: what is built later lies over what came before. The
  // loading page therefore follows the pages, and the store and the two boxes come after it.
  BuildMainPage(*menu, root);
  BuildSettingsPage(*menu, root);
  BuildWorldConfigPage(*menu, root);
  BuildIslandsPage(*menu, root);
  BuildTerrainPage(*menu, root);
  BuildRaritiesPage(*menu, root);
  BuildVictoryPage(*menu, root);
  BuildHackPage(*menu, root);
  BuildPartyWorldPages(*menu, root);
  BuildCivilizationPage(*menu, root);
  BuildSavedGamesPage(*menu, root);
  BuildLobbyPages(*menu, root);
  BuildAccountPages(*menu, root);
  BuildFriendsPages(*menu, root);
  BuildChatPage(*menu, root);
  BuildLoadingPage(*menu, root);
  menu->store = shared::ui::BuildDonationStore(root, nullptr);
  menu->messageBoxHelper = shared::ui::UIMessageBoxHelper::Create(root);
  menu->inputBox = shared::ui::UIInputBoxHelper::Create(root);
  // The store was built with no message box, because the box has to be created after it to lie on
  // top. This line closes the gap for the store and its manager and must run before either wants
  // to show a message.
  menu->store->messageBox = menu->store->manager->messageBox = menu->messageBoxHelper;
  // A hook like the one for the cards: the note is built when the menu asks for it, into the
  // object it passes. It runs long after this function has returned, so it captures none of its
  // variables.
  menu->makePromotion = [](engine::GameObject& into) {
    // A note in the main page's free corner, clear of its buttons and the account's: nothing waits on it.
    constexpr glm::vec2 size{300, 170};
    auto* face = build::Add<eui::Image>(into, "panQEL2", {10, 10}, size);
    face->color = build::kRowColor;
    auto* panel = face->gameObject().AddComponent<shared::ui::UIQEL2>();
    panel->txtInfo = build::AddLabel(face->gameObject(), "txtInfo", {16, 12}, {size.x - 32, 100}, 16);
    panel->txtInfo->text = build::Tr("QEL2AD");
    build::AddButton(face->gameObject(), "btnDownloadQEL2", {(size.x - 140) / 2, size.y - 54}, {140, 40}, "OK")
        ->onClick.AddListener([panel] { panel->Download(); });
    return panel;
  };
  // The scene holds the menu's object; the caller gets a pointer to use, not to delete.
  return menu;
}

}  // namespace tarnwick::vardo::menu
