// The lobby on an online party server: hosting and joining there, continuing one of the user's
// online parties and handing its saved world to everyone, and the invitations to a party.
#include <filesystem>

#include "engine/Paths.h"
#include "engine/Time.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/SafeName.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "saves/SavedGameFormat.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using net::NetGameLocationEnum;
using net::Party;
using net::PartyMode;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using PartyList = std::vector<std::shared_ptr<Party>>;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

// Strips spaces only; tabs and line breaks at the ends stay. For "  Red Fort " the first kept
// index is 2 and the last 9, so 9 - 2 + 1 = 8 characters are taken.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text made of spaces alone ends here: substr would throw on a start of npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// localtime_r fills a tm of this call's own instead of the buffer localtime shares between
// threads. As in any tm, the year counts from 1900 and the month from 0.
std::tm LocalTime(TimePoint at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

// A picked local day (and its hour) as a moment; the time zone decides summer time.
TimePoint FromLocal(std::tm parts) {
  // With -1 mktime works out for the given day whether summer time applies; a flag carried over
  // from another day could shift the result by an hour. mktime also rewrites the tm it gets, which
  // here is the by-value copy, so the caller's fields stay as picked.
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace

// The drop-down is set without its notification and the party is told by hand, so the first
// civilization is applied even when the list already stood at 0.
void UIMainMenu::SelectFirstPartyCivilization() {
  if (!dropDownCreatePartyCivilizations) return;
  dropDownCreatePartyCivilizations->SetValueWithoutNotify(0);
  PartySetCivilization(0);
}

// ---- Reaching the server ----

void UIMainMenu::VardoClient_ClientConnectedFromWan() {
  Post([this] {
    // SwitchPage takes the page to show first and the page to hide second.
    SwitchPage(panCreateJoinParty, panWorldServer);
    if (messageBoxHelper) messageBoxHelper->Hide();
  });
}

void UIMainMenu::WanServerNoResponse() { ShowLobbyMessage("No response from server", 2, false); }

// ---- Hosting and joining ----

void UIMainMenu::PartyNameEntered() {
  if (!inputBox || !inputBox->inputField || !PartyOfSession().party) return;
  // The name is shown to every invitee and kept by the service: a plain name only.
  const std::string name = Trimmed(text::SanitizeName(inputBox->inputField->text()));
  // A name with nothing left after sanitizing and trimming creates no party; the page only goes
  // back to waiting. Trimming comes second so that spaces the sanitizer leaves at the ends go too.
  if (name.empty()) {
    ShowWaitOnPlayers();
    return;
  }
  // CreateParty takes no arguments, so the name and the barbarian setting must be in the session's
  // party before it is called.
  PartyOfSession().party->name = name;
  // Online parties have no barbarian seat.
  if (PartyOfSession().party->worldParam) PartyOfSession().party->worldParam->withBarbarians = false;
  CreateParty();
}

void UIMainMenu::ShowJoinPartyWan() {
  net::VardoClient* client = Client();
  if (!client) return;
  PartyOfSession().partyMode = PartyMode::Joined;
  ShowLobbyMessage(Tr("Retrieving Parties ..."), 5, true);
  // Both handlers are in place before GetLostParty sends its request, so an early reply finds
  // them.
  client->PartyLostReceived.Subscribe(
      [this](const PartyList& parties) { VardoClient_PartyLostReceived(parties); });
  client->PartiesReceived.Subscribe(
      [this](const PartyList& parties) { VardoClient_PartiesReceived(parties); });
  client->GetLostParty();
  SwitchPage(panJoinParty, panCreateJoinParty);
}

// ---- Continuing one of the user's online parties ----

void UIMainMenu::ShowContinuePartyWan() {
  net::VardoClient* client = Client();
  if (!client) return;
  // This box stays up until the list arrives and VardoClient_OnlinePartiesReceived hides it; its
  // callback reports a server that did not answer.
  if (messageBoxHelper)
    messageBoxHelper->ShowMessage(Tr("Getting Parties ..."), 20, true, [this] { NoResponseFromServer(); });
  // The handler of an earlier visit is removed by its token first. Otherwise, opening this page
  // twice would build the list twice for one reply. The invitation handler below is replaced in
  // the same way.
  client->OnlinePartiesReceived.Unsubscribe(onlinePartiesToken_);
  onlinePartiesToken_ = client->OnlinePartiesReceived.Subscribe(
      [this](const PartyList& parties) { VardoClient_OnlinePartiesReceived(parties); });
  client->PartyInvitationSet.Unsubscribe(invitationSetToken_);
  invitationSetToken_ = client->PartyInvitationSet.Subscribe(
      [this](const std::string& id, std::optional<TimePoint> date, std::optional<bool> status) {
        VardoClient_PartyInvitationSet(id, date, status);
      });
  client->GetOnlineParties();
}

void UIMainMenu::NoResponseFromServer() { ShowLobbyMessage("No Response From Server", 2, false); }

void UIMainMenu::VardoClient_OnlinePartiesReceived(const PartyList& parties) {
  // The parties are copied into the posted work, since the event's reference need not outlive the
  // call.
  Post([this, parties] {
    // The rows are about to be replaced, so the old choice goes with them; LoadOnlineParty does
    // nothing while no party is selected.
    PartyOfSession().onlinePartySelected = nullptr;
    if (txtOnlinePartySelected) txtOnlinePartySelected->text.clear();
    // The waiting box is hidden before the empty check, because "No Party" is shown afterwards and
    // would otherwise be hidden with it. The old rows are cleared here too, so an empty reply
    // leaves none behind.
    if (messageBoxHelper) messageBoxHelper->Hide();
    ClearOnlineParties();
    if (parties.empty()) {
      ShowLobbyMessage("No Party", 2, false);
      return;
    }
    if (makeOnlinePartyRow && lstOnlineParties)
      for (const auto& party : parties)
        if (UIOnlinePartyHelper* row = makeOnlinePartyRow(*lstOnlineParties)) row->InitFromParty(party, this);
    if (panOnlineParties) panOnlineParties->SetActive(true);
    if (net::VardoClient* client = Client()) {
      // Invitation details are listened for once there are rows to open them from; the token keeps
      // it to one handler however often the list is refreshed.
      client->PartyInvitationReceived.Unsubscribe(invitationReceivedToken_);
      invitationReceivedToken_ = client->PartyInvitationReceived.Subscribe(
          [this](const std::shared_ptr<Party>& party) { VardoClient_PartyInvitationReceived(party); });
    }
  });
}

void UIMainMenu::ClearOnlineParties() {
  if (lstOnlineParties) build::ClearChildren(*lstOnlineParties);
}

void UIMainMenu::CloseOnlineParties() {
  if (panOnlineParties) panOnlineParties->SetActive(false);
}

void UIMainMenu::LoadOnlineParty() {
  net::VardoClient* client = Client();
  if (!PartyOfSession().onlinePartySelected || !client) return;
  ShowLobbyMessage(Tr("Loading the party ..."), 10, true);
  // The handler needs its own token to unsubscribe, but Subscribe returns that only after the
  // lambda is built. The shared number is filled in afterwards, and before CreateParty sends the
  // request, so this handler serves one creation and then leaves.
  auto token = std::make_shared<uint64_t>(0);
  *token = client->PartyCreated.Subscribe([this, client, token](const pugi::xml_document&) {
    client->PartyCreated.Unsubscribe(*token);
    VardoClient_PartyCreated();
  });
  client->CreateParty(*PartyOfSession().onlinePartySelected, true);
}

// The reply decides how the game starts: an empty one starts a new world, any other is written to
// disk, passed on to the players and loaded from that file.
void UIMainMenu::VardoClient_OnlinePartyReceived(const std::string& party) {
  if (party.empty()) {
    // The service has no world for it yet: a new one from the party's settings.
    Session().savedGameToLoad.clear();
    Post([this] { StartGame(); });
    return;
  }
  const std::filesystem::path folder = Global::savedGameTempDropBoxFolder;
  // A failure to create the folder is not handled here; it shows up as a failed write just below.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = folder / "Online.vardo";
  // The three bytes in front are the UTF-8 byte order mark. If the write fails, only the error is
  // posted: savedGameToLoad keeps its earlier value and no world is loaded.
  if (!engine::WriteFileAtomically(file, "\xEF\xBB\xBF" + tarnwick::saves::FromTransit(party))) {
    Post([this] { ShowLobbyMessage(Tr("Error") + ": Online.vardo", 4, false); });
    return;
  }
  // The path is set before the work is posted, so LoadWorld finds it. The players are sent the
  // text as it was received, not the converted form in the file, and before the host starts
  // loading.
  Session().savedGameToLoad = file.string();
  Post([this, party] {
    if (Client()) Client()->SendPartyDetails(party, 0);
    if (panLoading) panLoading->SetActive(true);
    LoadWorld();
  });
}

// ---- Invitations ----

void UIMainMenu::VardoClient_PartyInvitationReceived(const std::shared_ptr<Party>& party) {
  if (!party) return;
  // The shown party is the main thread's: the answers are copied there.
  Post([this, party] {
    // Answers are merged only into the party now on show. A reply for another id changes no seat,
    // though the page is still drawn again from invitationParty.
    if (invitationParty && party->id == invitationParty->id) {
      invitationParty->invitationDetails = true;
      auto& seats = invitationParty->players;
      // Seats are matched by position, up to the shorter list: with 4 seats here and 3 received,
      // seats 0 to 2 are updated and seat 3 stays as it was.
      for (size_t i = 0; i < seats.size() && i < party->players.size(); ++i) {
        const auto& from = party->players[i];
        // An entry without a user carries no answer, so the seat keeps what it had.
        if (!seats[i] || !from || !from->user) continue;
        if (!seats[i]->user) seats[i]->user = std::make_shared<game::User>();
        seats[i]->user->id = from->user->id;
        // The name goes to the user and to the seat alike, because ShowPartyInvitation reads the
        // seat's.
        seats[i]->user->name = seats[i]->name = from->user->name;
        seats[i]->invitation = from->invitation;
      }
    }
    if (messageBoxHelper) messageBoxHelper->Hide();
    if (invitationParty) ShowPartyInvitation(invitationParty);
  });
}

void UIMainMenu::ShowPartyInvitation(const std::shared_ptr<Party>& party) {
  // Old rows go first, so the page can be drawn again for each reply without doubling them.
  // Computer seats get no row.
  ClearPlayerInvitation();
  if (!party) return;
  if (makePlayerInvitationRow && lstPlayerInvitationObj)
    for (const auto& seat : party->players)
      if (seat && seat->control == game::PlayerControlEnum::Human)
        if (UIPlayerInvitationHelper* row = makePlayerInvitationRow(*lstPlayerInvitationObj))
          row->Init(seat->name, seat->invitation);
  if (panPartyInvitation) panPartyInvitation->SetActive(true);
}

void UIMainMenu::ClearPlayerInvitation() {
  if (lstPlayerInvitationObj) build::ClearChildren(*lstPlayerInvitationObj);
}

void UIMainMenu::ClosePartyInvitation() {
  if (panPartyInvitation) panPartyInvitation->SetActive(false);
  // Both pickers are hidden with the page, so a half-finished date choice does not stay on screen.
  if (datePicker) datePicker->gameObject().SetActive(false);
  if (timePicker) timePicker->gameObject().SetActive(false);
}

void UIMainMenu::ProposeInvitationDate() {
  if (datePicker) datePicker->Show(LocalTime(engine::WallClock::Now()));
}

// First of two steps: the day is taken here, then the time picker opens and SetInvitationHour
// completes the moment and sends it. A day before today leaves the date picker open for another
// choice.
void UIMainMenu::SetInvitationDate() {
  if (!datePicker || !datePicker->selectedDate) return;
  invitationDate = *datePicker->selectedDate;
  const std::tm today = LocalTime(engine::WallClock::Now());
  // Tuples compare the year first, then the month, then the day. With today at (124, 4, 10), (124,
  // 4, 9) is refused, today itself passes, and (125, 0, 1) passes because the year already
  // decides.
  const auto day = [](const std::tm& t) { return std::make_tuple(t.tm_year, t.tm_mon, t.tm_mday); };
  if (day(invitationDate) < day(today)) return;
  if (timePicker) timePicker->Show(today);
  datePicker->gameObject().SetActive(false);
}

void UIMainMenu::SetInvitationHour() {
  if (!timePicker || !invitationParty) return;
  invitationDate.tm_hour = timePicker->hour;
  invitationDate.tm_min = timePicker->minute;
  // Seconds are dropped, which matters for the limit below: at 14:00:20 the earliest moment
  // allowed is 14:30:20, so 14:30 is refused and 14:31 passes. A refused time leaves the picker
  // open.
  invitationDate.tm_sec = 0;
  const TimePoint at = FromLocal(invitationDate);
  if (at < engine::WallClock::Now() + std::chrono::minutes(30)) return;
  timePicker->gameObject().SetActive(false);
  // A moment travels as UTC.
  if (Client()) Client()->SetPartyInvitation(invitationParty->id, at, std::nullopt);
}

void UIMainMenu::VardoClient_PartyInvitationSet(const std::string& partyId,
                                                std::optional<TimePoint> invitationDate,
                                                std::optional<bool> status) {
  // The captured invitationDate is the optional parameter, which hides the member of the same name
  // that the pickers fill.
  Post([this, partyId, invitationDate, status] {
    // The row is looked up when the posted work runs, as the list may have been rebuilt since the
    // event. If no row has this id, nothing changes.
    for (auto* row : build::RowsOf<UIOnlinePartyHelper>(lstOnlineParties))
      if (row->party && row->party->id == partyId) {
        row->UpdateInvitation(invitationDate, status);
        return;
      }
  });
}

}  // namespace tarnwick::shared::ui
