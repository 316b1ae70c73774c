#pragma once
// The main menu's controller: the program's start-up, the settings page, the languages, the
// new-game set-up and the hand-over to the world scene.
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Task.h"
#include "engine/UI.h"
#include "menu/MainMenuChat.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexWorldParam.h"
#include "model/SaveGameInfo.h"
#include "ui/RemotePlaces.h"

namespace tarnwick::shared::net {
class Party;
class VardoClient;
class VardoNetworkDiscovery;
}  // namespace tarnwick::shared::net

namespace tarnwick::vardoapi {
class Map;
}

namespace tarnwick::shared::ui {

class UIMessageBoxHelper;
class UIFriendHelper;
class UIInvitationHelper;
class UIInviteUserHelper;
class UIFreeMapHelper;
class UIPartyInfoHelper;
class UIPartyWorldConfigHelper;
class UICreateParty;
class UICivAttributeHelper;
class DonationStore;
class UIInputBoxHelper;
class SoundManager;
class UIWorldServerHelper;
class UIOnlinePartyHelper;
class UIPlayerInvitationHelper;
class UIDatePicker;
class UIHourPicker;

// The promotion panel: made at most once per installation, at the end of the start-up.
class UIQEL2 : public engine::Component {
 public:
  engine::ui::Label* txtInfo = nullptr;
  // Its text in the user's language, when the translations have one (no English fallback).
  void Start() override;
  // No store page on this platform: the panel only goes.
  void Download();
};

class UIMainMenu : public engine::Component, public UIMainMenuChat {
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
  engine::ui::Slider* sliderBillboards = nullptr;
  engine::ui::Slider* sliderTessellation = nullptr;
  engine::ui::Toggle* chkResourcesAnimated = nullptr;
  engine::ui::Toggle* chkBumpMapping = nullptr;
  engine::ui::Toggle* chkWaterAnimated = nullptr;
  engine::ui::Toggle* chkShadow = nullptr;
  engine::ui::Toggle* chkShowEnemyMove = nullptr;
  engine::ui::Toggle* toggleOneClickUnitMovement = nullptr;
  engine::ui::Toggle* toggleDisableAdvisors = nullptr;
  // The tutorial switch of the set-up, hidden while units move with one click.
  engine::GameObject* lblTutorial = nullptr;
  engine::ui::Toggle* toggleTutorial = nullptr;
  // The menu's own music, the source of its sound manager.
  SoundManager* soundManager = nullptr;
  engine::AudioSource* audioSource = nullptr;
  engine::ui::Dropdown* cboLanguages = nullptr;
  UIMessageBoxHelper* messageBoxHelper = nullptr;
  DonationStore* store = nullptr;  // the donation store's page
  UIInputBoxHelper* inputBox = nullptr;

  // The saved-games page.
  engine::GameObject* panContinue = nullptr;
  engine::GameObject* lstSavedGamesObject = nullptr;  // the rows, in the index's order
  engine::ui::ToggleGroup* toggleGroupSavedGames = nullptr;
  engine::ui::Button* buttonLoadGame = nullptr;
  engine::ui::Button* buttonDeleteGame = nullptr;
  engine::ui::Label* dropBoxLog = nullptr;  // the chosen title, or why nothing is listed
  std::shared_ptr<game::SaveGameInfo> savedGameSelected;
  // The places: this device, the cloud storage ("Not connected" while not configured) and the
  // online service (btnTarnwickSavedGames, usable after a login).
  engine::ui::Button* btnLocalSavedGames = nullptr;
  engine::ui::Button* btnDropBox = nullptr;

  // The new-game set-up.
  engine::ui::Slider* sliderWorldSize = nullptr;
  engine::ui::Label* txtWorldSize = nullptr;
  engine::ui::Slider* sliderNumAI = nullptr;
  engine::ui::Label* txtNumAI = nullptr;
  engine::ui::Slider* sliderVictoryTurns = nullptr;
  engine::ui::Label* txtVictoryTurns = nullptr;
  engine::GameObject* panWorldConfig2 = nullptr;
  engine::GameObject* panWorldConfig3 = nullptr;
  engine::GameObject* panWorldConfig4 = nullptr;
  engine::GameObject* panWorldConfig5 = nullptr;
  engine::GameObject* panHackMode = nullptr;
  engine::ui::Slider* sliderClimat = nullptr;
  engine::ui::Label* txtSliderClimat = nullptr;
  // The eight terrain sliders and their labels, in the order of TerrainSliders().
  std::vector<engine::ui::Slider*> terrainSliders;
  std::vector<engine::ui::Label*> terrainLabels;
  engine::ui::Label* txtAIDifficulty = nullptr;
  engine::ui::Label* txtStartEra = nullptr;
  engine::ui::Label* txtHackGold = nullptr;
  engine::ui::Label* txtHackProduction = nullptr;
  engine::ui::Dropdown* dropDownCustomMap = nullptr;
  engine::Color disableGrayColor{0.5f, 0.5f, 0.5f, 1};
  // The party's world pages, opened from the host's page, and their own controls.
  engine::GameObject* panWorldConfigParty = nullptr;
  engine::GameObject* panWorldConfigParty2 = nullptr;
  engine::GameObject* panWorldConfigParty3 = nullptr;
  engine::GameObject* panWorldConfigParty4 = nullptr;
  engine::GameObject* panHackModeParty = nullptr;
  engine::ui::Slider* sliderClimatParty = nullptr;
  engine::ui::Label* txtSliderClimatParty = nullptr;
  std::vector<engine::ui::Slider*> terrainSlidersParty;
  std::vector<engine::ui::Label*> terrainLabelsParty;
  engine::ui::Label* txtHackGoldParty = nullptr;
  engine::ui::Label* txtHackProductionParty = nullptr;
  engine::ui::Dropdown* dropDownCustomMapParty = nullptr;
  engine::ui::Label* txtPartyTurnTime = nullptr;

  // The civilization choice.
  engine::GameObject* panCivConfig = nullptr;
  engine::GameObject* lstCivilizationObject = nullptr;  // the cards' container
  // Makes an empty card at the end of the container (the layout's card).
  std::function<UICivAttributeHelper*(engine::GameObject& container)> makeCivCard;
  engine::ui::Label* txtCivPoints = nullptr;
  engine::ui::Label* txtCivPoints2 = nullptr;
  engine::ui::Label* txtCivilizationChoosen = nullptr;
  engine::ui::Label* txtMilitaryTraditionValue = nullptr;
  engine::ui::Button* btnStartGame = nullptr;
  // Beside the start: why it cannot start yet.
  engine::ui::Label* txtStartHint = nullptr;
  // The labels of the eight slider abilities, in the order of AbilityControls().
  std::vector<engine::ui::Label*> abilityLabels;
  // A card has been picked on this visit (the start needs one).
  bool civilizationChosen = false;

  // Each step of the start-up as it runs, by name (the program's log, tests).
  std::function<void(std::string_view step)> onStartupStep;

  // Shown once by the next main menu to start: why the world it asked for could not be built.
  static inline std::string pendingMessage;
  // Set by a language change that starts the menu again: the next menu opens on its settings.
  static inline bool settingsAfterRestart = false;
  // The menu scene's interface while it is open.
  static inline UIMainMenu* current = nullptr;

  // The promotion panel's template, and the panel once made; the device's memory in MB.
  std::function<UIQEL2*(engine::GameObject& root)> makePromotion;
  UIQEL2* promotion = nullptr;
  std::function<int()> systemMemory = [] { return engine::SystemInfo::systemMemorySize(); };
  // The start-up's last step: the panel, once per installation, on a device that can show it.
  void ShowPromotion();

  void Start() override;
  void OnDestroy() override;

  void SetSettings();
  void ChangeUILanguage();
  void UpdateVictoryConditionsTranslation();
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
  void SetNbBillboardsForTrees(float value);
  void SetTessellation(float value);
  void SetResourcesAnimated(bool on);
  void SetWaterAnimated(bool on);
  void SetShadow(bool on);
  void SetBumpMapping(bool on);
  void SetShowEnemyMove(bool on);
  void SetOneClickUnitMovement(bool on);
  void SetDisableAdvisors(bool on);
  void SetTutorial(bool on);

  // New-game set-up.
  void ShowWorldConfig();
  void ReturnFromWorldConfig();
  void SetWorldSize(float value);
  void SetNumAI(float value);
  void SetVictory(game::VictoryConditionEnum victory, bool on);
  void SetVictoryTurns(float value);
  // Pages of the set-up, one after the other.
  void ShowWorldConfigPage(int page);
  void ReturnFromWorldConfigPage(int page);
  void ShowHackMode();
  void ReturnFromHackMode();

  // A terrain's share near the slider's position (none: the mountains alone are drawn).
  void SetTerrainPercent(int hex::HexWorldParam::*share, float value);
  void SetPlainPercent(float v) { SetTerrainPercent(&hex::HexWorldParam::plainPercent, v); }
  void SetMountainPercent(float v) { SetTerrainPercent(nullptr, v); }
  void SetClimat(float value);
  void SetRandomBiome(bool on);
  void SetResourceAmount(float value);
  void SetRarity(const std::vector<game::ResourceTypeEnum>& resources, float value);
  void SetAIDifficulty(float value);
  void SetStartEra(float value);
  void SetHackGold(float value);
  void SetHackProduction(float value);
  // The developers' test toggle: a new game is filled for a performance test (stored nowhere).
  void SetTestPerformances(bool on);
  void InitCustomMaps();
  void SelectCustomMap(int index);

  // The party's twins: the same values into the party being set up (PartyOfSession().party).
  void ShowWorldConfigParty();
  void ShowWorldConfigPartyPage(int page);  // 2 to 5
  void ReturnFromWorldConfigParty();
  void ReturnFromWorldConfigPartyPage(int page);  // 2 to 5
  void ShowHackModeParty();
  void ReturnFromHackModeParty();
  void FinishWorldConfigParty();
  void SetPartyTerrainPercent(int hex::HexWorldParam::*share, float value);
  void SetPartyPlainPercent(float v) { SetPartyTerrainPercent(&hex::HexWorldParam::plainPercent, v); }
  void SetPartyMountainPercent(float v) { SetPartyTerrainPercent(nullptr, v); }
  void SetPartyClimat(float value);
  void SetPartyRandomBiome(bool on);
  void SetPartyIslands(int hex::HexWorldParam::*count, float value);
  void SetPartyResourceAmount(float value);
  void SetPartyRarity(const std::vector<game::ResourceTypeEnum>& resources, float value);
  void UsePartyFogOfWar(bool on);
  void SetHackGoldParty(float value);
  void SetHackTechnologyParty(bool on);
  void SetHackProductionParty(float value);
  void SetHackWarParty(bool on);
  void SelectCustomMapForParty(int index);

  struct TerrainSlider {
    const char* name;
    const char* key;
    int hex::HexWorldParam::*share;
  };
  static const std::vector<TerrainSlider>& TerrainSliders();
  struct RaritySlider {
    const char* name;
    const char* key;
    std::vector<game::ResourceTypeEnum> resources;
    game::ResourceTypeEnum shownBy;  // the rarity the slider shows at start-up
  };
  static const std::vector<RaritySlider>& RaritySliders();
  // 1234567 as "1'234'567".
  static std::string GroupThousands(int amount);

  // Civilization choice and ability points.
  // The civilizations table's abilities, unique buildings and units onto the civilizations of the
  // text resources, by race.
  void MergeCivilizationRecords();
  void InitCivilizations();
  void LoadCivilizationAbilitiesTranslations();
  void RefreshCivAbilitiesTranslation();
  void SetAbilityValue(game::CivilizationAbilityEnum ability, int value);
  void SetMilitaryTraditionValue(bool on);
  void UpdateCivilizationPoints();
  void SelectCivilization(const game::Civilization& card);
  void SetPlayerColor(const engine::ui::Toggle& toggle);
  void ShowCivConfig();
  void ReturnFromCivConfig();
  struct AbilityControl {
    game::CivilizationAbilityEnum ability;
    const char* name;
    const char* key;
    std::vector<int> multiples;  // the label's arguments, as multiples of the value
  };
  static const std::vector<AbilityControl>& AbilityControls();
  static const std::vector<std::pair<std::string, engine::Color>>& PlayerColours();
  // The translation of a key with {0}, {1}... filled in.
  static std::string FormatKey(std::string_view key, const std::vector<int>& args);

  void StartGame();
  // The last local game's set-up, kept in the stored settings for the next menu.
  void StoreSetUpChoices();
  void TranslateGeneratedWorldOption();
  void RestoreSetUpChoices();
  std::vector<engine::GameObject*> SetUpPages() const;
  // Loads the prepared game of the tutorial, which the world scene plays with the tutorial's steps.
  void StartTutorial();
  // Hands over to the world scene, which takes its world from Global.
  void LoadWorld();
  void QuitGame();

  // Saved games.
  void InitSavedGamesList();
  void ClearSaveGameList();
  void ShowContinueMenu();
  void ReturnFromContinue();
  void SetSavedGameSelected(const std::shared_ptr<game::SaveGameInfo>& info);
  // True when the file of Session().savedGameToLoad is of a version this program reads.
  bool CheckSavedGameFileVersion();
  void LoadGame();
  void DeleteSelectedFile();
  void DeleteFileConfirmed();
  // The cloud storage's folders, linked first by the code the user copies, and its answers.
  void OpenDropBox();
  void GetTokenForDropBox();
  void DropBoxLink_Success();
  void DropBoxLink_Failure(const std::string& error);
  void OpenDropBoxFolder(const game::SaveGameInfo& info);
  void DropBoxFolder_Success(const std::vector<CloudEntry>& folder, const std::string& path);
  void DropBoxFolder_Failure(const std::string& error);
  void DropBoxDownloadFile_Success(const std::string& fileName);
  void DropBoxDownloadFile_Failure(const std::string& error);
  // The logged-in user's saved games kept by the online service.
  void GetTarnwick_SavedGames();
  void ShowStore();

  // The 139 language codes the language list offers, in order.
  static const std::vector<std::string>& LanguageCodes();

  // ---- The network lobby (local network) ----
  engine::GameObject* panMultiPlayer = nullptr;
  engine::GameObject* panCreateJoinParty = nullptr;
  engine::GameObject* panCreateParty = nullptr;    // the host's set-up
  engine::GameObject* panWaitOnPlayers = nullptr;  // the host's seat list
  engine::GameObject* panJoinParty = nullptr;      // the parties heard of
  engine::GameObject* panPartyChooseCivilization = nullptr;
  engine::ui::Dropdown* dropDownCreatePartyCivilizations = nullptr;
  engine::ui::Dropdown* dropDownNumPlayers = nullptr;  // option n: n + 2 humans
  engine::ui::Dropdown* dropDownNumAI = nullptr;       // option n: n computer players
  engine::ui::Dropdown* dropDownVisibility = nullptr;
  engine::ui::Label* txtVisibility = nullptr;
  engine::ui::Label* txtPartyCivilization = nullptr;  // the civilization card a joiner picked
  engine::GameObject* lstPartiesObject = nullptr;
  UIPartyWorldConfigHelper* worldConfigParty = nullptr;  // a party's world settings, from its row
  engine::GameObject* lstPartyChooseCivilization = nullptr;
  // Makes an empty party row at the end of the list (the layout's row).
  std::function<UIPartyInfoHelper*(engine::GameObject& list)> makePartyRow;
  net::VardoNetworkDiscovery* networkDiscovery = nullptr;
  UIPartyInfoHelper* joinedParty = nullptr;
  UICreateParty* uiCreateParty = nullptr;
  // How long the host lets its new server settle before its own client connects.
  std::chrono::milliseconds serverSettleTime{1000};

  void ShowMultiPlayerMenu();
  void ReturnFromMultiPlayer();
  void ShowCreateJoinParty(const std::string& location);
  void UserNameEntered();
  void SetPlayerName(const std::string& name);
  void ReturnFromCreateJoinParty();
  // Hosting.
  void ShowCreateParty();
  void VardoServer_ServerStarted();
  void PartySetNumPlayers(int value);
  void PartySetNumAI(int value);
  void PartySetCivilization(int index);
  void SetPartyPlayerCivilization();
  void SetPartyWorldSize(int index);
  void SetPartyBarbarians(bool on);
  void SetPartyTurnTime(float value);
  // Option n: the party's visibility n + 1 (open, private, secret).
  void SetPartyVisibility(int index);
  void ShowWaitOnPlayers();
  void CreateParty();
  void ShowWaitOnPlayersAfterPartyCreated();
  void AddNewPlayer();
  void StartParty();
  void ReturnFromWaitOnPlayers();
  void ReturnFromCreateParty();
  void VardoClient_ErrorReceived(const std::string& function, const std::string& message);
  // Joining.
  void ShowJoinParty();
  void UPDServerReceived(const std::string& ipAddress);
  void JoinPlayingParty();
  void NotJoinPlayingParty();
  void ClearParties();
  void GetOpenParties();
  void ClearPartyCivilizations();
  void FillPartyCivilizations();
  void SetCivilization();
  // The server took the civilization: the joined row waits, the choice closes.
  void CivilizationAccepted();
  void VardoClient_PartyDetailsReceived(const std::string& savedGame);
  void ReturnFromJoinParty();
  // Continuing a saved network party on this device's server.
  void ShowContinueParty();
  void VardoServer_ServerStarted_LoadLan();
  void VardoClient_PartyCreated();
  void VardoClient_PlayerReconnected(int32_t userId);

  // ---- Online parties ----
  engine::GameObject* panWorldServer = nullptr;
  engine::GameObject* panOnlineParties = nullptr;
  engine::GameObject* panPartyInvitation = nullptr;
  engine::GameObject* lstWorldServers = nullptr;
  engine::GameObject* lstOnlineParties = nullptr;
  engine::GameObject* lstPlayerInvitationObj = nullptr;
  // Make an empty row at the end of their list (the layout's rows).
  std::function<UIWorldServerHelper*(engine::GameObject& list)> makeWorldServerRow;
  std::function<UIOnlinePartyHelper*(engine::GameObject& list)> makeOnlinePartyRow;
  std::function<UIPlayerInvitationHelper*(engine::GameObject& list)> makePlayerInvitationRow;
  engine::ui::Label* txtWorldServerSelected = nullptr;
  engine::ui::Label* txtOnlinePartySelected = nullptr;
  engine::ui::Label* txtCreateJoinPartyTitle = nullptr;
  std::shared_ptr<net::Party> invitationParty;
  // The day picked, then its hour: local time.
  std::tm invitationDate{};
  UIDatePicker* datePicker = nullptr;
  UIHourPicker* timePicker = nullptr;
  // The port of the online party servers (tests use their own).
  int worldServerPort = 43495;

  void ShowWorldServer();
  void ClearWorldServers();
  void ReturnFromWorldServer();
  void VardoClient_ClientConnectedFromWan();
  void WanServerNoResponse();
  void PartyNameEntered();
  void NoResponseFromServer();
  void VardoClient_OnlinePartiesReceived(const std::vector<std::shared_ptr<net::Party>>& parties);
  void ClearOnlineParties();
  void CloseOnlineParties();
  void LoadOnlineParty();
  void VardoClient_OnlinePartyReceived(const std::string& party);
  void ShowPartyInvitation(const std::shared_ptr<net::Party>& party);
  void ClearPlayerInvitation();
  void ClosePartyInvitation();
  void VardoClient_PartyInvitationReceived(const std::shared_ptr<net::Party>& party);
  // Opens the date picker for the party shown.
  void ProposeInvitationDate();
  void SetInvitationDate();
  void SetInvitationHour();
  void VardoClient_PartyInvitationSet(const std::string& partyId,
                                      std::optional<std::chrono::system_clock::time_point> invitationDate,
                                      std::optional<bool> status);

  // The seats of a new party in their order: the local player, the free human seats, the
  // computer players (user ids -1, -2, ...) and, with barbarians, their seat (-100).
  static void AppendPartySeats(net::Party& party, const std::shared_ptr<game::Player>& local);
  // Why a party cannot start yet (a translation key), or empty when it can.
  static std::string StartPartyRefusal(const net::Party& party);

  // ---- The online account (MainMenuAccount.cpp) ----
  engine::ui::Button* btnLogin = nullptr;  // "Not connected" while no service is configured
  engine::ui::Label* txtConnectedAs = nullptr;
  engine::GameObject* panLogin = nullptr;
  engine::ui::InputField* txtEmail = nullptr;
  engine::ui::InputField* txtPassword = nullptr;
  engine::GameObject* panRegister = nullptr;
  engine::ui::InputField* txtRegisterName = nullptr;
  engine::ui::InputField* txtRegisterEmail = nullptr;
  engine::ui::InputField* txtRegisterPassword = nullptr;
  engine::ui::Dropdown* cboRegisterCountry = nullptr;  // ISO 3166 country codes
  engine::GameObject* panRecoverPassword = nullptr;
  engine::ui::InputField* txtRecoverCode = nullptr;
  engine::ui::InputField* txtRecoverPassword = nullptr;
  // Usable only after a login; the pages that own them set them.
  engine::ui::Button* btnTarnwickSavedGames = nullptr;
  engine::ui::Button* btnWorldConfigSearchFreeMaps = nullptr;
  // The last after-login step: screens that need the login (friends and invitations) refill here.
  engine::Event<> onLoggedIn;

  // The automatic login with the stored token, once the menu has been drawn.
  engine::Task InitConnection();
  void ShowLogin();
  void HideLogin();
  void Login();
  void ShowRegister();
  void CloseRegister();
  void Register();
  void ShowRecoverPassword();
  void CloseRecoverPassword();
  void GetCode();
  void ChangePassword();
  // What every successful login ends with.
  void AfterLogin();
  // ---- Friends, user search, invitations and online maps ----
  engine::GameObject* panFriends = nullptr;     // the friends and invitation lists
  engine::ui::Label* txtFriendsInfo = nullptr;  // why the lists are empty
  engine::GameObject* lstFriends = nullptr;
  engine::GameObject* lstInvitations = nullptr;
  // Each makes an empty row at the end of its list.
  std::function<UIFriendHelper*(engine::GameObject& list)> friendRowTemplate;
  std::function<UIInvitationHelper*(engine::GameObject& list)> invitationRowTemplate;
  engine::GameObject* panelSearchFriends = nullptr;
  engine::GameObject* lstUsers = nullptr;
  std::function<UIInviteUserHelper*(engine::GameObject& list)> inviteUserRowTemplate;
  engine::ui::InputField* txtSearchUserName = nullptr;
  engine::ui::Dropdown* cboSearchUserCountries = nullptr;  // option 0: any country
  int32_t searchUserOffset = 0;
  int32_t searchUserCount = 10;  // 0: the last page came
  std::string lastSearchUserName;
  std::string lastSearchCountry;
  engine::ui::Label* txtSearchUserInfo = nullptr;
  engine::GameObject* panelSearchFreeMaps = nullptr;
  engine::GameObject* lstSearchFreeMaps = nullptr;
  std::function<UIFreeMapHelper*(engine::GameObject& list)> freeMapRowTemplate;
  engine::ui::InputField* txtSearchFreeMap = nullptr;
  int32_t offset = 0;
  int32_t count = 10;  // 0: the last page came
  std::string lastSearchMap;
  engine::ui::Label* txtSearchMapLog = nullptr;
  // The option of dropDownCustomMap that stands for the map downloaded last; -1 for none.
  int onlineMapOption = -1;
  // The list of maps holds the user's own maps: the next search starts again.
  bool mapListHoldsOwnMaps = false;

  void LoadFriendsAndInvitations();
  void ClearFriends();
  void ClearInvitations();
  void ClearSearchUserList();
  void ClearSearchFreeMapsList();
  void ShowFriends();
  void HideFriends();
  void ShowSearchUsersPanel();
  void HideSearchUsersPanel();
  void SearchUsers();
  void ShowSearchMapsPanel();
  void HideSearchMapsPanel();
  void SearchFreeMaps();
  void GetUserMaps();
  void SelectFreeMap(const vardoapi::Map& map);

 private:
  // The open menu, and the client told whether a menu is up.
  static void SetCurrent(UIMainMenu* menu);
  void Step(std::string_view name);
  // Writes the settings file; a failure is shown and the menu goes on.
  void SaveSettings();
  void ShowSettingsNotSaved();
  void SetSwitch(bool hex::HexWorldParam::*setting, bool on);
  void CheckVictoryTurns();
  // The victory rules onto `param`, its turn-limit slider and label: the local page's or the party's.
  static void ApplyVictory(hex::HexWorldParam& param, game::VictoryConditionEnum victory, bool on,
                           engine::ui::Slider* turns, engine::ui::Label* label);
  static void ApplyVictoryTurnsRange(hex::HexWorldParam& param, engine::ui::Slider* turns, engine::ui::Label* label);
  static void ApplyVictoryTurns(hex::HexWorldParam& param, float value, engine::ui::Label* label);
  // Shows one page of the world set-up (1 to 5) and hides another.
  void SwitchWorldConfigPage(int shown, int hidden);
  void AddSavedGameRow(const std::shared_ptr<game::SaveGameInfo>& info);
  void ListDropBoxFolder(const std::string& path);
  // The version and content checks of Session().savedGameToLoad, then the hand-over; false when
  // the file was refused (and the refusal told).
  bool LoadCheckedFile();
  // The row of the chosen entry leaves the list, and the choice with it.
  void RemoveSelectedRow();
  // Lobby helpers.
  net::VardoClient* Client() const;
  // Runs `action` on the main thread at a later frame while this menu is still the live one.
  void Post(std::function<void()> action);
  void ShowLobbyMessage(const std::string& text, float seconds, bool block);
  void SwitchPage(engine::GameObject* shown, engine::GameObject* hidden);
  void SubscribeHostEvents();
  void VardoClient_PartyLostReceived(const std::vector<std::shared_ptr<net::Party>>& parties);
  void VardoClient_PartiesReceived(const std::vector<std::shared_ptr<net::Party>>& parties);
  void AddPartyRows(const std::vector<std::shared_ptr<net::Party>>& parties, bool running);
  // The open parties under the list; a message when there is none.
  void ShowPartiesListed(const std::vector<std::shared_ptr<net::Party>>& parties);
  void VardoClient_PartyJoined();
  void SubscribePartyDetails();
  // The chosen network saved game continues as a party; false when the menu is not in the lobby.
  bool LoadNetworkGame();
  // The network saved games of the saved-games folder.
  void InitNetworkSavedGamesList();
  // The lobby's own subscriptions to the client's events, replaced on each visit.
  uint64_t errorToken_ = 0;
  uint64_t partyChangedToken_ = 0;
  uint64_t partyDetailsToken_ = 0;
  // Online play.
  void ShowCreateJoinPartyWan();
  void ShowJoinPartyWan();
  void ShowContinuePartyWan();
  // The first civilization of the set-up's drop-down becomes the local player's.
  void SelectFirstPartyCivilization();
  uint64_t onlinePartiesToken_ = 0;
  uint64_t invitationSetToken_ = 0;
  uint64_t invitationReceivedToken_ = 0;
  uint64_t onlinePartyToken_ = 0;
};

// A civilization card of the choice.
class UICivAttributeHelper : public engine::Component {
 public:
  std::shared_ptr<game::Civilization> civilization;
  engine::ui::Label* txtCivilization = nullptr;
  engine::ui::Label* txtLeader = nullptr;  // the leader's name, when the civilization has one
  engine::ui::Label* txtBonus1 = nullptr;
  engine::ui::Label* txtBonus2 = nullptr;
  engine::ui::Label* txtBonus3 = nullptr;
  engine::ui::Image* imgCivilization = nullptr;  // the civilization's emblem
  engine::ui::Button* btn = nullptr;
  UIMainMenu* mainMenu = nullptr;
  bool inParty = false;
  void InitFromCiv(std::shared_ptr<game::Civilization> civ, UIMainMenu* menu);
  void Select();
};

// One victory condition of the set-up: its name and description in the current language.
class UIVictoryConditionHelper : public engine::Component {
 public:
  game::VictoryConditionEnum victory = game::VictoryConditionEnum::Supremacy;
  engine::ui::Label* txtVictory = nullptr;
  engine::ui::Label* txtVictoryDescription = nullptr;
  // Nothing while no main menu is up.
  void UpdateTranslation();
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
