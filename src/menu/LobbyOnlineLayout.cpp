// The pages of online play as widgets: the list of party servers, the user's online parties, the
// invitees of one party, and the pickers of an invitation's day and hour.
#include <string>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "menu/MenuWidgets.h"
#include "ui/UIDropDownHelper.h"

namespace tarnwick::vardo::menu {

namespace {

using namespace widgets;
using shared::ui::UIMainMenu;

// Sizes of the three kinds of row. Each width is also the width of its scroll list, and the places
// inside a row are chosen to fit these numbers.
constexpr glm::vec2 kServerRow{570, 70};
constexpr glm::vec2 kOnlinePartyRow{570, 98};
constexpr glm::vec2 kInviteeRow{570, 40};

// A page shown over another hides it whole.
void Opaque(engine::GameObject& page) {
  // Only the alpha is changed, so the page keeps its panel colour; a page without an image of its
  // own is left as it is.
  if (auto* face = page.GetComponent<eui::Image>()) face->color.a = 1;
}

// Makes an empty server row; UIWorldServerHelper::InitFromWorldServer fills it. The menu is passed
// in because choosing a server writes its name on the page.
shared::ui::UIWorldServerHelper* AddWorldServerRow(UIMainMenu& menu, engine::GameObject& list) {
  auto* row = AddRow<shared::ui::UIWorldServerHelper>(list, "worldServerRow", kServerRow);
  engine::GameObject& o = row->gameObject();
  // A strip 10 wide along the whole left edge, coloured by the server's load when the row is
  // filled.
  row->colorLevel = build::Add<eui::Image>(o, "colorLevel", {0, 0}, {10, kServerRow.y});
  // The 48 high icon is centred in the row of 70: 11 above and 11 below. It keeps its proportions
  // inside that square.
  row->imgIcon = build::Add<eui::Image>(o, "imgIcon", {20, 11}, {48, 48});
  row->imgIcon->preserveAspect = true;
  row->txtServerName = build::AddLabel(o, "txtServerName", {78, 6}, {330, 28}, 19, build::kTitleColor);
  row->lblLoadLevel = build::AddLabel(o, "lblLoadLevel", {78, 38}, {120, 24}, 15);
  row->txtLoadLevelValue = build::AddLabel(o, "txtLoadLevelValue", {200, 38}, {60, 24}, 15);
  row->txtMessage = build::AddLabel(o, "txtMessage", {264, 38}, {180, 24}, 15, {0.85f, 0.85f, 0.85f, 1});
  AddButton(o, "btnSelectServer", {kServerRow.x - 122, 13}, "Choose", [row] { row->Select(); }, {112, 44});
  // Set here already, but InitFromWorldServer replaces it with the menu it is given.
  row->mainMenu = &menu;
  return row;
}

// Makes an empty row for one of the user's parties. All four buttons start out shown;
// InitFromParty then hides those that do not apply.
shared::ui::UIOnlinePartyHelper* AddOnlinePartyRow(engine::GameObject& list) {
  eui::Image* face = nullptr;
  // AddRow hands the row's image back through the last argument. It is kept as the background
  // because Select recolours it to mark the chosen row.
  auto* row = AddRow<shared::ui::UIOnlinePartyHelper>(list, "onlinePartyRow", kOnlinePartyRow, &face);
  row->background = face;
  engine::GameObject& o = row->gameObject();
  row->txtPartyName = build::AddLabel(o, "txtPartyName", {14, 6}, {330, 28}, 19, build::kTitleColor);
  row->txtTurn = build::AddLabel(o, "txtTurn", {14, 38}, {120, 24}, 15);
  row->txtUpdateDate = build::AddLabel(o, "txtUpdateDate", {140, 38}, {200, 24}, 15);
  row->txtInvitationDate =
      build::AddLabel(o, "txtInvitationDate", {14, 66}, {330, 24}, 15, {0.85f, 0.85f, 0.85f, 1});
  // The four buttons stand in two columns, 352 to 456 and 462 to 562, and two lines, 8 to 46 and
  // 52 to 90, which fits the row of 570 by 98. Choose and Invite are above, the answers to an
  // invitation below.
  AddButton(o, "btnSelectParty", {352, 8}, "Choose", [row] { row->Select(); }, {104, 38});
  row->btnInvite = AddButton(o, "btnInvite", {462, 8}, "Invite", [row] { row->Invite(); }, {100, 38});
  // The caption is kept because InitFromParty sets it again in the user's language.
  row->txtInvite = build::Caption(*row->btnInvite);
  row->btnAccept = AddButton(o, "btnAccept", {352, 52}, "Accept", [row] { row->Accept(); }, {104, 38});
  row->btnReject = AddButton(o, "btnReject", {462, 52}, "Reject", [row] { row->Reject(); }, {100, 38});
  return row;
}

// A row only to look at: a coloured square for the answer, the name and the answer in words, all
// set by UIPlayerInvitationHelper::Init.
shared::ui::UIPlayerInvitationHelper* AddInviteeRow(engine::GameObject& list) {
  auto* row = AddRow<shared::ui::UIPlayerInvitationHelper>(list, "inviteeRow", kInviteeRow);
  engine::GameObject& o = row->gameObject();
  row->imgStatus = build::Add<eui::Image>(o, "imgStatus", {12, 10}, {20, 20});
  row->txtName = build::AddLabel(o, "txtName", {44, 6}, {320, 28}, 18);
  row->txtStatus = build::AddLabel(o, "txtStatus", {380, 6}, {180, 28}, 16);
  return row;
}

// Builds the list of servers with the name of the chosen one under it. A row's Choose button only
// notes the server; Connect then goes on to the host-or-join page.
void BuildWorldServerPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panWorldServer", "Online servers");
  menu.panWorldServer = &page;
  engine::GameObject* list =
      AddScrollList(page, "scrollWorldServers", "lstWorldServers", {35, 70}, {kServerRow.x, 360}, 6);
  menu.lstWorldServers = list;
  // Unlike the other row makers this one holds the menu, since AddWorldServerRow stores it in the
  // row.
  menu.makeWorldServerRow = [&menu](engine::GameObject& into) { return AddWorldServerRow(menu, into); };
  // The list ends at 70 + 360 = 430, which leaves this line at 444 clear of it.
  AddKey(page, "txtWorldServerSelected", 444, "Server");
  menu.txtWorldServerSelected = build::AddLabel(page, "txtWorldServerSelected", {40 + kKeyWidth, 444},
                                                {340, 30}, 20, build::kTitleColor);
  AddButton(page, "btnReturnFromWorldServer", {30, kFootY}, "Back",
            [&menu] { menu.ReturnFromWorldServer(); });
  // "Wan" marks the shared page as online play, as "Lan" does from the multiplayer page.
  AddButton(page, "btnPlayOnline", {kPage.x - 230, kFootY}, "Connect",
            [&menu] { menu.ShowCreateJoinParty("Wan"); });
}

void BuildOnlinePartiesPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panOnlineParties", "Your online parties");
  menu.panOnlineParties = &page;
  Opaque(page);
  engine::GameObject* list =
      AddScrollList(page, "scrollOnlineParties", "lstOnlineParties", {35, 70}, {kOnlinePartyRow.x, 360}, 6);
  // The rows must be made inside this object: UIOnlinePartyHelper::Select goes through the rows
  // found here to take the mark from the one chosen before.
  menu.lstOnlineParties = list;
  menu.makeOnlinePartyRow = [](engine::GameObject& into) { return AddOnlinePartyRow(into); };
  AddKey(page, "txtOnlinePartySelected", 444, "Party");
  // Written by the chosen row's Select. Load itself passes no party, so the menu has to go by the
  // choice already made.
  menu.txtOnlinePartySelected = build::AddLabel(page, "txtOnlinePartySelected", {40 + kKeyWidth, 444},
                                                {340, 30}, 20, build::kTitleColor);
  AddButton(page, "btnCloseOnlineParties", {30, kFootY}, "Close", [&menu] { menu.CloseOnlineParties(); });
  AddButton(page, "btnLoadOnlineParty", {kPage.x - 230, kFootY}, "Load", [&menu] { menu.LoadOnlineParty(); });
}

void BuildInvitationPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = *AddPage(canvas, "panPartyInvitation", "Invitations");
  menu.panPartyInvitation = &page;
  Opaque(page);
  // Without a line for a chosen entry the list can be 380 high, 20 more than on the two other
  // online pages.
  engine::GameObject* list =
      AddScrollList(page, "scrollInvitees", "lstPlayerInvitationObj", {35, 70}, {kInviteeRow.x, 380}, 4);
  menu.lstPlayerInvitationObj = list;
  menu.makePlayerInvitationRow = [](engine::GameObject& into) { return AddInviteeRow(into); };
  AddButton(page, "btnClosePartyInvitation", {30, kFootY}, "Close", [&menu] { menu.ClosePartyInvitation(); });
  AddButton(page, "btnProposeDate", {kPage.x - 250, kFootY}, "Propose a date",
            [&menu] { menu.ProposeInvitationDate(); }, {220, 44});
}

// Makes the two pickers for an invitation's day and hour. They hang on the canvas and are built
// after the invitation page, so they open over it.
void BuildDatePickers(UIMainMenu& menu, engine::GameObject& canvas) {
  menu.datePicker = shared::ui::UIDatePicker::Create(canvas);
  // Called at the end of UIDatePicker::PickDay, when selectedDate already holds the day, so
  // SetInvitationDate can read it there.
  menu.datePicker->onDatePicked = [&menu] { menu.SetInvitationDate(); };
  menu.timePicker = shared::ui::UIHourPicker::Create(canvas);
  // The hour picker gets its OK button here, since the confirmation belongs to the menu. The date
  // picker needs none, as a click on a day picks it.
  AddButton(menu.timePicker->gameObject(), "btnConfirmHour", {50, 166}, "OK",
            [&menu] { menu.SetInvitationHour(); }, {140, 40});
}

}  // namespace

// Builds the online pages in the order in which they may cover one another, with the pickers last
// and so on top.
void BuildOnlineLobbyPages(UIMainMenu& menu, engine::GameObject& canvas) {
  BuildWorldServerPage(menu, canvas);
  BuildOnlinePartiesPage(menu, canvas);
  BuildInvitationPage(menu, canvas);
  BuildDatePickers(menu, canvas);
}

}  // namespace tarnwick::vardo::menu

namespace tarnwick::shared::ui {

// Builds the calendar once with fixed cells; ShowMonth later only changes their numbers and which
// of them are shown. The returned picker is hidden and has no month yet, so it is opened through
// Show.
UIDatePicker* UIDatePicker::Create(engine::GameObject& canvas) {
  using namespace vardo::menu::widgets;
  constexpr glm::vec2 kCell{50, 36};
  // Seven columns of 50 + 4 and 32 for the margins give a width of 410. The height is 100 for the
  // head, six lines of 36 + 4 and 64 for the foot, 404 in all.
  constexpr glm::vec2 kSize{7 * (kCell.x + 4) + 32, 100 + 6 * (kCell.y + 4) + 64};
  auto* face = build::Add<eui::Image>(canvas, "DatePicker", (kScreen - kSize) * 0.5f, kSize);
  // Set off from the page under it.
  face->color = {0.16f, 0.2f, 0.27f, 1};
  engine::GameObject& o = face->gameObject();
  auto* self = o.AddComponent<UIDatePicker>();
  // The same method serves both arrows; the step's sign gives the direction.
  AddButton(o, "btnPreviousMonth", {18, 14}, "<", [self] { self->NextMonth(-1); }, {44, 36});
  self->txtMonth = build::AddLabel(o, "txtMonth", {70, 18}, {kSize.x - 140, 30}, 20, build::kTitleColor);
  self->txtMonth->alignment = eui::TextAlignment::MiddleCenter;
  AddButton(o, "btnNextMonth", {kSize.x - 62, 14}, ">", [self] { self->NextMonth(1); }, {44, 36});
  // Monday comes first, which has to agree with FirstWeekday counting Monday as 0. Otherwise the
  // days would stand under the wrong names.
  static const char* const kWeekdays[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  for (int column = 0; column < 7; ++column) {
    auto* label = build::AddLabel(o, std::string("weekday") + kWeekdays[column],
                                  {18 + column * (kCell.x + 4), 60}, kCell, 15);
    label->text = build::Tr(kWeekdays[column]);
    label->alignment = eui::TextAlignment::MiddleCenter;
  }
  // Six weeks are needed: a month of 31 days that begins on a Sunday has 6 empty cells before it
  // and fills 37, more than five weeks hold.
  for (int cell = 0; cell < 42; ++cell) {
    // Cell 10, for example, is column 3 of the second line, at x = 18 + 3 * 54 = 180 and y = 100 +
    // 40 = 140.
    const glm::vec2 at{18 + (cell % 7) * (kCell.x + 4), 100 + (cell / 7) * (kCell.y + 4)};
    auto* day = build::AddButton(o, "day" + std::to_string(cell), at, kCell, "");
    // The cell keeps its place while its day changes with the month, so the day is read from the
    // caption at the click. This needs the number ShowMonth has written there, as std::stoi throws
    // on a text without one.
    day->onClick.AddListener([self, cell] {
      if (engine::ui::Label* caption = build::Caption(*self->days[static_cast<size_t>(cell)]))
        self->PickDay(std::stoi(caption->text));
    });
    // The buttons are stored in cell order, since both the handler above and ShowMonth use the
    // cell's number as the index.
    self->days.push_back(day);
  }
  // Closes without calling onDatePicked, so nothing is passed on to the menu.
  AddButton(o, "btnCloseDatePicker", {(kSize.x - 140) * 0.5f, kSize.y - 52}, "Close",
            [self] { self->gameObject().SetActive(false); }, {140, 40});
  o.SetActive(false);
  return self;
}

}  // namespace tarnwick::shared::ui
