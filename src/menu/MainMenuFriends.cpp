// The main menu's online lists: friends and invitations, the user search, the published maps and
// the download of one as the new game's custom map.
#include "menu/MainMenuFriends.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "online/API.h"
#include "scene/CustomMapFile.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/Flags.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using vardo::Global;
using vardo::Session;
using vardoapi::API;
using vardoapi::Map;
using vardoapi::User;
using vardoapi::UserRelationEnum;

namespace {

// Fills the menu's online lists from the web API and handles the buttons in their rows. A load
// clears its list, asks the API, reports a failure in a label or message box, and makes a row for
// each record through the menu's row templates. Each row keeps a copy of its record and a pointer
// to the menu, through which a click comes back. The two searches keep their place between clicks
// in an offset and a count, which TakePage moves on. A chosen map is fetched in full, parsed,
// written to a file and only then set in the session.
constexpr int32_t kPageSize = 10;

// ---- Names in reading order ----

std::u32string Decode(std::string_view text) {
  // Turns UTF-8 into code points. A broken sequence gives U+FFFD and moves on by one byte, so the
  // loop always ends and the text behind it is still read.
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The leading bits give the length; 0 means a byte that cannot start a character, such as a
    // continuation byte.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Drops the length bits of the first byte. For "é", bytes C3 A9, 0xC3 & 0x1F is 3, and (3 <<
    // 6) | 0x29 gives 0xE9.
    char32_t value = length == 1 ? c : c & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      valid = valid && (next >> 6) == 2;
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back(valid ? value : 0xFFFD);
    i += valid ? static_cast<size_t>(length) : 1;
  }
  return out;
}

// Covers Latin, Greek and Cyrillic capitals in the ranges below; any other character comes back
// unchanged. One character gives one character, which FoldedKey needs.
char32_t Lower(char32_t c) {
  // In these blocks the small letter lies 0x20 higher. 0xD7 is the multiplication sign amid the
  // Latin capitals, so it is left out.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // Its small letter lies in another block, so this must be tested before the pairing rule below,
  // whose range includes it.
  if (c == 0x178) return 0xFF;
  // The four excluded characters don't follow the pairing of neighbours.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs its capitals and small letters, the capital first, except in
    // the stretch from 0x139 to 0x148 and from 0x179 on, where it comes second.
    const bool shifted = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    // 0x100 is even and outside the shifted stretches, so it becomes 0x101; 0x139 is odd and
    // inside one, so it becomes 0x13A.
    if ((c % 2 == 0) != shifted) return c + 1;
  }
  return c;
}

// The letter without its accent, for the first pass of the comparison.
char32_t BaseLetter(char32_t c) {
  // Lowering first means the table needs only small letters: "É" becomes 0xE9 and then 'e'.
  c = Lower(c);
  static constexpr struct {
    char32_t from, to;
    char base;
  } kRanges[] = {
      {0xE0, 0xE6, 'a'},   {0xE7, 0xE7, 'c'},   {0xE8, 0xEB, 'e'},   {0xEC, 0xEF, 'i'},   {0xF1, 0xF1, 'n'},
      {0xF2, 0xF6, 'o'},   {0xF8, 0xF8, 'o'},   {0xF9, 0xFC, 'u'},   {0xFD, 0xFD, 'y'},   {0xFF, 0xFF, 'y'},
      {0xDF, 0xDF, 's'},   {0x101, 0x105, 'a'}, {0x107, 0x10D, 'c'}, {0x10F, 0x111, 'd'}, {0x113, 0x11B, 'e'},
      {0x11D, 0x123, 'g'}, {0x125, 0x127, 'h'}, {0x129, 0x133, 'i'}, {0x135, 0x135, 'j'}, {0x137, 0x138, 'k'},
      {0x13A, 0x142, 'l'}, {0x144, 0x14B, 'n'}, {0x14D, 0x153, 'o'}, {0x155, 0x159, 'r'}, {0x15B, 0x161, 's'},
      {0x163, 0x167, 't'}, {0x169, 0x173, 'u'}, {0x175, 0x175, 'w'}, {0x177, 0x178, 'y'}, {0x17A, 0x17E, 'z'},
      {0x17F, 0x17F, 's'},
  };
  // A letter in no range stays itself, so Greek and Cyrillic names sort by code point here.
  for (const auto& range : kRanges)
    if (c >= range.from && c <= range.to) return static_cast<char32_t>(range.base);
  return c;
}

// Small letters before capitals, as the last pass before the exact text.
char32_t SmallFirst(char32_t c) {
  const char32_t lower = Lower(c);
  // Doubling leaves room for a capital right behind its small letter: 'a' gives 194, 'A' 195 and
  // 'b' 196.
  return lower * 2 + (lower != c ? 1 : 0);
}

std::u32string FoldedKey(const std::u32string& text, char32_t (*fold)(char32_t)) {
  // One key character for each character of the text, so the output can be sized beforehand.
  std::u32string out(text.size(), 0);
  std::transform(text.begin(), text.end(), out.begin(), fold);
  return out;
}

// ---- The lists ----

void ShowBoxError(UIMainMenu& menu, const std::string& text) {
  if (menu.messageBoxHelper) menu.messageBoxHelper->ShowMessage(text, 2, true, nullptr);
}

void SetText(engine::ui::Label* label, const std::string& text) {
  if (label) label->text = text;
}

template <class Row>
Row* MakeRow(const std::function<Row*(engine::GameObject&)>& makeRow, engine::GameObject* list) {
  // Gives null when the template or the list is missing; the callers test for it and make no row.
  return makeRow && list ? makeRow(*list) : nullptr;
}

void SortByName(std::vector<User>& users) {
  // Stable, so users with equal names keep the order in which the API sent them.
  std::stable_sort(users.begin(), users.end(),
                   [](const User& a, const User& b) { return NameLess(a.name, b.name); });
}

void Clear(engine::GameObject* list) {
  if (list) build::ClearChildren(*list);
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  const std::u32string x = Decode(a), y = Decode(b);
  // Letters first, then accents, then case, then the exact text, so the order is total.
  for (char32_t (*fold)(char32_t) : {&BaseLetter, &Lower, &SmallFirst}) {
    const std::u32string kx = FoldedKey(x, fold), ky = FoldedKey(y, fold);
    if (kx != ky) return kx < ky;
  }
  return x < y;
}

std::string DaysHoursMinutes(std::chrono::system_clock::duration span) {
  // A time in the future counts as 0. For 1505 minutes: 1505 / 1440 = 1 day, 25 % 24 = 1 hour,
  // 1505 % 60 = 5 minutes. The leading space lets the text follow a caption directly.
  const auto minutes = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::minutes>(span).count());
  return " " + std::to_string(minutes / 1440) + "d, " + std::to_string(minutes / 60 % 24) + "h, " +
         std::to_string(minutes % 60) + "m";
}

void UIFriendHelper::Init(const User& u, UIMainMenu* mm) {
  user = u;
  mainMenu = mm;
  SetText(txtName, u.name);
  // A user without a recorded connection gets an empty line.
  SetText(txtLastConnection,
          u.lastConnection
              ? Tr("Last Connection") + DaysHoursMinutes(engine::WallClock::UtcNow() - *u.lastConnection)
              : std::string());
}

void UIInvitationHelper::Init(const User& u, UIMainMenu* mm, UserRelationEnum r) {
  user = u;
  mainMenu = mm;
  relation = r;
  SetText(txtName, u.name);
  ShowCountry(imgCountry, txtCountry, u.country);
  SetText(txtLanguage, u.language);
  SetText(lblLanguage, Tr("Language :"));
  // An invitation the user sent has nothing to accept, so its button only shows the state and
  // cannot be pressed.
  const bool sent = r == UserRelationEnum::InvitationSent;
  SetText(txtReceivedSent, Tr(sent ? "Sent" : "Accept"));
  if (btnReceivedSent) btnReceivedSent->interactable = !sent;
}

void UIInvitationHelper::Accept() {
  if (!mainMenu) return;
  if (API::IsConnected() && relation != UserRelationEnum::InvitationSent) {
    const auto r = API::AcceptFriend(user.id);
    if (r.status == 200 && r.data) {
      // Rebuilds the lists: this row goes with them.
      mainMenu->LoadFriendsAndInvitations();
      return;
    }
  }
  ShowBoxError(*mainMenu, "Error");
}

void UIInviteUserHelper::Init(const User& u, UIMainMenu* mm) {
  user = u;
  mainMenu = mm;
  SetText(txtUserName, u.name);
  ShowCountry(imgCountry, txtCountry, u.country);
  SetText(txtLanguage, Tr("Language :") + " " + u.language);
}

void UIInviteUserHelper::Invite() {
  if (!mainMenu) return;
  if (API::IsConnected()) {
    const auto r = API::InviteUser(user.id);
    if (r.status == 200 && r.data) {
      // Clearing the search list takes this row with it, so the steps after that use a local
      // reference and not the row's own member.
      UIMainMenu& menu = *mainMenu;
      menu.LoadFriendsAndInvitations();
      menu.ClearSearchUserList();
      menu.HideSearchUsersPanel();
      return;
    }
  }
  // The search panel stays open on a failure, so the error goes into its own label.
  SetText(mainMenu->txtSearchUserInfo, "Error");
}

void UIFreeMapHelper::InitWithMap(const Map& m, UIMainMenu* menu) {
  // The copy is kept because the row's button later hands it to SelectFreeMap.
  map = m;
  mainMenu = menu;
  SetText(txtName, m.name);
  SetText(txtUserName, "by " + m.username);
}

// ---- The menu's side ----

void UIMainMenu::ClearFriends() { Clear(lstFriends); }
void UIMainMenu::ClearInvitations() { Clear(lstInvitations); }
void UIMainMenu::ClearSearchUserList() { Clear(lstUsers); }
void UIMainMenu::ClearSearchFreeMapsList() { Clear(lstSearchFreeMaps); }

// Rebuilds both lists from two requests. They are emptied first, so without a connection only the
// message remains.
void UIMainMenu::LoadFriendsAndInvitations() {
  ClearFriends();
  ClearInvitations();
  SetText(txtFriendsInfo, std::string());
  if (!API::IsConnected()) {
    SetText(txtFriendsInfo, Tr("Not connected"));
    return;
  }
  const auto failed = [this] {
    // A failed refill leaves both lists empty.
    ClearFriends();
    ClearInvitations();
    ShowBoxError(*this, Tr("Error"));
  };
  auto relations = API::GetRelations();
  if (relations.status != 200) return failed();
  if (relations.data) {
    SortByName(*relations.data);
    for (const User& u : *relations.data) {
      // Sent invitations come with the relations and go into the invitations list; any other state
      // than these two is passed over here.
      if (u.relationStatus == UserRelationEnum::InvitationSent) {
        if (auto* row = MakeRow(invitationRowTemplate, lstInvitations))
          row->Init(u, this, UserRelationEnum::InvitationSent);
      } else if (u.relationStatus == UserRelationEnum::Friend) {
        if (auto* row = MakeRow(friendRowTemplate, lstFriends)) row->Init(u, this);
      }
    }
  }
  auto invitations = API::GetInvitations();
  // Failing here also removes the friends added above, so the page never shows half a result. A
  // good answer without data is an empty list, not an error.
  if (invitations.status != 200) return failed();
  if (!invitations.data) return;
  SortByName(*invitations.data);
  for (const User& u : *invitations.data)
    if (auto* row = MakeRow(invitationRowTemplate, lstInvitations)) row->Init(u, this, u.relationStatus);
}

void UIMainMenu::ShowFriends() {
  if (panFriends) panFriends->SetActive(true);
  if (panMain) panMain->SetActive(false);
  LoadFriendsAndInvitations();
}

void UIMainMenu::HideFriends() {
  // Must come first: closing the search switches the friends page on again, and the next line then
  // switches it off.
  HideSearchUsersPanel();
  if (panFriends) panFriends->SetActive(false);
  if (panMain) panMain->SetActive(true);
}

// The search takes the friends page's place while it is open.
void UIMainMenu::ShowSearchUsersPanel() {
  if (!panelSearchFriends) return;
  panelSearchFriends->SetActive(true);
  if (panFriends) panFriends->SetActive(false);
}

void UIMainMenu::HideSearchUsersPanel() {
  // Does nothing when the search is not open; otherwise a call would bring up the friends page
  // over whatever is shown.
  if (!panelSearchFriends || !panelSearchFriends->activeSelf()) return;
  panelSearchFriends->SetActive(false);
  if (panFriends) panFriends->SetActive(true);
}

namespace {

// What a page of search results does to the paging and the list; the rows are made by `add`.
template <class T, class Add>
void TakePage(const vardoapi::VardoAPIResponse<std::vector<T>>& r, int32_t& offset, int32_t& count,
              engine::ui::Label* info, const Add& add) {
  if (r.status != 200) {
    // The same search may be tried again: a failure is no end of the results.
    SetText(info, Tr("Error"));
    return;
  }
  if (!r.data || r.data->empty()) {
    // A count of 0 is the sign for the end of the results; the searches then stop asking until the
    // terms change.
    count = 0;
    SetText(info, Tr("No Result"));
    return;
  }
  const auto received = static_cast<int32_t>(r.data->size());
  // A short page is the last one: 7 rows for 10 asked set the count to 0, while a full 10 move the
  // offset from 0 to 10.
  if (received < count)
    count = 0;
  else
    offset += received;  // the next search with the same terms asks for the next page
  // Rows are added below those already there, so repeated searches make the list grow.
  for (const T& item : *r.data) add(item);
}

}  // namespace

// The same terms again ask for the next page; new terms start over with an empty list.
void UIMainMenu::SearchUsers() {
  if (!API::IsConnected()) return;
  const std::string name = txtSearchUserName ? txtSearchUserName->text() : std::string();
  const int option = cboSearchUserCountries ? cboSearchUserCountries->value() : 0;
  std::string country;
  if (cboSearchUserCountries && option >= 0 &&
      option < static_cast<int>(cboSearchUserCountries->options.size()))
    country = cboSearchUserCountries->options[static_cast<size_t>(option)].text;
  if (name != lastSearchUserName || country != lastSearchCountry) {
    searchUserOffset = 0;
    searchUserCount = kPageSize;
    ClearSearchUserList();
    SetText(txtSearchUserInfo, std::string());
  } else if (searchUserCount == 0) {
    SetText(txtSearchUserInfo, Tr("No Result"));
    return;
  }
  // Remembered before the answer arrives, so after a failure a second click repeats the same page.
  lastSearchUserName = name;
  lastSearchCountry = country;
  vardoapi::VardoAPIResponse<std::vector<User>> r;
  // Option 0 stands for any country, so its text is used only to notice a change of terms and is
  // not sent.
  if (name.empty())
    r = option == 0 ? API::GetUsers(searchUserOffset, searchUserCount)
                    : API::GetUsersFromCountry(country, searchUserOffset, searchUserCount);
  else
    r = option == 0 ? API::GetUsersFromName(name, searchUserOffset, searchUserCount)
                    : API::GetUsersFromCountryAndName(country, name, searchUserOffset, searchUserCount);
  TakePage(r, searchUserOffset, searchUserCount, txtSearchUserInfo, [this](const User& u) {
    if (auto* row = MakeRow(inviteUserRowTemplate, lstUsers)) row->Init(u, this);
  });
}

void UIMainMenu::ShowSearchMapsPanel() {
  if (panelSearchFreeMaps) panelSearchFreeMaps->SetActive(true);
}

void UIMainMenu::HideSearchMapsPanel() {
  if (panelSearchFreeMaps) panelSearchFreeMaps->SetActive(false);
}

void UIMainMenu::SearchFreeMaps() {
  const std::string name = txtSearchFreeMap ? txtSearchFreeMap->text() : std::string();
  const auto startAgain = [this] {
    offset = 0;
    count = kPageSize;
    ClearSearchFreeMapsList();
    SetText(txtSearchMapLog, std::string());
    mapListHoldsOwnMaps = false;
  };
  // The same name is not enough to go on while the list holds the user's own maps: the next page
  // would be added below them.
  if (name != lastSearchMap || mapListHoldsOwnMaps) {
    startAgain();
  } else if (count == 0) {
    SetText(txtSearchMapLog, Tr("No Result"));
    return;
  }
  lastSearchMap = name;
  const auto r =
      name.empty() ? API::SearchFreeMaps(offset, count) : API::SearchFreeMapsWithName(name, offset, count);
  TakePage(r, offset, count, txtSearchMapLog, [this](const Map& m) {
    if (auto* row = MakeRow(freeMapRowTemplate, lstSearchFreeMaps)) row->InitWithMap(m, this);
  });
}

void UIMainMenu::GetUserMaps() {
  if (!API::IsConnected()) return;
  ClearSearchFreeMapsList();
  // Set before the request, so even after a failure the next search starts afresh.
  mapListHoldsOwnMaps = true;
  SetText(txtSearchMapLog, std::string());
  auto r = API::GetUserMaps();
  if (r.status != 200) return SetText(txtSearchMapLog, Tr("Error"));
  if (!r.data || r.data->empty()) return SetText(txtSearchMapLog, Tr("No Result"));
  std::stable_sort(r.data->begin(), r.data->end(),
                   [](const Map& a, const Map& b) { return NameLess(a.name, b.name); });
  for (const Map& m : *r.data) {
    UIFreeMapHelper* row = MakeRow(freeMapRowTemplate, lstSearchFreeMaps);
    if (!row) continue;
    row->InitWithMap(m, this);
    // The user's own maps need no author.
    if (row->txtUserName) {
      scene().DestroyImmediate(&row->txtUserName->gameObject());
      // Cleared along with the label, so a later check of the pointer doesn't reach a destroyed
      // object.
      row->txtUserName = nullptr;
    }
  }
}

// The parts are joined without a separator, so the folder must end in one. The name is fixed, so
// each download replaces the last.
std::string OnlineMapPath() { return Global::savedGameTempDropBoxFolder + "Tarnwick.vdxmap"; }

void UIMainMenu::SelectFreeMap(const Map& chosen) {
  // The row's record serves only for its id; the map's text is taken from this answer, which must
  // outlive the view of it below.
  auto r = API::GetMap(chosen.id);
  if (r.status != 200 || !r.data) return SetText(txtSearchMapLog, Tr("Error"));
  const Map& map = *r.data;
  // The text comes from another user: it must read as a map before anything keeps it.
  std::string_view text = map.value;
  // The byte order mark is taken off for the size check and the parser and put back on writing, so
  // the file has exactly one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  try {
    // Tested before parsing, and thrown so that it ends in the same handler as a parser error.
    if (text.size() > hex::kMaxCustomMapBytes) throw hex::CustomMapError("the map is too large");
    // The result is dropped; the call is made for the exception it throws on unreadable text.
    hex::ReadCustomMapText(text);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("A downloaded map cannot be read: ") + e.what());
    return SetText(txtSearchMapLog, Tr("Error"));
  }
  const std::filesystem::path file = OnlineMapPath();
  std::error_code ec;
  // An error here is not tested, because the write that follows then fails and is reported.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (!engine::WriteFileAtomically(file, "\xEF\xBB\xBF" + std::string(text))) {
    engine::Log::Warning("A downloaded map could not be written to " + file.string());
    return SetText(txtSearchMapLog, Tr("Error"));
  }
  // Set only after the file is written, so a failed download leaves the earlier choice in place.
  Session().customMapSelected = file.string();
  if (dropDownCustomMap) {
    auto& options = dropDownCustomMap->options;
    // The first download adds an option and remembers its index: with 4 options it becomes index
    // 4. Later ones only rename it. An index that no longer fits the options leads to a new entry.
    if (onlineMapOption <= 0 || onlineMapOption >= static_cast<int>(options.size())) {
      dropDownCustomMap->AddOptions({map.name});
      onlineMapOption = static_cast<int>(options.size()) - 1;
    } else {
      options[static_cast<size_t>(onlineMapOption)].text = map.name;
    }
    // Set without notifying, so the dropdown's listeners don't run for this change.
    dropDownCustomMap->SetValueWithoutNotify(onlineMapOption);
    dropDownCustomMap->RefreshShownValue();
  }
  HideSearchMapsPanel();
}

}  // namespace tarnwick::shared::ui
