// The lobby's pages as widgets: the multiplayer page, host or join, the host's set-up and seat
// list, the list of parties and the joiner's civilization cards.
#include <string>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "menu/MenuWidgets.h"
#include "ui/Flags.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/client/NetworkDiscovery.h"

namespace tarnwick::vardo::menu {

namespace {

using namespace widgets;
using shared::ui::UIMainMenu;

// Keeps the discovery of the process findable while its object lives.
class DiscoveryKeeper : public engine::Component {
 public:
  // Set by KeptDiscovery right after the component is added; it must be the discovery on the same
  // GameObject, so that both go together.
  shared::net::VardoNetworkDiscovery* kept = nullptr;
  void OnDestroy() override {
    // The static pointer is cleared only while it still names this discovery. If another one has
    // been registered since, destroying the older object must leave the newer registration in
    // place.
    if (shared::net::VardoNetworkDiscovery::instance == kept)
      shared::net::VardoNetworkDiscovery::instance = nullptr;
  }
};

// Returns the one discovery of the process, making and registering it on the first call. The menu
// can be built more than once, so a later call has to find the earlier object instead of adding a
// second one.
shared::net::VardoNetworkDiscovery* KeptDiscovery(engine::Scene& scene) {
  using shared::net::VardoNetworkDiscovery;
  if (VardoNetworkDiscovery* kept = VardoNetworkDiscovery::instance) {
    // A discovery left over from an earlier menu may still be broadcasting; it is stopped so that
    // the new menu starts with a quiet one.
    if (kept->running()) kept->StopBroadcast();
    return kept;
  }
  engine::GameObject* object = scene.CreateGameObject("NetworkDiscovery");
  // The object has to outlive a scene change, since the static pointer and the menu's
  // networkDiscovery go on using it.
  scene.DontDestroyOnLoad(object);
  auto* discovery = object->AddComponent<VardoNetworkDiscovery>();
  // The keeper sits on the discovery's own object, so its OnDestroy runs when that object goes and
  // the static pointer does not dangle.
  object->AddComponent<DiscoveryKeeper>()->kept = discovery;
  VardoNetworkDiscovery::instance = discovery;
  return discovery;
}

// Puts the key at the left and the dropdown beside it at the same height, 40 + kKeyWidth from the
// page's edge. The options are added as they are given, so a caller translates them first where
// they are words. The listener is left to the caller, which lets it set a starting value
// beforehand.
eui::Dropdown* AddDropdown(engine::GameObject& page, const std::string& name, float y, std::string_view key,
                           const std::vector<std::string>& options) {
  AddKey(page, name, y, key);
  auto* dropdown = build::Add<eui::Dropdown>(page, name, {40 + kKeyWidth, y}, {kControlWidth, 30});
  dropdown->AddOptions(options);
  return dropdown;
}

// Both ends are included: Counts(2, 14) gives the 13 texts "2" to "14". With from above to the
// list is empty.
std::vector<std::string> Counts(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

// Builds the two pages that lead to a party: the choice of local or online play, then host, join
// or continue. The button handlers hold the menu by reference, here and on the other pages, so the
// menu must outlive the canvas's buttons.
void BuildMultiPlayerPages(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& multi = *AddPage(canvas, "panMultiPlayer", "Multiplayer");
  menu.panMultiPlayer = &multi;
  // Centres the 300 wide buttons on the page; both pages use the same x.
  const float x = (kPage.x - 300) * 0.5f;
  // Local play goes straight to the shared host-or-join page with "Lan". The online way reaches
  // that same page with "Wan", but only from the Connect button of the server page.
  AddButton(multi, "btnLocalNetwork", {x, 120}, "Local network", [&menu] { menu.ShowCreateJoinParty("Lan"); },
            {300, 56});
  AddButton(multi, "btnOnline", {x, 200}, "Online", [&menu] { menu.ShowWorldServer(); }, {300, 56});
  AddButton(multi, "btnReturnFromMultiPlayer", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromMultiPlayer(); });

  // The title is found below as the page's first label, so that lookup has to come before the
  // buttons with their captions are added.
  engine::GameObject& choice = *AddPage(canvas, "panCreateJoinParty", "Local network");
  menu.panCreateJoinParty = &choice;
  // The same page serves both places to play; its title says which.
  if (auto titles = build::RowsOf<eui::Label>(&choice); !titles.empty())
    menu.txtCreateJoinPartyTitle = titles.front();
  AddButton(choice, "btnCreateParty", {x, 120}, "Host a party", [&menu] { menu.ShowCreateParty(); },
            {300, 56});
  AddButton(choice, "btnJoinParty", {x, 200}, "Join a party", [&menu] { menu.ShowJoinParty(); }, {300, 56});
  AddButton(choice, "btnContinueParty", {x, 280}, "Continue a party", [&menu] { menu.ShowContinueParty(); },
            {300, 56});
  AddButton(choice, "btnReturnFromCreateJoinParty", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromCreateJoinParty(); });
}

// Lays out the host's settings from top to bottom. Each control hands its change to the menu at
// once, so the Create button carries no values and only moves on to the seat list.
void BuildCreatePartyPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panCreateParty", "New party");
  menu.panCreateParty = &page;
  // The running height of the current row. It is advanced inside the calls below, so moving or
  // removing a row shifts those after it, and the order of the statements is the order on the
  // page.
  float y = 80;
  // Its options come with the civilizations, once the start-up has read them.
  menu.dropDownCreatePartyCivilizations =
      AddDropdown(page, "dropDownCreatePartyCivilizations", y, "Civilization", {});
  menu.dropDownCreatePartyCivilizations->onValueChanged.AddListener(
      [&menu](int i) { menu.PartySetCivilization(i); });
  // The first entry reads "2", not "0", so an entry's position and the number it shows differ by
  // two. The computer players' list starts at 0, where both agree.
  menu.dropDownNumPlayers =
      AddDropdown(page, "dropDownNumPlayers", y += kRowHeight, "Human players", Counts(2, 14));
  menu.dropDownNumPlayers->onValueChanged.AddListener([&menu](int v) { menu.PartySetNumPlayers(v); });
  menu.dropDownNumAI = AddDropdown(page, "dropDownNumAI", y += kRowHeight, "Computer players", Counts(0, 12));
  menu.dropDownNumAI->onValueChanged.AddListener([&menu](int v) { menu.PartySetNumAI(v); });
  auto* size = AddDropdown(page, "dropDownPartyWorldSize", y += kRowHeight, "World size",
                           {build::Tr("Small"), build::Tr("Medium"), build::Tr("Big")});
  // Preselects "Big", the last of the three. It is set without notifying, so SetPartyWorldSize
  // does not run for this starting value.
  size->SetValueWithoutNotify(2);
  size->onValueChanged.AddListener([&menu](int i) { menu.SetPartyWorldSize(i); });
  // Built by hand instead of through AddDropdown because the menu needs the key's label as well as
  // the dropdown, and AddDropdown returns only the latter.
  menu.txtVisibility = AddKey(page, "dropDownVisibility", y += kRowHeight, "Visibility");
  menu.dropDownVisibility =
      build::Add<eui::Dropdown>(page, "dropDownVisibility", {40 + kKeyWidth, y}, {kControlWidth, 30});
  // SetPartyVisibility receives a plain number from this list, so the order Open, Private, Secret
  // is part of the agreement with it.
  menu.dropDownVisibility->AddOptions({build::Tr("Open"), build::Tr("Private"), build::Tr("Secret")});
  menu.dropDownVisibility->onValueChanged.AddListener([&menu](int i) { menu.SetPartyVisibility(i); });
  // The height is advanced within this call, 4 more than for the other rows; the key added next
  // relies on the new value to stand level with the toggle.
  auto* barbarians =
      build::Add<eui::Toggle>(page, "togglePartyBarbarians", {40 + kKeyWidth, y += kRowHeight + 4}, {30, 30});
  AddKey(page, "togglePartyBarbarians", y, "Barbarians");
  // Shown as on from the start without calling SetPartyBarbarians, which hears only of later
  // changes.
  barbarians->SetIsOnWithoutNotify(true);
  barbarians->onValueChanged.AddListener([&menu](bool on) { menu.SetPartyBarbarians(on); });
  AddButton(page, "btnReturnFromCreateParty", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromCreateParty(); });
  AddButton(page, "btnWorldConfigParty", {(kPage.x - 150) * 0.5f, kFootY}, "World",
            [&menu] { menu.ShowWorldConfigParty(); }, {150, 44});
  AddButton(page, "btnShowWaitOnPlayers", {kPage.x - 230, kFootY}, "Create",
            [&menu] { menu.ShowWaitOnPlayers(); });
}

// Size of one seat row; its width also sets the width of the scroll list, so the two stay in step.
constexpr glm::vec2 kListRow{570, 44};

// Makes an empty seat row and hands its widgets to the helper, which has the texts to fill. The
// row is created at {0, 0}, as its place comes from the grid it is added to.
shared::ui::UIPartyPlayerHelper* AddSeatRow(engine::GameObject& grid) {
  auto* face = build::Add<eui::Image>(grid, "seatRow", {0, 0}, kListRow);
  face->color = build::kRowColor;
  auto* row = face->gameObject().AddComponent<shared::ui::UIPartyPlayerHelper>();
  row->background = face;
  row->txtPlayerName = build::AddLabel(face->gameObject(), "txtPlayerName", {14, 8}, {300, 28}, 18);
  // One call yields two widgets: the flag's image is returned and the country's label is written
  // through the pointer.
  row->imgCountry = shared::ui::AddFlagPlate(face->gameObject(), {320, 8}, &row->txtCountry);
  // The button starts at 570 - 130 = 440 and is 120 wide, which leaves 10 free at the row's right
  // end.
  row->btnDelete =
      build::AddButton(face->gameObject(), "btnDelete", {kListRow.x - 130, 5}, {120, 34}, "Remove");
  // The raw row pointer is enough here: the button is a child of the row's own object and does not
  // outlast it.
  row->btnDelete->onClick.AddListener([row] { row->Remove(); });
  return row;
}

// Builds the page on which the host sees the seats. The seat list is run by the UICreateParty
// component on the page, while Back, Add a seat and Start go to the menu.
void BuildWaitOnPlayersPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWaitOnPlayers", "Players");
  menu.panWaitOnPlayers = &page;
  engine::GameObject* grid =
      AddScrollList(page, "scrollPlayers", "gridPlayers", {35, 70}, {kListRow.x, 390}, 4);
  menu.uiCreateParty = page.AddComponent<shared::ui::UICreateParty>();
  menu.uiCreateParty->gridPlayers = grid;
  // UICreateParty makes its rows through this function, so it needs no knowledge of the layout.
  // Nothing is captured, and the row goes into whatever object is passed.
  menu.uiCreateParty->makeSeatRow = [](engine::GameObject& into) { return AddSeatRow(into); };
  AddButton(page, "btnReturnFromWaitOnPlayers", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromWaitOnPlayers(); });
  AddButton(page, "btnAddNewPlayer", {235, kFootY}, "Add a seat", [&menu] { menu.AddNewPlayer(); },
            {170, 44});
  AddButton(page, "btnStartParty", {kPage.x - 230, kFootY}, "Start", [&menu] { menu.StartParty(); });
}

constexpr glm::vec2 kPartyRow{570, 84};

// Makes one entry of the party list with its labels, two buttons and a cover for the time of
// waiting. The buttons call the helper, which acts for the party it was given.
shared::ui::UIPartyInfoHelper* AddPartyRow(engine::GameObject& list) {
  auto* face = build::Add<eui::Image>(list, "partyRow", {0, 0}, kPartyRow);
  face->color = build::kRowColor;
  auto* row = face->gameObject().AddComponent<shared::ui::UIPartyInfoHelper>();
  row->background = face;
  engine::GameObject& o = face->gameObject();
  row->txtPartyName = build::AddLabel(o, "txtPartyName", {14, 6}, {380, 26}, 19, build::kTitleColor);
  // The word and its trailing space are only the beginning of the line, ready for a name to
  // follow.
  row->txtPartyName->text = build::Tr("Party") + " ";
  row->txtNumPlayers = build::AddLabel(o, "txtNumPlayers", {14, 34}, {140, 22}, 15);
  row->txtNumAI = build::AddLabel(o, "txtNumAI", {160, 34}, {120, 22}, 15);
  row->txtNumFree = build::AddLabel(o, "txtNumFree", {285, 34}, {120, 22}, 15);
  row->txtHack = build::AddLabel(o, "txtHack", {14, 58}, {400, 22}, 14, {0.85f, 0.85f, 0.85f, 1});
  // Join over World, both at the row's right end.
  auto* join = build::AddButton(o, "btnJoin", {kPartyRow.x - 140, 4}, {125, 36});
  // The two buttons share the height of 84: Join takes 4 to 40 and World 44 to 80.
  auto* world = build::AddButton(o, "btnWorld", {kPartyRow.x - 140, 44}, {125, 36});
  // Both buttons are made without a text and their captions kept, so the helper can set and change
  // the wording.
  row->txtWorld = build::Caption(*world);
  world->onClick.AddListener([row] { row->ShowWorld(); });
  row->txtJoin = build::Caption(*join);
  join->onClick.AddListener([row] { row->Join(); });
  // Added after the labels and buttons so that it lies over them, and as large as the row so that
  // it covers them all. The list's other rows stay uncovered.
  auto* waiting = build::Add<eui::Image>(o, "panelWaiting", {0, 0}, kPartyRow);
  waiting->color = {0.05f, 0.06f, 0.08f, 0.92f};
  row->panelWaiting = &waiting->gameObject();
  row->txtWaiting = build::AddLabel(waiting->gameObject(), "txtWaiting", {0, 26}, {kPartyRow.x, 30}, 20,
                                    build::kTitleColor);
  row->txtWaiting->alignment = eui::TextAlignment::MiddleCenter;
  // The cover starts hidden; its text is a child and is shown and hidden with it.
  waiting->SetActive(false);
  return row;
}

// Builds the list of parties and, as a separate panel over it, the civilization cards a joiner
// chooses from. The panel hangs on the canvas and not on the list page, so it can be wider and is
// switched on its own.
void BuildJoinPartyPages(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panJoinParty", "Parties");
  menu.panJoinParty = &page;
  engine::GameObject* list =
      AddScrollList(page, "scrollParties", "lstPartiesObject", {35, 70}, {kPartyRow.x, 390}, 6);
  menu.lstPartiesObject = list;
  menu.makePartyRow = [](engine::GameObject& into) { return AddPartyRow(into); };
  AddButton(page, "btnReturnFromJoinParty", {30, kFootY}, "Back", [&menu] { menu.ReturnFromJoinParty(); });
  AddButton(page, "btnRefreshParties", {kPage.x - 230, kFootY}, "Refresh",
            [&menu] { menu.GetOpenParties(); });

  // The civilization cards, over the list.
  constexpr glm::vec2 kCivPage{1180, 600};
  // Centred on the screen by half the difference of the two sizes. It is created after the list
  // page, which puts it on top.
  auto* background =
      build::Add<eui::Image>(canvas, "panPartyChooseCivilization", (kScreen - kCivPage) * 0.5f, kCivPage);
  // Opaque: the party list lies under it.
  background->color = build::kPanelColor;
  background->color.a = 1;
  engine::GameObject& civPage = background->gameObject();
  menu.panPartyChooseCivilization = &civPage;
  build::AddLabel(civPage, "panPartyChooseCivilizationTitle", {30, 12}, {600, 40}, 26, build::kTitleColor)
      ->text = "Civilization";
  // Room for 7 columns and 4 rows, each cell counted with its gap of 4: 7 * 164 = 1148 wide and 4
  // * 80 = 320 high. The cards thus end at 380, above the line with the chosen civilization at
  // 400. A change of cell size or spacing below has to be carried over here.
  auto* cards = build::Add<eui::Widget>(civPage, "lstPartyChooseCivilization", {14, 60}, {7 * 164, 4 * 80});
  auto* grid = cards->gameObject().AddComponent<eui::GridLayoutGroup>();
  grid->cellSize = {160, 76};
  grid->constraintCount = 7;
  grid->spacing = 4;
  grid->spacingY = 4;
  menu.lstPartyChooseCivilization = &cards->gameObject();
  AddKey(civPage, "txtPartyCivilization", 400, "Your civilization");
  menu.txtPartyCivilization = build::AddLabel(civPage, "txtPartyCivilization", {40 + kKeyWidth, 400},
                                              {400, 30}, 20, build::kTitleColor);
  // Back on the cards calls the same method as Back on the list page, so ReturnFromJoinParty is
  // reached from both pages.
  AddButton(civPage, "btnReturnFromPartyCivilization", {30, kCivPage.y - 70}, "Back",
            [&menu] { menu.ReturnFromJoinParty(); });
  AddButton(civPage, "btnSetCivilization", {kCivPage.x - 230, kCivPage.y - 70}, "Choose",
            [&menu] { menu.SetCivilization(); });
  // The cards stay out of sight until the menu opens them.
  civPage.SetActive(false);
}

}  // namespace

// Builds the whole lobby for one canvas and stores its widgets in the menu. The queue and the
// discovery come first, so both exist before a page can be used.
void BuildLobbyPages(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::Scene& scene = canvas.scene();
  // Client events reach the menu through the main-thread queue.
  if (!shared::utils::MainThreadDispatcher::Exists())
    scene.CreateGameObject("MainThreadDispatcher")->AddComponent<shared::utils::MainThreadDispatcher>();
  // May be a discovery from an earlier menu, in which case its broadcast has been stopped.
  menu.networkDiscovery = KeptDiscovery(scene);
  // The order of these calls is also the order of the pages on the canvas: what is built later
  // lies over what was built earlier.
  BuildMultiPlayerPages(menu, canvas);
  BuildCreatePartyPage(menu, canvas);
  BuildWaitOnPlayersPage(menu, canvas);
  BuildJoinPartyPages(menu, canvas);
  BuildOnlineLobbyPages(menu, canvas);
  BuildPartyWorldView(menu, canvas);
}

}  // namespace tarnwick::vardo::menu
