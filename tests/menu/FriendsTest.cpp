// The online lists of the menu against the web service's stand-in: friends and invitations, the
// paged user search, the published maps and the download of one as the new game's map.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MenuFixture.h"
#include "WebApiStandIn.h"
#include "engine/Time.h"
#include "menu/MainMenuFriends.h"
#include "online/API.h"
#include "scene/CustomMapFile.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using shared::ui::UIFreeMapHelper;
using shared::ui::UIFriendHelper;
using shared::ui::UIInvitationHelper;
using shared::ui::UIInviteUserHelper;
using shared::ui::UIMainMenu;
using shared::ui::build::RowsOf;
using shared::ui::build::Tr;
using tarnwick::testing::WebApiStandIn;
using vardo::Global;
using vardo::Session;
using vardoapi::API;
namespace eui = engine::ui;

namespace {

// The menu logged in as `me` on a fresh stand-in.
struct Online {
  // The login lives in static members of API, so it is reset both before and after each test;
  // otherwise one test's user would still be logged in for the next.
  Online() {
    service.UseAsService();
    API::Reset();
  }
  // Runs while the service member still exists, since members are destroyed after this body. The
  // clock is reset for every test, though only one of them sets it.
  ~Online() {
    API::Reset();
    engine::WallClock::Reset();
  }
  // Writes the id and token straight into API. No request is sent and the menu is not told, so
  // tests that need the menu to react to a login call AfterLogin themselves.
  void LogIn(const WebApiStandIn::Account& me) {
    API::tokenId.id = me.id;
    API::tokenId.token = me.token;
  }
  WebApiStandIn service;
};

// Returns one label's text from each row, in list order, so comparing the result checks sorting as
// well as content. The row type is deduced from the label pointer.
template <class Row>
std::vector<std::string> Names(const engine::GameObject* list, eui::Label* Row::*label) {
  std::vector<std::string> names;
  for (Row* row : RowsOf<Row>(list)) names.push_back((row->*label)->text);
  return names;
}

// The name is inserted without escaping, so it must hold no quotes or backslashes. An empty
// lastConnection leaves the field out altogether. In the friends list, relation 3 is shown as a
// friend and 1 as an invitation the user sent, while 0, 2 and 4 are not shown.
std::string UserJson(int id, const std::string& name, int relation, const std::string& lastConnection = "") {
  std::string json = "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"country\":\"FR\"," +
                     "\"language\":\"fr\",\"relationStatus\":" + std::to_string(relation);
  if (!lastConnection.empty()) json += ",\"lastConnection\":\"" + lastConnection + "\"";
  return json + "}";
}

// The smallest map the tests need: a Small world with one island of one default hex, written by
// the same code that writes real map files.
std::string MapText() {
  using namespace shared::hex;
  std::vector<std::vector<CustomMapHex>> islands(1);
  islands[0].push_back({});
  return WriteCustomMapText(WorldSizeEnum::Small, islands);
}

// Binary mode keeps the leading bytes and line ends as they are on disk. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST_F(menu, FriendsListsKeepFriendsAndInvitationsInNameOrder) {
  Online o;
  const auto me = o.service.AddUser("Ann", "ann@x.org", "pw");
  auto& m = StartMenu();
  o.LogIn(me);
  // The clock is fixed at noon on 28 December 2026. From émile's last connection, 09:57 the day
  // before, that is one day, two hours and three minutes, the text expected below.
  engine::WallClock::Set(
      [] { return std::chrono::sys_days{std::chrono::year{2026} / 12 / 28} + std::chrono::hours{12}; });
  // Replies are used up in the order they are queued: this one answers the friends request, the
  // next one the invitations request. Swapping them would swap the lists.
  o.service.ReplyNext(200, "[" + UserJson(2, "Zoé", 1) + "," +
                               UserJson(3, "émile", 3, "2026-12-27T09:57:00Z") + "," + UserJson(4, "Bob", 3) +
                               "," + UserJson(5, "Unknown", 0) + "," + UserJson(6, "Refused", 2) + "," +
                               UserJson(7, "Blocked", 4) + "," + UserJson(8, "Adèle", 1) + "]");
  o.service.ReplyNext(200, "[" + UserJson(9, "Yann", 0) + "," + UserJson(10, "Carl", 1) + "]");
  Widget<eui::Button>("btnFriends").Click();
  EXPECT_TRUE(m.panFriends->activeSelf());

  // Only the two users with relation 3 are friends. The accented é sorts as e, so émile follows
  // Bob.
  EXPECT_EQ(Names(m.lstFriends, &UIFriendHelper::txtName), (std::vector<std::string>{"Bob", "émile"}));
  const auto friends = RowsOf<UIFriendHelper>(m.lstFriends);
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends[1]->txtLastConnection->text, Tr("Last Connection") + " 1d, 2h, 3m");
  // The invitations the user sent first, then those he received, each group by name.
  EXPECT_EQ(Names(m.lstInvitations, &UIInvitationHelper::txtName),
            (std::vector<std::string>{"Adèle", "Zoé", "Carl", "Yann"}));
  const auto invitations = RowsOf<UIInvitationHelper>(m.lstInvitations);
  for (size_t i = 0; i < invitations.size(); ++i) {
    SCOPED_TRACE(invitations[i]->txtName->text);
    // A received invitation that names itself as sent shows as sent, too.
    const bool sent = i < 3;
    EXPECT_EQ(invitations[i]->txtReceivedSent->text, Tr(sent ? "Sent" : "Accept"));
    EXPECT_EQ(invitations[i]->btnReceivedSent->interactable, !sent);
    EXPECT_EQ(invitations[i]->lblLanguage->text, Tr("Language :"));
    EXPECT_EQ(invitations[i]->txtCountry->text, "FR");
  }
}

TEST_F(menu, FriendsAcceptingAnInvitationRefillsTheLists) {
  Online o;
  const auto ann = o.service.AddUser("Ann", "ann@x.org", "pw");
  const auto bob = o.service.AddUser("Bob", "bob@x.org", "pw");
  // The invitation goes from Bob to Ann, so Ann sees it as received and has a button to accept it.
  o.service.AddInvitation(bob.id, ann.id);
  auto& m = StartMenu();
  // Logged out: the lists stay empty and say why.
  m.ShowFriends();
  EXPECT_EQ(m.txtFriendsInfo->text, Tr("Not connected"));
  o.LogIn(ann);
  m.AfterLogin();  // every login refills the lists
  EXPECT_TRUE(m.txtFriendsInfo->text.empty());
  auto invitations = RowsOf<UIInvitationHelper>(m.lstInvitations);
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0]->txtReceivedSent->text, Tr("Accept"));
  // The click accepts and refills both lists before it returns. The rows are fetched again
  // afterwards instead of using the old pointers.
  invitations[0]->btnReceivedSent->Click();
  EXPECT_EQ(Names(m.lstFriends, &UIFriendHelper::txtName), std::vector<std::string>{"Bob"});
  EXPECT_TRUE(RowsOf<UIInvitationHelper>(m.lstInvitations).empty());

  // The service refuses the second list: both lists are left empty and the box says so.
  o.service.ReplyNext(200, "[" + UserJson(bob.id, "Bob", 3) + "]");
  // The friends request has already succeeded with Bob when this one fails. Bob must not stay
  // visible, because the two lists are filled together or not at all.
  o.service.ReplyNext(500);
  m.LoadFriendsAndInvitations();
  EXPECT_TRUE(RowsOf<UIFriendHelper>(m.lstFriends).empty());
  EXPECT_TRUE(RowsOf<UIInvitationHelper>(m.lstInvitations).empty());
  EXPECT_TRUE(m.messageBoxHelper->_isVisible);
}

TEST_F(menu, FriendsUserSearchPagesOnAndStopsAtTheEnd) {
  Online o;
  const auto me = o.service.AddUser("Ann", "ann@x.org", "pw");
  // Thirteen players with Ann and Hans make 15 users, so pages of 10 give one full page and one of
  // 5. The searching user is counted among the results.
  for (int i = 0; i < 13; ++i) o.service.AddUser("Player" + std::to_string(i), "p" + std::to_string(i), "pw");
  o.service.AddUser("Hans", "hans@x.org", "pw", "DE");
  auto& m = StartMenu();
  o.LogIn(me);
  m.ShowFriends();
  Widget<eui::Button>("btnShowSearchUsers").Click();
  EXPECT_TRUE(m.panelSearchFriends->activeSelf());

  // Goes through the real button, so each call continues or restarts depending on whether the name
  // and country have changed since the last one.
  const auto search = [&] { Widget<eui::Button>("btnSearchUsers").Click(); };
  search();  // every user, the first page of 10
  EXPECT_EQ(RowsOf<UIInviteUserHelper>(m.lstUsers).size(), 10u);
  // This is the offset of the next page: 10 after a full page, and back to 0 once a short page
  // shows that the end was reached.
  EXPECT_EQ(m.searchUserCount, 10);
  search();  // the same search goes on with the next page, which is the last
  EXPECT_EQ(RowsOf<UIInviteUserHelper>(m.lstUsers).size(), 15u);
  // The route carries the offset and then the page size.
  EXPECT_EQ(o.service.LastRequest()->Route(), "user/10/10");
  EXPECT_EQ(m.searchUserCount, 0);
  const size_t asked = o.service.Requests().size();
  search();  // the end was reached: no request
  // An unchanged number of requests shows that the end is remembered, although searchUserCount is
  // 0 again as it was before the first search.
  EXPECT_EQ(o.service.Requests().size(), asked);
  EXPECT_EQ(m.txtSearchUserInfo->text, Tr("No Result"));

  // Another country alone starts again.
  const auto& options = m.cboSearchUserCountries->options;
  const auto de = std::find_if(options.begin(), options.end(), [](const auto& o) { return o.text == "DE"; });
  ASSERT_NE(de, options.end());
  // The drop-down takes an index and not a country code, hence the search for the option above.
  // Index 0, used further down, is the choice without a country.
  m.cboSearchUserCountries->SetValue(static_cast<int>(de - options.begin()));
  search();
  EXPECT_EQ(Names(m.lstUsers, &UIInviteUserHelper::txtUserName), std::vector<std::string>{"Hans"});
  EXPECT_EQ(o.service.LastRequest()->Route(), "user/country/DE/0/10");
  m.txtSearchUserName->SetText("an");
  search();
  // The name travels in the query and not in the route, so the whole target is searched.
  EXPECT_EQ(o.service.LastRequest()->target.find("name=an") != std::string::npos, true);

  // A refused search says so, and the same search may be tried again.
  m.txtSearchUserName->SetText("");
  m.cboSearchUserCountries->SetValue(0);
  o.service.ReplyNext(503);
  search();
  EXPECT_EQ(m.txtSearchUserInfo->text, Tr("Error"));
  // A failure does not count as reaching the end: the repeated search asks again from the first
  // page and gets 10 rows.
  search();
  EXPECT_EQ(RowsOf<UIInviteUserHelper>(m.lstUsers).size(), 10u);

  // Inviting a found user refills the invitations and closes the search.
  m.txtSearchUserName->SetText("Hans");
  search();
  auto rows = RowsOf<UIInviteUserHelper>(m.lstUsers);
  ASSERT_EQ(rows.size(), 1u);
  // rfind with position 0 can only match at the start, so this checks that the text begins with
  // the label.
  EXPECT_EQ(rows[0]->txtLanguage->text.rfind(Tr("Language :"), 0), 0u);
  rows[0]->gameObject().GetComponentInChildren<eui::Button>()->Click();
  EXPECT_FALSE(m.panelSearchFriends->activeSelf());
  EXPECT_TRUE(RowsOf<UIInviteUserHelper>(m.lstUsers).empty());
  EXPECT_EQ(Names(m.lstInvitations, &UIInvitationHelper::txtName), std::vector<std::string>{"Hans"});
}

TEST_F(menu, FriendsMapSearchOwnMapsAndTheChosenMap) {
  Online o;
  const auto me = o.service.AddUser("Ann", "ann@x.org", "pw");
  const auto bob = o.service.AddUser("Bob", "bob@x.org", "pw");
  const std::string transfer = shared::hex::ToTransferForm(MapText());
  o.service.AddMap(bob.id, "Twin Isles", transfer, 3);
  o.service.AddMap(bob.id, "Archipelago", transfer, 3);
  // Publishing accepts any text, so this map is listed like the others and fails only when it is
  // chosen.
  o.service.AddMap(bob.id, "Broken", "not a map###", 3);
  o.service.AddMap(me.id, "Zeta", transfer, 1);
  o.service.AddMap(me.id, "Alpha", transfer, 1);
  auto& m = StartMenu();
  o.LogIn(me);
  // The token alone does not enable the button. AfterLogin does that.
  EXPECT_FALSE(Widget<eui::Button>("btnShowSearchMaps").interactable);
  m.AfterLogin();
  EXPECT_TRUE(Widget<eui::Button>("btnShowSearchMaps").interactable);
  m.ShowWorldConfig();
  Widget<eui::Button>("btnShowSearchMaps").Click();
  EXPECT_TRUE(m.panelSearchFreeMaps->activeSelf());

  m.txtSearchFreeMap->SetText("Isle");
  m.SearchFreeMaps();
  // The name matches anywhere in the title: "Isle" finds "Twin Isles".
  EXPECT_EQ(Names(m.lstSearchFreeMaps, &UIFreeMapHelper::txtName), std::vector<std::string>{"Twin Isles"});
  EXPECT_EQ(RowsOf<UIFreeMapHelper>(m.lstSearchFreeMaps)[0]->txtUserName->text, "by Bob");
  // An empty name right after a named search starts again.
  m.txtSearchFreeMap->SetText("");
  m.SearchFreeMaps();
  // Search results keep the order in which the maps were published, unlike the user's own maps
  // below, which are sorted. Ann's two maps do not appear.
  EXPECT_EQ(Names(m.lstSearchFreeMaps, &UIFreeMapHelper::txtName),
            (std::vector<std::string>{"Twin Isles", "Archipelago", "Broken"}));
  // All three results fit on one page, so the offset is back at 0.
  EXPECT_EQ(m.count, 0);
  // The user's own maps replace the results, by name and without their author.
  Widget<eui::Button>("btnGetUserMaps").Click();
  EXPECT_EQ(Names(m.lstSearchFreeMaps, &UIFreeMapHelper::txtName),
            (std::vector<std::string>{"Alpha", "Zeta"}));
  // These rows have no author label at all, so the pointer is null and must be checked before use.
  for (auto* row : RowsOf<UIFreeMapHelper>(m.lstSearchFreeMaps)) EXPECT_EQ(row->txtUserName, nullptr);
  // ... and a search after them starts again.
  m.SearchFreeMaps();
  EXPECT_EQ(RowsOf<UIFreeMapHelper>(m.lstSearchFreeMaps).size(), 3u);

  // A map that does not read as one is refused and changes nothing.
  auto rows = RowsOf<UIFreeMapHelper>(m.lstSearchFreeMaps);
  // Row 2 is "Broken" and row 1, chosen afterwards, is "Archipelago"; the indexes rest on the
  // publishing order checked above.
  rows[2]->btnOk->Click();
  EXPECT_FALSE(Session().customMapSelected);
  EXPECT_EQ(m.txtSearchMapLog->text, Tr("Error"));
  EXPECT_FALSE(std::filesystem::exists(shared::ui::OnlineMapPath()));

  rows[1]->btnOk->Click();
  ASSERT_TRUE(Session().customMapSelected);
  EXPECT_EQ(*Session().customMapSelected, shared::ui::OnlineMapPath());
  EXPECT_EQ(std::filesystem::path(*Session().customMapSelected).filename(), "Tarnwick.vdxmap");
  // equivalent compares the directories themselves, so two spellings of the same path count as
  // equal. Both must exist.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*Session().customMapSelected).parent_path(),
                                          Global::savedGameTempDropBoxFolder));
  const std::string file = ReadAll(*Session().customMapSelected);
  // The file starts with the UTF-8 byte order mark.
  EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NO_THROW(shared::hex::ReadCustomMapFile(*Session().customMapSelected));
  EXPECT_FALSE(m.panelSearchFreeMaps->activeSelf());
  const int chosen = m.dropDownCustomMap->value();
  // The drop-down shows the published name, while the file on disk has a fixed name.
  EXPECT_EQ(m.dropDownCustomMap->options[static_cast<size_t>(chosen)].text, "Archipelago");
  // Choosing the generated world and then the downloaded map again keeps its file.
  m.dropDownCustomMap->SetValue(0);
  EXPECT_FALSE(Session().customMapSelected);
  m.dropDownCustomMap->SetValue(chosen);
  EXPECT_EQ(Session().customMapSelected, shared::ui::OnlineMapPath());
  // The session outlives this test, so the selection is dropped here and cannot become another
  // test's map.
  Session().customMapSelected.reset();
}

TEST_F(menu, FriendsNamesSortAsReadersExpect) {
  std::vector<std::string> names = {"Zoé", "bob", "Émile", "Adèle", "adam", "Bob", "emile", "Łukasz", "Lars"};
  // Émile stands before emile in the input but after it in the result, so names that differ only
  // in accent or case still get a fixed order and are not merely left as they came. Ł sorts as L,
  // which puts Łukasz between Lars and Zoé.
  std::stable_sort(names.begin(), names.end(), shared::ui::NameLess);
  EXPECT_EQ(names, (std::vector<std::string>{"adam", "Adèle", "bob", "Bob", "emile", "Émile", "Lars",
                                             "Łukasz", "Zoé"}));
  using namespace std::chrono;
  // 26 hours become one day and two hours. The 59 seconds are dropped, not rounded up to a fourth
  // minute.
  EXPECT_EQ(shared::ui::DaysHoursMinutes(hours(26) + minutes(3) + seconds(59)), " 1d, 2h, 3m");
  // A time in the future, as when the two clocks disagree, is shown as zero and never as a
  // negative duration.
  EXPECT_EQ(shared::ui::DaysHoursMinutes(-minutes(5)), " 0d, 0h, 0m");
}
