/*
 * Runs the main menu: it prepares the program's global state, fills the pages from the stored
 * settings and takes the player on to a world, the store or the exit. Start does the preparation
 * in a fixed order, since the controls can only be set once the configuration is loaded. After
 * that the controls' handlers write each change into the session's world parameters; those for
 * settings also save the configuration and report a failure, while those for a new world mostly
 * leave saving to StartGame. The victory rules work on parameters passed to them. The current menu
 * and the client's menuShowing flag change together through SetCurrent.
 */
#include "menu/MainMenu.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "menu/DonationStore.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "model/TranslationManager.h"
#include "model/Utils.h"
#include "net/client/VardoClient.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "scene/WorldSources.h"
#include "ui/Flags.h"
#include "ui/SettingsStore.h"
#include "ui/SoundManager.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::VictoryConditionEnum;
using hex::HexWorldParam;
using vardo::Global;
using vardo::Session;

namespace {

// The turn slider: t = 50 v + 100; its last position means no turn limit.
constexpr int kNoTurnLimitPosition = 198;

// The session must already hold world parameters; there is no check here. It returns a reference,
// so the handlers change the session's own object.
HexWorldParam& Param() { return *Session().worldParam; }

// Cuts the fraction off toward zero and does not round: 2.9 gives 2.
int Whole(float value) { return static_cast<int>(std::trunc(value)); }

// Sets a control from a stored value only when the control can show it; otherwise it keeps the
// layout's position (and its handler does not run).
void SetWithin(engine::ui::Slider* slider, float value) {
  // Setting the value this way may run the slider's handler, which writes to the same parameters
  // and saves them.
  if (slider && value >= slider->minValue() && value <= slider->maxValue()) slider->SetValue(value);
}

// A volume above full (the stored default of the effects is 70) plays at full volume, and reads so;
// shown, not stored again.
void ShowVolume(engine::ui::Slider* slider, float value) {
  // A value below the slider's range leaves both the slider and its label as the layout has them.
  if (!slider || value < slider->minValue()) return;
  slider->SetValueWithoutNotify(std::min(value, slider->maxValue()));
  // The percentage label is found by name on the slider's page: the slider's own name with "Value"
  // added. Renaming either one loses the text without an error. A position of 0.35 reads "35%".
  const engine::Transform* page = slider->transform().parent();
  if (auto* text = page ? engine::ui::Find<engine::ui::Label>(page->gameObject(), slider->gameObject().name() + "Value")
                        : nullptr)
    text->text = std::to_string(static_cast<int>(std::lround(slider->value() * 100))) + "%";
}

// Returns translation keys, not finished texts; callers pass them through Tr. A value outside the
// enum also ends at the last return.
std::string_view FogStyleKey(HexWorldParam::FogOfWarEnum fog) {
  switch (fog) {
    case HexWorldParam::FogOfWarEnum::Simple:
      return "Simple";
    case HexWorldParam::FogOfWarEnum::Cloud:
      return "Cloud";
    case HexWorldParam::FogOfWarEnum::AnimatedCloud:
      break;
  }
  return "Cloud Animated";
}

}  // namespace

// Reports a step by name before it runs, so the last name reported is the step in which a failed
// start stopped. Does nothing without a listener.
void UIMainMenu::Step(std::string_view name) {
  if (onStartupStep) onStartupStep(name);
}

// The order matters: variables are cleared before anything is loaded, the configuration is loaded
// before the controls and the language are read from it, and the connection starts only when the
// pages are filled.
void UIMainMenu::Start() {
  Step("FrameRate");
  engine::Time::SetTargetFrameRate(30);
  Step("LogHook");
  utils::Utils::RegisterLogCallback();
  Step("Https");
  Global::InitHttps();
  Step("ClearVariables");
  Global::ClearVariables();
  Step("MainMenu");
  SetCurrent(this);
  if (Global::civilizations.empty()) {
    Step("LoadCitiesName");
    Global::LoadCitiesName();
  }
  Step("SeedRandom");
  // Unseeded play draws differently at every launch; seeded worlds and loaded games set their own.
  engine::PlatformRandom::SeedUnpredictably();
  Step("Version");
  if (txtVersion) txtVersion->text = "v" + Global::ApplicationVersion();
  Step("CivilizationPoints");
  for (engine::ui::Label* label : {txtCivPoints, txtCivPoints2})
    if (label) label->text = std::to_string(Session().civilizationPoints);
  Step("LoadGameConfig");
  Global::LoadGameConfig();
  Step("SetSettings");
  SetSettings();
  Step("PlayerId");
  Global::EnsurePlayerId();
  engine::Log::Info("PlayerId: " + std::to_string(Global::playerId));
  Step("Language");
  if (Param().language != "en")
    ChangeUILanguage();
  else {
    if (txtIconCopyright) txtIconCopyright->text = Tr("IconCopyright");
    UpdateVictoryConditionsTranslation();
  }
  Step("SavedGames");
  Global::LoadSavedGamesInfo();
  InitSavedGamesList();
  Step("AbilityTexts");
  LoadCivilizationAbilitiesTranslations();
  Step("SceneName");
  // Kept so that SaveLanguage can load this same scene again; a scene without a name falls back to
  // "MainMenu".
  Global::mainMenuScene = scene().activeSceneName().empty() ? "MainMenu" : scene().activeSceneName();
  Step("Lists");
  InitCivilizations();
  InitCustomMaps();
  InitLanguages();
  RestoreSetUpChoices();
  UpdateCivilizationPoints();
  // The cloud storage takes its application's key and the link kept from an earlier run; the
  // handset-store build has no cloud storage.
  if (!Global::buildForXiaomi) {
    const vardo::OnlineSettings& online = vardo::OnlineSettings::Current();
    net::dropbox::DropBoxClient::Init(online.dropBoxAppKey, online.dropBoxAppSecret);
  }
  // Shown once. Without a message box the text stays pending and is not lost.
  if (!pendingMessage.empty() && messageBoxHelper) {
    messageBoxHelper->ShowMessage(pendingMessage, 6, false, nullptr);
    pendingMessage.clear();
  }
  // The user who changed the language stays where he changed it.
  if (settingsAfterRestart) {
    settingsAfterRestart = false;
    ShowSettingsMenu();
  }
  Step("Connection");
  StartCoroutine(InitConnection());
  Step("Promotion");
  ShowPromotion();
}

// The stored key marks that the question was asked; only its presence counts. It is written even
// when the device has too little memory or lacks array textures, so such a device is not asked at
// a later start either.
void UIMainMenu::ShowPromotion() {
  if (engine::PlayerPrefs::HasKey(Global::qel2AdId)) return;
  // On the main page, so it goes with the page and never lies over another.
  engine::GameObject* page = panMain ? panMain : uiObject;
  if (systemMemory() >= 1000 && engine::SystemInfo::supports2DArrayTextures() && makePromotion && page)
    promotion = makePromotion(*page);
  // Asked once per installation, whatever the answer.
  engine::PlayerPrefs::SetString(Global::qel2AdId, "");
  engine::PlayerPrefs::Save();
}

// Looks up the text for the current language under the key QEL2AD. If that language has no entry,
// the label keeps its layout text.
void UIQEL2::Start() {
  if (!txtInfo || !Session().translations) return;
  const std::string lang = TranslationManager::CurrentLanguage();
  for (const Key& key : *Session().translations) {
    if (key.value != "QEL2AD") continue;
    for (const auto& t : key.translations)
      if (t.lang == lang) txtInfo->text = t.value;
    return;
  }
}

void UIQEL2::Download() { gameObject().SetActive(false); }

// The one place that changes the current menu, so that the network client's flag cannot disagree
// with it.
void UIMainMenu::SetCurrent(UIMainMenu* menu) {
  current = menu;
  net::VardoClient::menuShowing = menu != nullptr;
}

void UIMainMenu::OnDestroy() {
  // Another menu may already have taken over, for example when the scene is loaded again; its
  // registration must stay.
  if (current == this) SetCurrent(nullptr);
}

// Puts the stored settings into the controls. The parameters are held by reference, and most
// setters here may run the handlers, which write to that same object.
void UIMainMenu::SetSettings() {
  const HexWorldParam& p = Param();
  // The slider counts in steps of six trees, and SetNbTrees multiplies again: 18 trees stand at
  // position 3, which stores 18.
  SetWithin(sliderNbTrees, static_cast<float>(p.nbTrees / 6));
  SetWithin(sliderFogOfWar, static_cast<float>(static_cast<int>(p.fogOfWar)));
  // A stored value that matches no step of the slider leaves the slider alone.
  if (const auto aa = settings::AntiAliasingStep(p.antiAliasing))
    SetWithin(sliderAntiAliasing, static_cast<float>(*aa));
  ShowVolume(sliderMusic, p.musicVolume);
  // The volume was shown without running the handler, so the sound manager has to be told
  // separately.
  if (soundManager) soundManager->UpdateVolume();
  ShowVolume(sliderSound, p.soundVolume);
  SetWithin(sliderBillboards, static_cast<float>(p.nbBillBoards));
  SetWithin(sliderTessellation, static_cast<float>(p.tessellationLevel));
  const std::pair<engine::ui::Toggle*, bool> switches[] = {
      {chkResourcesAnimated, p.isResourceAnimated},
      {chkWaterAnimated, p.waterAnimated},
      {chkShadow, p.shadow},
      {chkBumpMapping, p.bumpMapping},
      {chkShowEnemyMove, p.showEnemyActions},
      {toggleOneClickUnitMovement, p.oneClickUnitMovement},
      {toggleDisableAdvisors, Global::advisorsDisabled}};
  for (auto [toggle, on] : switches)
    if (toggle) toggle->SetIsOn(on);
  // The rarities are no stored settings: the sliders show those of a new world.
  if (uiObject)
    for (const RaritySlider& rarity : RaritySliders()) {
      const auto it = p.resourceRarity.find(rarity.shownBy);
      if (it != p.resourceRarity.end())
        SetWithin(engine::ui::Find<engine::ui::Slider>(*uiObject, rarity.name),
                  static_cast<float>(it->second));
    }
  // A label whose slider already stood at the stored value still names the stored style.
  if (txtFogOfWar) txtFogOfWar->text = Tr(FogStyleKey(p.fogOfWar));
}

// Treats each label's present text as its key. That works only while the labels still hold their
// English keys; after one pass they hold translations and cannot be translated again. A label
// without a translation keeps its text.
void UIMainMenu::ChangeUILanguage() {
  if (!uiObject) return;
  const TranslationManager translations;
  const std::string lang = TranslationManager::CurrentLanguage();
  for (engine::ui::Label* label : uiObject->GetComponentsInChildren<engine::ui::Label>(true))
    if (auto text = translations.GetTranslation(lang, label->text)) label->text = *text;
  // Texts put in from their keys: their labels no longer hold the key.
  if (txtIconCopyright) txtIconCopyright->text = Tr("IconCopyright");
  if (promotion && promotion->txtInfo) promotion->txtInfo->text = Tr("QEL2AD");
  TranslateGeneratedWorldOption();
  RefreshCivAbilitiesTranslation();
  if (cboLanguages) {
    const auto& options = cboLanguages->options;
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i].text == lang) cboLanguages->SetValueWithoutNotify(static_cast<int>(i));
  }
}

// The entries build their keys from the victory itself and not from the label, so this can be
// repeated in whatever language is shown.
void UIMainMenu::UpdateVictoryConditionsTranslation() {
  for (engine::GameObject* page : {panWorldConfig5})
    if (page)
      for (UIVictoryConditionHelper* entry : page->GetComponentsInChildren<UIVictoryConditionHelper>(true))
        entry->UpdateTranslation();
}

void UIVictoryConditionHelper::UpdateTranslation() {
  if (!UIMainMenu::current) return;
  // The victory's name is the key of its title; with "Description" added it is the key of the
  // explanation, so Score would use "Score" and "ScoreDescription".
  const std::string name(ToString(victory));
  if (txtVictory) txtVictory->text = Tr(name);
  if (txtVictoryDescription) txtVictoryDescription->text = Tr(name + "Description");
}

// The order counts: InitLanguages fills the list from these codes and uses an index into them as
// the selected position.
const std::vector<std::string>& UIMainMenu::LanguageCodes() {
  static const std::vector<std::string> codes = {
      "aa", "ab", "af", "am", "ar", "as", "ay", "az", "ba", "be", "bg", "bh", "bi", "bn", "bo", "br",
      "bs", "ca", "co", "cs", "cy", "da", "de", "dz", "el", "en", "eo", "es", "et", "eu", "fa", "fi",
      "fj", "fo", "fr", "fy", "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hr", "hu", "hy", "ia",
      "ie", "ik", "in", "is", "it", "iw", "ja", "ji", "jw", "ka", "kk", "kl", "km", "kn", "ko", "ks",
      "ku", "ky", "la", "ln", "lo", "lt", "lv", "mg", "mi", "mk", "ml", "mn", "mo", "mr", "ms", "mt",
      "my", "na", "ne", "nl", "no", "oc", "om", "or", "pa", "pl", "ps", "pt", "qu", "rm", "rn", "ro",
      "ru", "rw", "sa", "sd", "sg", "sh", "si", "sk", "sl", "sm", "sn", "so", "sq", "sr", "ss", "st",
      "su", "sv", "sw", "sz", "ta", "te", "tg", "th", "ti", "tk", "tl", "tn", "to", "tr", "ts", "tt",
      "tw", "uk", "ur", "uz", "vi", "vo", "wo", "xh", "yo", "zh", "zu"};
  return codes;
}

void UIMainMenu::InitLanguages() {
  if (!cboLanguages) return;
  cboLanguages->ClearOptions();
  cboLanguages->AddOptions(LanguageCodes());
  // The code stays each option's text (a new account's language is read from it); its flag,
  // where there is one, stands before it.
  for (engine::ui::OptionData& option : cboLanguages->options) option.image = shared::ui::LanguageFlagSprite(option.text);
  const auto& codes = LanguageCodes();
  const auto it = std::find(codes.begin(), codes.end(), Param().language);
  // Selected without notifying, so filling the list does not count as a change of language. A
  // stored code that is not in the list selects nothing.
  if (it != codes.end()) cboLanguages->SetValueWithoutNotify(static_cast<int>(it - codes.begin()));
}

void UIMainMenu::ShowSettingsMenu() {
  if (panSettings) panSettings->SetActive(true);
  if (panMain) panMain->SetActive(false);
}

void UIMainMenu::ReturnFromSettings() {
  if (panMain) panMain->SetActive(true);
  if (panSettings) panSettings->SetActive(false);
}

void UIMainMenu::ShowUILanguage() {
  if (uiLanguageObj) uiLanguageObj->SetActive(true);
}

// From English the labels can be translated in place. From another language they no longer hold
// their keys, so the scene is loaded afresh and Start opens the settings page again.
void UIMainMenu::SaveLanguage(const std::string& lang) {
  const bool fromEnglish = Param().language == "en";
  Param().language = lang;
  // Saved before the scene can be loaded again, because the new menu loads the configuration from
  // storage.
  SaveSettings();
  if (fromEnglish) {
    ChangeUILanguage();
    UpdateVictoryConditionsTranslation();
  } else {
    // The labels start again from their English keys.
    settingsAfterRestart = true;
    scene().LoadScene(Global::mainMenuScene);
  }
}

void UILanguageHelper::ChangeLanguage() {
  // Choosing the language already in use changes nothing and leaves the list open.
  if (!mainMenu || language == TranslationManager::CurrentLanguage()) return;
  if (mainMenu->uiLanguageObj) mainMenu->uiLanguageObj->SetActive(false);
  mainMenu->SaveLanguage(language);
}

void UIMainMenu::SaveSettings() {
  // The changed value stays in force for this run even when it could not be written.
  if (!Global::SaveGameConfig()) ShowSettingsNotSaved();
}

void UIMainMenu::ShowSettingsNotSaved() {
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("SettingsNotSaved"), 4, false, nullptr);
}

void UIMainMenu::SetNbTrees(float value) {
  Param().nbTrees = Whole(value) * 6;
  SaveSettings();
}

void UIMainMenu::SetFogOfWar(float value) {
  const int style = Whole(value);
  // Checked before the cast, so only 0, 1 and 2 can become a fog style; other positions change
  // nothing.
  if (style < 0 || style > 2) return;
  Param().fogOfWar = static_cast<HexWorldParam::FogOfWarEnum>(style);
  if (txtFogOfWar) txtFogOfWar->text = Tr(FogStyleKey(Param().fogOfWar));
  SaveSettings();
}

void UIMainMenu::SetAntiAliasing(float value) {
  if (!settings::SetAntiAliasing(value)) ShowSettingsNotSaved();
}

void UIMainMenu::UpdateMusicVolume(float value) {
  if (!settings::SetMusicVolume(value, soundManager)) ShowSettingsNotSaved();
}

void UIMainMenu::UpdateSoundVolume(float value) {
  if (!settings::SetSoundVolume(value)) ShowSettingsNotSaved();
}

void UIMainMenu::SetNbBillboardsForTrees(float value) {
  Param().nbBillBoards = Whole(value);
  SaveSettings();
}

void UIMainMenu::SetTessellation(float value) {
  Param().tessellationLevel = Whole(value);
  SaveSettings();
}

void UIMainMenu::SetResourcesAnimated(bool on) { SetSwitch(&HexWorldParam::isResourceAnimated, on); }
void UIMainMenu::SetWaterAnimated(bool on) { SetSwitch(&HexWorldParam::waterAnimated, on); }
void UIMainMenu::SetShadow(bool on) { SetSwitch(&HexWorldParam::shadow, on); }
void UIMainMenu::SetBumpMapping(bool on) { SetSwitch(&HexWorldParam::bumpMapping, on); }
void UIMainMenu::SetShowEnemyMove(bool on) { SetSwitch(&HexWorldParam::showEnemyActions, on); }

// Turns the tutorial off together with its controls. Switching back shows the controls again but
// does not turn the tutorial on.
void UIMainMenu::SetOneClickUnitMovement(bool on) {
  // The tutorial explains moves made with two clicks.
  if (lblTutorial) lblTutorial->SetActive(!on);
  if (toggleTutorial) {
    toggleTutorial->SetActive(!on);
    if (on) toggleTutorial->SetIsOn(false);
  }
  // Also cleared here because the toggle may be missing. It comes before SetSwitch so that the
  // save there includes it.
  if (on) Param().bTutorial = false;
  SetSwitch(&HexWorldParam::oneClickUnitMovement, on);
}

// This switch lives in Global and not in the world parameters, so it cannot go through SetSwitch.
void UIMainMenu::SetDisableAdvisors(bool on) {
  Global::advisorsDisabled = on;
  SaveSettings();
}

void UIMainMenu::SetTutorial(bool on) { Param().bTutorial = on; }

// The member pointer names the flag to change, so the plain switches share one way to store and
// save.
void UIMainMenu::SetSwitch(bool HexWorldParam::*setting, bool on) {
  Param().*setting = on;
  SaveSettings();
}

void UIMainMenu::ShowWorldConfig() {
  // StartGame reads this location to decide whether the choices made on these pages are stored.
  Session().netGameLocation = net::NetGameLocationEnum::Standalone;
  if (panWorldConfig) panWorldConfig->SetActive(true);
  if (panMain) panMain->SetActive(false);
}

void UIMainMenu::ReturnFromWorldConfig() {
  if (panMain) panMain->SetActive(true);
  if (panWorldConfig) panWorldConfig->SetActive(false);
}

// Positions 0, 1 and 2 give square worlds of 8, 12 and 16; others are ignored.
void UIMainMenu::SetWorldSize(float value) {
  static constexpr std::array<std::pair<int, std::string_view>, 3> kSizes{
      {{8, "Small"}, {12, "Medium"}, {16, "Big"}}};
  const int position = Whole(value);
  if (position < 0 || position > 2) return;
  Param().worldWidth = Param().worldHeight = kSizes[static_cast<size_t>(position)].first;
  if (txtWorldSize) txtWorldSize->text = Tr(kSizes[static_cast<size_t>(position)].second);
}

void UIMainMenu::SetNumAI(float value) {
  Param().nbAI = Whole(value);
  if (txtNumAI) txtNumAI->text = std::to_string(Param().nbAI);
}

void UIMainMenu::SetVictory(VictoryConditionEnum victory, bool on) {
  ApplyVictory(Param(), victory, on, sliderVictoryTurns, txtVictoryTurns);
}

void UIMainMenu::CheckVictoryTurns() { ApplyVictoryTurnsRange(Param(), sliderVictoryTurns, txtVictoryTurns); }

void UIMainMenu::SetVictoryTurns(float value) { ApplyVictoryTurns(Param(), value, txtVictoryTurns); }

// Keeps each victory in the list at most once, then adjusts the turn slider, since the allowed
// range depends on which victories are chosen.
void UIMainMenu::ApplyVictory(HexWorldParam& param, VictoryConditionEnum victory, bool on,
                              engine::ui::Slider* turns, engine::ui::Label* label) {
  auto& victories = param.victories;
  const auto it = std::find(victories.begin(), victories.end(), victory);
  if (on && it == victories.end()) victories.push_back(victory);
  if (!on && it != victories.end()) victories.erase(it);
  ApplyVictoryTurnsRange(param, turns, label);
}

void UIMainMenu::ApplyVictoryTurnsRange(HexWorldParam& param, engine::ui::Slider* turns, engine::ui::Label* label) {
  if (!turns) return;
  const auto& victories = param.victories;
  // With no victory chosen both ends meet at 198, so the slider cannot be moved.
  if (victories.empty()) {
    turns->SetMinValue(kNoTurnLimitPosition);
    turns->SetMaxValue(kNoTurnLimitPosition);
    turns->SetValue(kNoTurnLimitPosition);
    return;
  }
  // Opens the range again after it was closed for an empty list.
  turns->SetMinValue(0);
  const auto has = [&](VictoryConditionEnum v) {
    return std::find(victories.begin(), victories.end(), v) != victories.end();
  };
  // Cultural and Score are only judged at the turn limit: without Supremacy or Discovery a game
  // with no limit could never end.
  const bool canEndAlone = has(VictoryConditionEnum::Supremacy) || has(VictoryConditionEnum::Discovery);
  // If Cultural is the first victory chosen, the slider falls from 198 to 197, and the call below
  // stores a limit of 9950 turns.
  turns->SetMaxValue(canEndAlone ? kNoTurnLimitPosition : kNoTurnLimitPosition - 1);
  // The slider clamped its position without telling; the handler stores what it shows now.
  ApplyVictoryTurns(param, turns->value(), label);
}

// Position 0 gives 100 turns and 197 gives 9950. Position 198 stores INT_MAX as no limit, so code
// that adds to victoryTurns must mind overflow.
void UIMainMenu::ApplyVictoryTurns(HexWorldParam& param, float value, engine::ui::Label* label) {
  const int position = Whole(value);
  if (position >= kNoTurnLimitPosition) {
    param.victoryTurns = INT_MAX;
    if (label) label->text = Tr("N/A");
  } else {
    param.victoryTurns = 50 * position + 100;
    if (label) label->text = std::to_string(param.victoryTurns);
  }
}

void UIMainMenu::StartGame() {
  // A party's world is the party's, set up on its own pages.
  if (Session().netGameLocation == net::NetGameLocationEnum::Standalone) StoreSetUpChoices();
  if (panLoading) panLoading->SetActive(true);
  // A save chosen earlier or received from the network must not remain selected when a new world
  // is started.
  Session().savedGameToLoad.clear();
  Session().savedGameSelected.reset();
  Session().netFileGame.reset();
  LoadWorld();
}

// A failure to create the game data hides the loading panel, shows the error and stays in the
// menu, which is still the current one.
void UIMainMenu::LoadWorld() {
  try {
    // The menu's reset let go of the game data; the world is built from them.
    if (!game::GameData::instance) game::GameData::CreateInstance();
  } catch (const std::exception& e) {
    if (panLoading) panLoading->SetActive(false);
    if (messageBoxHelper)
      messageBoxHelper->ShowMessage("Error : " + std::string(e.what()), 5, false, nullptr);
    return;
  }
  // Done only once the game data exist, so the client stops counting the menu as shown just before
  // the world loads.
  SetCurrent(nullptr);
  scene().LoadScene("World");
}

void UIMainMenu::QuitGame() {
  // A network game's client, server and discovery are stopped by the world's network hook.
  if (vardo::Sources().network) vardo::Sources().network->StopNetwork();
  engine::Application::Quit();
}

void UIMainMenu::ShowStore() {
  if (!store) return;
  store->ShowStore();
  if (panMain) panMain->SetActive(false);
  // Closing the store brings the main page back. The callback holds this menu, so the store must
  // not call it after the menu is destroyed.
  store->onClosed = [this] {
    if (panMain) panMain->SetActive(true);
  };
}

}  // namespace tarnwick::shared::ui
