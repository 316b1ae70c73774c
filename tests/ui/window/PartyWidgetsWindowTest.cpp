// A network party's widgets over the map: the turn timer with the connection indicator, the
// button of the messages to all and their list, pressed through the window's hit test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "model/Global.h"
#include "ui/PartyWidgets.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::net::NetGameLocationEnum;
using vardo::Global;
using vardo::Session;

TEST_F(ui, PartyTimerAndMessagesToAllStandOverTheMap) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  // The panels of an online party; the game itself starts as a local one.
  Session().netGameLocation = NetGameLocationEnum::Wan;
  Running r(*window);
  Session().netGameLocation = NetGameLocationEnum::Standalone;
  ASSERT_TRUE(r.StartAs("Ada"));
  shared::ui::PartyWidgets& party = r.ui->party;
  ASSERT_NE(party.btnSendMessageToAll, nullptr);
  std::vector<std::string> sent;
  for (auto* entry : party.messages())
    entry->sendToAll = [&](const std::string& text) { sent.push_back(text); };

  party.partyTime->Init(125);
  r.Frame();
  EXPECT_TRUE(Shown(party.partyTime));
  EXPECT_TRUE(party.playerConnect->animating());  // no game client: not connected
  r.Click(*party.btnSendMessageToAll);
  ASSERT_TRUE(Shown(party.panelMessagesToAll->GetComponent<eui::Panel>()));
  r.Shot("party-widgets");

  // The timer and its indicator stay clear of the resource bar and the game menu.
  const eui::Rect timer = party.panelPartyTime->GetComponent<eui::Panel>()->screenRect();
  const eui::Rect bar = r.ui->hud->bar->screenRect();
  EXPECT_GE(timer.x, bar.x + bar.width);
  EXPECT_LE(timer.x + timer.width, 1280 - 132);
  // The open list leaves the notification strip uncovered.
  const eui::Rect list = party.panelMessagesToAll->GetComponent<eui::Panel>()->screenRect();
  EXPECT_LT(list.x + list.width, r.ui->notificationHelper->GetComponent<eui::Widget>()->screenRect().x);

  party.connectionWatch->connected = [] { return true; };
  party.partyTime->Pause("Waiting on Players");
  r.Shot("party-widgets-connected");
  EXPECT_FALSE(party.playerConnect->animating());
  EXPECT_EQ(party.playerConnect->imgBackground->texture, party.playerConnect->spriteConnected.texture);

  r.Click(*party.messages()[1]->GetComponent<eui::Button>());
  EXPECT_EQ(sent, std::vector<std::string>{"CM_GameBlocked"});
  EXPECT_FALSE(Shown(party.panelMessagesToAll->GetComponent<eui::Panel>()));
}
