// The friends page, the user search and the online maps drawn in an offscreen window and used by
// taps against the web service's stand-in; pictures go under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <string>
#include <utility>
#include <vector>

#include "MenuWindowRig.h"
#include "menu/MainMenu.h"
#include "menu/MainMenuFriends.h"
#include "model/Global.h"
#include "online/API.h"
#include "scene/CustomMapFile.h"
#include "ui/UiBuild.h"

namespace {

namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;
using tarnwick::shared::ui::UIFreeMapHelper;
using tarnwick::shared::ui::UIInvitationHelper;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::RowsOf;
using tarnwick::vardo::Session;
using tarnwick::vardoapi::API;

// The menu in a window, logged in as Ann on the stand-in: two friends, an invitation each way,
// players to find and published maps.
struct FriendsRig : app_test::ShownMenu {
  // Ann is added first because the friendships, the invitations, her own map and the login below
  // all need her id or token. Ingrid gets no tie to her, so the other four names fill the lists:
  // two friends and two invitations.
  explicit FriendsRig(win::Window& w) : ShownMenu(w, "friends-window") {
    const auto ann = service.AddUser("Ann", "ann@x.org", "pw", "FR");
    for (const auto& [name, country] : std::vector<std::pair<std::string, std::string>>{
             {"Bertrand", "FR"}, {"Émilie", "BE"}, {"Giulia", "IT"}, {"Hans", "DE"}, {"Ingrid", "NO"}}) {
      const auto other = service.AddUser(name, name + "@x.org", "pw", country);
      if (name == "Bertrand" || name == "Émilie") service.AddFriends(ann.id, other.id);
      // The sender comes first: Giulia invites Ann here, while on the next line Ann invites Hans.
      // The test can therefore accept Giulia's invitation.
      if (name == "Giulia") service.AddInvitation(other.id, ann.id);
      if (name == "Hans") service.AddInvitation(ann.id, other.id);
    }
    // One island of a single default hex is enough, since the test tells the three maps apart by
    // name and owner alone.
    const std::string map = tarnwick::shared::hex::ToTransferForm(tarnwick::shared::hex::WriteCustomMapText(
        tarnwick::shared::net::WorldSizeEnum::Small, {{tarnwick::shared::hex::CustomMapHex{}}}));
    service.AddMap(2, "Twin Isles", map, 3);
    service.AddMap(3, "Archipelago of the North", map, 3);
    service.AddMap(ann.id, "My first map", map, 1);
    // The login is set straight into the static token, so no login form is filled in; the test
    // then calls AfterLogin itself.
    API::tokenId.id = ann.id;
    API::tokenId.token = ann.token;
  }
  // The chosen map is kept in the session, which outlives the rig, so a later test in this process
  // would otherwise start with it.
  ~FriendsRig() { Session().customMapSelected.reset(); }
};

TEST(app, FriendsWindowListsSearchesAndDownloadsAMap) {
  std::string error;
  auto window = OpenTestWindow(error);
  // The skip must come before the rig, which dereferences the window.
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  FriendsRig t(*window);
  t.scene.LoadScene("MainMenu");
  t.scene.RunFrame();
  UIMainMenu& menu = *t.scene.FindObjectOfType<UIMainMenu>();
  menu.AfterLogin();
  t.Shot("friends-main-page");

  t.Click("btnFriends");
  ASSERT_TRUE(menu.panFriends->activeSelf());
  EXPECT_EQ(RowsOf<tarnwick::shared::ui::UIFriendHelper>(menu.lstFriends).size(), 2u);
  ASSERT_EQ(RowsOf<UIInvitationHelper>(menu.lstInvitations).size(), 2u);
  t.Shot("friends-lists");

  // Giulia's invitation is accepted: she joins the friends.
  for (auto* row : RowsOf<UIInvitationHelper>(menu.lstInvitations))
    if (row->user.name == "Giulia") {
      // Accepting may rebuild the list, so the loop stops at once and uses none of the row
      // pointers gathered before the click.
      t.Click(*row->btnReceivedSent);
      break;
    }
  EXPECT_EQ(RowsOf<tarnwick::shared::ui::UIFriendHelper>(menu.lstFriends).size(), 3u);
  t.Shot("friends-accepted");

  t.Click("btnShowSearchUsers");
  ASSERT_TRUE(menu.panelSearchFriends->activeSelf());
  // Émilie, Giulia and Ingrid contain this letter; the check asks only for some row, not for how
  // many.
  t.Type(*menu.txtSearchUserName, "i");
  t.Click("btnSearchUsers");
  EXPECT_FALSE(RowsOf<tarnwick::shared::ui::UIInviteUserHelper>(menu.lstUsers).empty());
  t.Shot("friends-user-search");
  t.Click("btnSearchUsers");  // the last page came: nothing more
  EXPECT_FALSE(menu.txtSearchUserInfo->text.empty());
  t.Shot("friends-user-search-end");
  t.Click("btnReturnFromSearchUsers");
  ASSERT_TRUE(menu.panFriends->activeSelf());
  t.Click("btnReturnFromFriends");
  ASSERT_TRUE(menu.panMain->activeSelf());

  t.Click("btnNewGame");
  ASSERT_TRUE(menu.panWorldConfig->activeSelf());
  t.Click("btnShowSearchMaps");
  ASSERT_TRUE(menu.panelSearchFreeMaps->activeSelf());
  t.Click("btnSearchFreeMaps");
  auto maps = RowsOf<UIFreeMapHelper>(menu.lstSearchFreeMaps);
  // Three maps are published, but the search is expected to leave out Ann's own: 3 - 1 = 2.
  ASSERT_EQ(maps.size(), 2u);
  t.Shot("friends-map-search");
  t.Click("btnGetUserMaps");
  ASSERT_EQ(RowsOf<UIFreeMapHelper>(menu.lstSearchFreeMaps).size(), 1u);
  t.Shot("friends-own-maps");
  // The own maps replaced the first results, so the rows are fetched anew before one is clicked.
  t.Click("btnSearchFreeMaps");
  maps = RowsOf<UIFreeMapHelper>(menu.lstSearchFreeMaps);
  ASSERT_EQ(maps.size(), 2u);
  // Index 1 is the map added second; sorted by name, the Archipelago would come first.
  t.Click(*maps[1]->btnOk);
  EXPECT_FALSE(menu.panelSearchFreeMaps->activeSelf());
  ASSERT_TRUE(Session().customMapSelected);
  // The downloaded map must also be the selected entry of the world page's list, not merely stored
  // in the session.
  EXPECT_EQ(menu.dropDownCustomMap->options[static_cast<size_t>(menu.dropDownCustomMap->value())].text,
            "Archipelago of the North");
  t.Shot("friends-map-chosen");
}

}  // namespace
#endif
