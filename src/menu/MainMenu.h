#pragma once
// The main menu's controller: the program's start-up, the settings page, the languages, the
// new-game set-up and the hand-over to the world scene.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "model/GameEnums.h"

namespace tarnwick::shared::ui {

class UIMessageBoxHelper;

class UIMainMenu : public engine::Component {
 public:
  // Pages.
  engine::GameObject* panMain = nullptr;
  engine::GameObject* panSettings = nullptr;
  engine::GameObject* panLoading = nullptr;
  engine::GameObject* panWorldConfig = nullptr;
  engine::GameObject* uiObject = nullptr;       // root of every text of the menu
  engine::GameObject* uiLanguageObj = nullptr;  // the language chooser

  engine::ui::Label* txtVersion = nullptr;
  engine::ui::Label* txtFogOfWar = nullptr;
  engine::ui::Label* txtIconCopyright = nullptr;
  engine::ui::Slider* sliderNbTrees = nullptr;
  engine::ui::Slider* sliderFogOfWar = nullptr;
  engine::ui::Slider* sliderAntiAliasing = nullptr;
  engine::ui::Slider* sliderMusic = nullptr;
  engine::ui::Slider* sliderSound = nullptr;
  engine::ui::Dropdown* cboLanguages = nullptr;
  UIMessageBoxHelper* messageBoxHelper = nullptr;

  // The new-game set-up.
  engine::ui::Slider* sliderWorldSize = nullptr;
  engine::ui::Label* txtWorldSize = nullptr;
  engine::ui::Slider* sliderNumAI = nullptr;
  engine::ui::Label* txtNumAI = nullptr;
  engine::ui::Slider* sliderVictoryTurns = nullptr;
  engine::ui::Label* txtVictoryTurns = nullptr;

  // Each step of the start-up as it runs, by name (the program's log, tests).
  std::function<void(std::string_view step)> onStartupStep;

  void Start() override;
  void OnDestroy() override;

  void SetSettings();
  void ChangeUILanguage();
  void InitLanguages();
  void ShowSettingsMenu();
  void ReturnFromSettings();
  void ShowUILanguage();
  void SaveLanguage(const std::string& lang);

  // Settings handlers: each stores its value and writes the settings file.
  void SetNbTrees(float value);
  void SetFogOfWar(float value);
  void SetAntiAliasing(float value);
  void UpdateMusicVolume(float value);
  void UpdateSoundVolume(float value);

  // New-game set-up.
  void ShowWorldConfig();
  void ReturnFromWorldConfig();
  void SetWorldSize(float value);
  void SetNumAI(float value);
  void SetVictory(game::VictoryConditionEnum victory, bool on);
  void SetVictoryTurns(float value);

  void StartGame();
  void QuitGame();

  // The 139 language codes the language list offers, in order.
  static const std::vector<std::string>& LanguageCodes();

 private:
  void Step(std::string_view name);
  // Writes the settings file; a failure is shown and the menu goes on.
  void SaveSettings();
  void CheckVictoryTurns();
};

// A language button of the chooser.
class UILanguageHelper : public engine::Component {
 public:
  std::string language;
  UIMainMenu* mainMenu = nullptr;
  void ChangeLanguage();
};

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

// Fills the scene with the menu's canvas, pages and controller; the start-up runs on the
// scene's first frame.
shared::ui::UIMainMenu* BuildMainMenu(engine::Scene& scene);

}  // namespace tarnwick::vardo::menu
