// The friends page, the user search over it and the published maps' search of the new-game set-up,
// as widgets, with the row templates of their lists.
#include <string>
#include <vector>

#include "menu/MainMenu.h"
#include "menu/MainMenuAccount.h"
#include "menu/MainMenuFriends.h"
#include "menu/MenuWidgets.h"
#include "ui/Flags.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::menu {

namespace {

using namespace widgets;
using shared::ui::UIFreeMapHelper;
using shared::ui::UIFriendHelper;
using shared::ui::UIInvitationHelper;
using shared::ui::UIInviteUserHelper;
using shared::ui::UIMainMenu;

// Builds the friends page, the user search and the map search, and stores their widgets in the
// menu's fields, where the menu's methods find them. A row template is a function that builds one
// empty row in a given list; the menu calls it for each record and then fills the row with its
// Init method. Buttons hold the menu by reference, so it must outlive the pages. The main panel,
// the set-up panel and its map dropdown have to exist before this runs, as the buttons that lead
// here are placed on them.
constexpr glm::vec2 kFriendsPage{1120, 620};
constexpr float kListWidth = 520;
constexpr glm::vec2 kUserRow{560, 56};
constexpr engine::Color kDim{0.80f, 0.82f, 0.86f, 1};

// A list in a scroll view over its well; the column of rows is returned.
engine::GameObject* AddList(engine::GameObject& page, const std::string& name, glm::vec2 at, glm::vec2 size) {
  build::AddWell(page, name + "Well", at, size);
  auto* view = build::Add<eui::ScrollView>(page, name + "View", at, size);
  auto* column = build::AddColumn(view->gameObject(), name, {0, 0}, size.x, 4);
  view->content = &column->gameObject();
  // The column is returned, not the view, because the rows are its children: clearing the list
  // empties it and leaves the scroll view standing.
  return &column->gameObject();
}

eui::Image* AddRowFace(engine::GameObject& list, const std::string& name, glm::vec2 size) {
  auto* face = build::Add<eui::Image>(list, name, {0, 0}, size);
  face->color = build::kRowColor;
  return face;
}

UIFriendHelper* AddFriendRow(engine::GameObject& list) {
  auto* face = AddRowFace(list, "friendRow", {kListWidth, 56});
  // The component sits on the row's own object, so it goes away with the row when the list is
  // cleared.
  auto* row = face->gameObject().AddComponent<UIFriendHelper>();
  row->txtName = build::AddLabel(face->gameObject(), "txtName", {14, 4}, {kListWidth - 28, 26}, 19);
  row->txtLastConnection =
      build::AddLabel(face->gameObject(), "txtLastConnection", {14, 30}, {kListWidth - 28, 22}, 15, kDim);
  return row;
}

UIInvitationHelper* AddInvitationRow(engine::GameObject& list) {
  auto* face = AddRowFace(list, "invitationRow", {kListWidth, 56});
  engine::GameObject& o = face->gameObject();
  auto* row = o.AddComponent<UIInvitationHelper>();
  // The flag's helper also writes the row's country label through the pointer passed in.
  row->imgCountry = shared::ui::AddFlagPlate(o, {10, 14}, &row->txtCountry);
  row->txtName = build::AddLabel(o, "txtName", {66, 4}, {280, 26}, 19);
  row->lblLanguage = build::AddLabel(o, "lblLanguage", {66, 30}, {90, 22}, 15, kDim);
  row->txtLanguage = build::AddLabel(o, "txtLanguage", {156, 30}, {190, 22}, 15, kDim);
  // Starts at 380 and ends at 508 of 520, clear of the name, which ends at 346. It gets no caption
  // here, since Init chooses one by the relation.
  row->btnReceivedSent = build::AddButton(o, "btnReceivedSent", {kListWidth - 140, 9}, {128, 38});
  row->txtReceivedSent = build::Caption(*row->btnReceivedSent);
  // Holds a bare pointer to the row, which works because the button is a child of that row and
  // goes with it.
  row->btnReceivedSent->onClick.AddListener([row] { row->Accept(); });
  return row;
}

UIInviteUserHelper* AddFoundUserRow(engine::GameObject& list) {
  auto* face = AddRowFace(list, "inviteUserRow", kUserRow);
  engine::GameObject& o = face->gameObject();
  auto* row = o.AddComponent<UIInviteUserHelper>();
  row->imgCountry = shared::ui::AddFlagPlate(o, {10, 14}, &row->txtCountry);
  row->txtUserName = build::AddLabel(o, "txtUserName", {66, 4}, {320, 26}, 19);
  row->txtLanguage = build::AddLabel(o, "txtLanguage", {66, 30}, {320, 22}, 15, kDim);
  // Unlike the invitation's button, this caption is fixed, so no field keeps the button.
  auto* invite = build::AddButton(o, "btnInvite", {kUserRow.x - 140, 9}, {128, 38}, "Invite");
  invite->onClick.AddListener([row] { row->Invite(); });
  return row;
}

UIFreeMapHelper* AddMapRow(engine::GameObject& list) {
  auto* face = AddRowFace(list, "freeMapRow", kUserRow);
  engine::GameObject& o = face->gameObject();
  auto* row = o.AddComponent<UIFreeMapHelper>();
  row->txtName = build::AddLabel(o, "txtName", {14, 4}, {380, 26}, 19);
  row->txtUserName = build::AddLabel(o, "txtUserName", {14, 30}, {380, 22}, 15, kDim);
  row->btnOk = build::AddButton(o, "btnOk", {kUserRow.x - 140, 9}, {128, 38}, "Play");
  // The map is read at the click and not now: the template runs before InitWithMap has filled the
  // row. The menu pointer is null until then, hence the test.
  row->btnOk->onClick.AddListener([row] {
    if (row->mainMenu) row->mainMenu->SelectFreeMap(row->map);
  });
  return row;
}

eui::InputField* AddInput(engine::GameObject& page, const std::string& name, float y, std::string_view key,
                          float width = kControlWidth) {
  // The key goes to the left of the field, which starts behind it at 40 + kKeyWidth.
  AddKey(page, name, y, key);
  auto* field = build::Add<eui::InputField>(page, name, {40 + kKeyWidth, y}, {width, 30});
  field->characterLimit = 64;
  return field;
}

void BuildFriendsPage(UIMainMenu& menu, engine::GameObject& canvas) {
  // Half of what the page leaves free on each side centres it on the screen.
  auto* face = build::Add<eui::Image>(canvas, "panFriends", (kScreen - kFriendsPage) * 0.5f, kFriendsPage);
  face->color = build::kPanelColor;
  engine::GameObject& page = face->gameObject();
  menu.panFriends = &page;
  build::AddLabel(page, "panFriendsTitle", {30, 16}, {400, 40}, 26, build::kTitleColor)->text = "Friends";
  menu.txtFriendsInfo = build::AddLabel(page, "txtFriendsInfo", {440, 22}, {650, 30}, 18, build::kTitleColor);
  // The right list starts at 1120 - 30 - 520 = 570. The left one ends at 550, so 20 remain between
  // them and 30 at each edge.
  const float right = kFriendsPage.x - 30 - kListWidth;
  build::AddLabel(page, "lblFriends", {30, 66}, {kListWidth, 28}, 19)->text = "Friends";
  build::AddLabel(page, "lblInvitations", {right, 66}, {kListWidth, 28}, 19)->text = "Invitations";
  menu.lstFriends = AddList(page, "lstFriends", {30, 100}, {kListWidth, 420});
  menu.lstInvitations = AddList(page, "lstInvitations", {right, 100}, {kListWidth, 420});
  // Only the function is stored; no row exists until the menu loads the lists.
  menu.friendRowTemplate = [](engine::GameObject& into) { return AddFriendRow(into); };
  menu.invitationRowTemplate = [](engine::GameObject& into) { return AddInvitationRow(into); };
  // At 550 the buttons stand 30 below the lists, which end at 100 + 420 = 520.
  const float foot = kFriendsPage.y - 70;
  AddButton(page, "btnReturnFromFriends", {30, foot}, "Back", [&menu] { menu.HideFriends(); });
  // 460 from the left, which centres a button 200 wide.
  AddButton(page, "btnRefreshFriends", {(kFriendsPage.x - 200) * 0.5f, foot}, "Refresh",
            [&menu] { menu.LoadFriendsAndInvitations(); });
  AddButton(page, "btnShowSearchUsers", {kFriendsPage.x - 230, foot}, "Find players",
            [&menu] { menu.ShowSearchUsersPanel(); });
  // Starts hidden; ShowFriends brings it up and loads the lists.
  page.SetActive(false);
}

void BuildSearchUsersPanel(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panelSearchFriends", "Find players");
  menu.panelSearchFriends = &page;
  menu.txtSearchUserName = AddInput(page, "txtSearchUserName", 70, "Name");
  AddKey(page, "cboSearchUserCountries", 110, "Country");
  menu.cboSearchUserCountries =
      build::Add<eui::Dropdown>(page, "cboSearchUserCountries", {40 + kKeyWidth, 110}, {kControlWidth, 30});
  // Must stay the first option, as SearchUsers takes index 0 for no country filter. The options
  // after it are sent to the API by their text, so they have to remain country codes.
  menu.cboSearchUserCountries->AddOptions({build::Tr("Any country")});
  menu.cboSearchUserCountries->AddOptions(CountryCodes());
  menu.txtSearchUserInfo =
      build::AddLabel(page, "txtSearchUserInfo", {30, 150}, {kPage.x - 60, 28}, 18, build::kTitleColor);
  // Centred by the row's width, so the rows fill the list exactly.
  menu.lstUsers = AddList(page, "lstUsers", {(kPage.x - kUserRow.x) * 0.5f, 185}, {kUserRow.x, 290});
  menu.inviteUserRowTemplate = [](engine::GameObject& into) { return AddFoundUserRow(into); };
  AddButton(page, "btnReturnFromSearchUsers", {30, kFootY}, "Back", [&menu] { menu.HideSearchUsersPanel(); });
  AddButton(page, "btnSearchUsers", {kPage.x - 230, kFootY}, "Search", [&menu] { menu.SearchUsers(); });
}

void BuildSearchMapsPanel(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panelSearchFreeMaps", "Online maps");
  page.GetComponent<eui::Image>()->color.a = 1;  // the set-up lies under it, the same size
  menu.panelSearchFreeMaps = &page;
  menu.txtSearchFreeMap = AddInput(page, "txtSearchFreeMap", 70, "Map name");
  menu.txtSearchMapLog =
      build::AddLabel(page, "txtSearchMapLog", {30, 110}, {kPage.x - 60, 28}, 18, build::kTitleColor);
  menu.lstSearchFreeMaps =
      AddList(page, "lstSearchFreeMaps", {(kPage.x - kUserRow.x) * 0.5f, 145}, {kUserRow.x, 330});
  // One template serves both buttons below: found maps and the user's own maps share this list.
  menu.freeMapRowTemplate = [](engine::GameObject& into) { return AddMapRow(into); };
  AddButton(page, "btnReturnFromSearchMaps", {30, kFootY}, "Back", [&menu] { menu.HideSearchMapsPanel(); });
  AddButton(page, "btnGetUserMaps", {235, kFootY}, "My maps", [&menu] { menu.GetUserMaps(); }, {170, 44});
  AddButton(page, "btnSearchFreeMaps", {kPage.x - 230, kFootY}, "Search", [&menu] { menu.SearchFreeMaps(); });
  // Reached from the map chooser of the set-up.
  if (menu.panWorldConfig && menu.dropDownCustomMap) {
    // Placed 40 units from the dropdown's own position, so the button follows if the dropdown is
    // moved in the layout.
    const glm::vec2 below = menu.dropDownCustomMap->anchoredPosition + glm::vec2(0, 40);
    // Usable once logged in.
    menu.btnWorldConfigSearchFreeMaps =
        AddButton(*menu.panWorldConfig, "btnShowSearchMaps", below, "Online maps",
                  [&menu] { menu.ShowSearchMapsPanel(); }, {kControlWidth, 36});
    menu.btnWorldConfigSearchFreeMaps->interactable = false;
  }
}

}  // namespace

void BuildFriendsPages(UIMainMenu& menu, engine::GameObject& canvas) {
  BuildFriendsPage(menu, canvas);
  BuildSearchUsersPanel(menu, canvas);
  BuildSearchMapsPanel(menu, canvas);
  // Every login refills the lists.
  menu.onLoggedIn.AddListener([&menu] { menu.LoadFriendsAndInvitations(); });
  // The button depends on the main panel; without it the pages exist but this way in is left out.
  if (menu.panMain)
    AddButton(*menu.panMain, "btnFriends", {kScreen.x - 250, kScreen.y - 160}, "Friends",
              [&menu] { menu.ShowFriends(); }, {220, 48});
}

}  // namespace tarnwick::vardo::menu
