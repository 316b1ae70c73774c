// The rows of online play: a party server of the service's list, one of the user's online parties
// with its invitation, an invitee with the answer given, and the month of days to pick a date in.
#include <cstdio>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

constexpr engine::Color kGreen{0.1f, 0.75f, 0.25f, 1};
constexpr engine::Color kRed{0.85f, 0.15f, 0.15f, 1};
constexpr engine::Color kSelected{0.25f, 0.34f, 0.5f, 1};

// "yyyy-MM-dd HH:mm" of the moment, in UTC or in the device's time zone.
std::string Minutes(TimePoint at, bool local) {
  // The fraction of a second is dropped by the conversion; the text shows only minutes anyway.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm parts{};
  if (local)
    localtime_r(&seconds, &parts);
  else
    gmtime_r(&seconds, &parts);
  // "2024-03-05 18:30" takes 16 characters and the closing zero, so 32 leaves room.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// Takes a null button, so a row laid out without one of them needs no check at each call.
void Show(engine::ui::Button* button, bool shown) {
  if (button) button->SetActive(shown);
}

// Follows the client to its player and user, and gives 0 as soon as one of them is absent, for
// example before a login.
int32_t LocalUserId() {
  const net::VardoClient* client = net::VardoClient::current;
  return client && client->player && client->player->user ? client->player->user->id : 0;
}

}  // namespace

// ---- Server row ----

void UIWorldServerHelper::InitFromWorldServer(std::shared_ptr<net::WorldServer> worldServer,
                                              UIMainMenu* menu) {
  // The row shares ownership of the server, so Select can still use it after the list it came from
  // has been replaced.
  server = std::move(worldServer);
  mainMenu = menu;
  // With no server the row keeps its old texts, and Select does nothing.
  if (!server) return;
  if (txtServerName) txtServerName->text = server->name;
  if (lblLoadLevel) lblLoadLevel->text = Tr("Load Level :");
  if (txtLoadLevelValue) txtLoadLevelValue->text = std::to_string(server->loadLevel) + " %";
  // Green up to 50, orange from 51 to 75 and red from 76 on.
  if (colorLevel)
    colorLevel->color = server->loadLevel <= 50 ? kGreen : server->loadLevel > 75 ? kRed : orangeColor;
  // The server's own message goes first. The fixed text appears only when the server is not up and
  // has given no reason; a server that is up with an empty message leaves the line blank.
  if (txtMessage)
    txtMessage->text =
        server->status != net::ServerStatus::Up && server->message.empty() ? "Server Down!" : server->message;
  // Has to come before the sprite is read just below.
  server->LoadIcon();
  if (imgIcon) {
    imgIcon->texture = server->sprite ? server->sprite->texture : nullptr;
    // Without a texture the image is hidden, so no blank square stands in the row.
    imgIcon->SetActive(imgIcon->texture != nullptr);
  }
}

// Notes the server in the session's party and shows its name. A click on a server that is not up
// is ignored, and an earlier choice stays in force.
void UIWorldServerHelper::Select() {
  if (!server || server->status != net::ServerStatus::Up) return;
  PartyOfSession().worldServer = server;
  if (mainMenu && mainMenu->txtWorldServerSelected) mainMenu->txtWorldServerSelected->text = server->name;
}

// ---- Online-party row ----

void UIOnlinePartyHelper::InitFromParty(std::shared_ptr<net::Party> p, UIMainMenu* menu) {
  // Fills the row from the party and then hides the invitation buttons that do not apply. It never
  // shows a button again, so it expects a row fresh from AddOnlinePartyRow, where they are all
  // visible.
  party = std::move(p);
  mainMenu = menu;
  if (!party) return;
  if (txtPartyName) txtPartyName->text = party->name;
  if (txtTurn) txtTurn->text = Tr("TURN") + " : " + std::to_string(party->turn);
  if (txtInvite) txtInvite->text = Tr("Invite");
  if (txtUpdateDate) txtUpdateDate->text = Minutes(party->updateDate, false);
  if (txtInvitationDate) txtInvitationDate->text = Tr("Invited the :");
  // Without a date there is no invitation to answer, so both buttons go and the search for the
  // user's seat is skipped.
  if (!party->invitationDate) {
    Show(btnAccept, false);
    Show(btnReject, false);
    return;
  }
  if (txtInvitationDate) txtInvitationDate->text += " " + Minutes(*party->invitationDate, false);
  const game::Player* mine = nullptr;
  // Seats may be empty or have no user, as one for a computer player might; both are passed over
  // before the ids are compared.
  for (const auto& seat : party->players)
    if (seat && seat->user && seat->user->id == LocalUserId()) {
      mine = seat.get();
      break;
    }
  if (!mine) return;
  if (mine->invitation == true)
    Show(btnAccept, false);
  else
    Show(btnReject, false);
}

// Makes this party the one that Load will work on, kept in the session and not in the row, and
// moves the highlight to it.
void UIOnlinePartyHelper::Select() {
  if (!party) return;
  if (mainMenu && mainMenu->txtOnlinePartySelected) mainMenu->txtOnlinePartySelected->text = party->name;
  PartyOfSession().onlinePartySelected = party;
  // The chosen row stands out from the others.
  if (mainMenu && mainMenu->lstOnlineParties)
    for (auto* row : build::RowsOf<UIOnlinePartyHelper>(mainMenu->lstOnlineParties))
      if (row->background) row->background->color = row == this ? kSelected : build::kRowColor;
}

// Opens the invitees at once if their details are already loaded; otherwise it shows a loading
// message and asks the server for them.
void UIOnlinePartyHelper::Invite() {
  if (!party || !mainMenu) return;
  // Set before the two ways part, so the menu knows which party is meant even while the answer is
  // still on its way.
  mainMenu->invitationParty = party;
  if (party->invitationDetails) {
    mainMenu->ShowPartyInvitation(party);
    return;
  }
  if (mainMenu->messageBoxHelper)
    mainMenu->messageBoxHelper->ShowMessage(Tr("Loading ..."), 20, true, nullptr);
  if (net::VardoClient::current) net::VardoClient::current->GetPartyInvitation(party->id);
}

// Sends only the answer: the empty date means that no new one is proposed. The row's buttons do
// not change here but in UpdateInvitation.
void UIOnlinePartyHelper::Accept() {
  if (party && net::VardoClient::current) net::VardoClient::current->SetPartyInvitation(party->id, std::nullopt, true);
}

void UIOnlinePartyHelper::Reject() {
  if (party && net::VardoClient::current) net::VardoClient::current->SetPartyInvitation(party->id, std::nullopt, false);
}

// Brings the row up to date after a change. A new date takes precedence and the status is then not
// looked at; with neither given the row stays as it is.
void UIOnlinePartyHelper::UpdateInvitation(std::optional<TimePoint> invitationDate,
                                           std::optional<bool> status) {
  if (invitationDate) {
    if (txtInvitationDate) txtInvitationDate->text = Tr("Invited the :") + Minutes(*invitationDate, true);
    Show(btnAccept, false);
    Show(btnReject, true);
  } else if (status) {
    // Only the answer not yet given is offered: after true Accept goes and Reject remains, after
    // false the other way round.
    Show(btnAccept, !*status);
    Show(btnReject, *status);
  }
}

// ---- Invitee row ----

void UIPlayerInvitationHelper::Init(const std::string& name, std::optional<bool> status) {
  if (txtName) txtName->text = name;
  // An empty status means no answer yet and is tested first, because reading the value of an empty
  // optional is not allowed. The text below follows the same three cases.
  if (imgStatus) imgStatus->color = !status ? spriteNoResponse : *status ? spriteAccepted : spriteRejected;
  if (txtStatus) txtStatus->text = Tr(!status ? "No answer" : *status ? "Accepted" : "Rejected");
}

// ---- Date picker ----

namespace {

// The month counts from 0, as in std::tm, so 1 is February. It is used as an index without a check
// and must lie between 0 and 11.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 1 && leap ? 29 : kDays[month];
}

// 0 for Monday.
int FirstWeekday(int year, int month) {
  std::tm first{};
  first.tm_year = year;
  first.tm_mon = month;
  first.tm_mday = 1;
  // Noon keeps the date firm: a clock change of an hour around midnight cannot push it to a
  // neighbouring day.
  first.tm_hour = 12;
  first.tm_isdst = -1;
  // Called for its side effect, which is to fill in tm_wday from the date.
  std::mktime(&first);
  // std::tm counts from Sunday as 0. Adding 6 modulo 7 turns Sunday into 6 and Monday, 1, into 0.
  return (first.tm_wday + 6) % 7;
}

}  // namespace

// Opens the picker at the month of the given day. The earlier choice is dropped first, so a picker
// closed without a click leaves no date behind.
void UIDatePicker::Show(const std::tm& today) {
  selectedDate.reset();
  ShowMonth(today.tm_year, today.tm_mon);
  gameObject().SetActive(true);
}

// Spreads the month over the fixed cells and remembers it in shownMonth, from which NextMonth and
// PickDay work. The year is counted from 1900 and the month from 0.
void UIDatePicker::ShowMonth(int year, int month) {
  shownMonth = std::tm{};
  shownMonth.tm_year = year;
  shownMonth.tm_mon = month;
  shownMonth.tm_mday = 1;
  if (txtMonth) {
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    txtMonth->text = Tr(kMonths[month]) + " " + std::to_string(1900 + year);
  }
  const int first = FirstWeekday(year, month), count = DaysIn(year, month);
  for (int cell = 0; cell < static_cast<int>(days.size()); ++cell) {
    // If the month begins on a Wednesday, first is 2: cell 0 gives -1, cell 2 gives day 1 and cell
    // 32 gives day 31.
    const int day = cell - first + 1;
    engine::ui::Button* button = days[static_cast<size_t>(cell)];
    // Cells before the first day and after the last are hidden but keep their place, so the
    // weekday columns hold.
    button->SetActive(day >= 1 && day <= count);
    if (engine::ui::Label* caption = build::Caption(*button)) caption->text = std::to_string(day);
  }
}

// Carries the month over the year's ends: December, 11, plus 1 becomes 0 of the next year, and
// January minus 1 becomes 11 of the year before. Steps of more than a year work too, as the loops
// repeat.
void UIDatePicker::NextMonth(int step) {
  int month = shownMonth.tm_mon + step, year = shownMonth.tm_year;
  while (month < 0) month += 12, --year;
  while (month > 11) month -= 12, ++year;
  ShowMonth(year, month);
}

void UIDatePicker::PickDay(int day) {
  // Hidden cells also carry numbers, such as -1 or 32, so a day outside the shown month is turned
  // away here.
  if (day < 1 || day > DaysIn(shownMonth.tm_year, shownMonth.tm_mon)) return;
  std::tm picked{};
  picked.tm_year = shownMonth.tm_year;
  picked.tm_mon = shownMonth.tm_mon;
  picked.tm_mday = day;
  // Leaves it to the library to find out whether summer time applies, should the date be converted
  // later.
  picked.tm_isdst = -1;
  selectedDate = picked;
  // Comes last, since the listener reads selectedDate. The picker does not hide itself after a
  // choice.
  if (onDatePicked) onDatePicked();
}

}  // namespace tarnwick::shared::ui
