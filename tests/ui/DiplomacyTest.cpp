// The proposition panel and the relations board, on a small game: offers by relation and by
// what each side holds, the proposition's rules, the answers of both kinds of game, and the
// check that an accepted proposition gives nothing its player no longer holds.
#include <algorithm>
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "rules/Diplomacy.h"
#include "ui/UIDiplomacyHelper.h"
#include "ui/UIMessageBoxHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::DiplomacyItemHelper;
using shared::ui::DiplomacyItemType;
using shared::ui::ExchangeItemHelper;
using shared::ui::UIDiplomacyBoardHelper;
using shared::ui::UIDiplomacyHelper;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using D = DiplomacyTypeEnum;
using T = TechnologyTypeEnum;

namespace {

// The world calls, with the network sends recorded.
struct NetRecordingWorld : RecordingWorld {
  std::vector<std::string> sent;
  void SendDiplomacyProposition(PlayersDiplomacyProposition& p) override {
    sent.push_back("C27 gold " + std::to_string(p.player1->gold));
  }
  void SendResponseForDiplomacyProposition(bool accept, PlayersDiplomacyProposition&) override {
    sent.push_back(accept ? "C28 True" : "C28 False");
  }
};

struct Screen : GameScreen {
  shared::ui::UIMessageBoxHelper* box = shared::ui::UIMessageBoxHelper::Create(*canvas);
  UIDiplomacyHelper* panel = UIDiplomacyHelper::Create(*canvas);
  NetRecordingWorld world;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* ai = game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});

  Screen() {
    world.messageBoxHelper = box;
    shared::ui::SetWorldUi(&world);
  }
  ~Screen() { Session().hackWar = false; }

  static void Relation(Player* a, Player* b, D d) { a->GetPlayerDiplomacy(b)->diplomacy = d; }
  static void Mutual(Player* a, Player* b, D d) {
    Relation(a, b, d);
    Relation(b, a, d);
  }
  std::vector<DiplomacyItemType> Kinds(int side) const {
    std::vector<DiplomacyItemType> out;
    for (auto* o : panel->offers(side)) out.push_back(o->itemType);
    return out;
  }
  std::vector<D> Treaties(int side) const {
    std::vector<D> out;
    for (auto* o : panel->offers(side))
      if (o->itemType == DiplomacyItemType::Treaty) out.push_back(std::get<D>(o->obj));
    return out;
  }
  std::vector<std::string> Lines(int side) const {
    std::vector<std::string> out;
    for (auto* r : panel->proposition(side)) out.push_back(r->itemName->text);
    return out;
  }
  DiplomacyItemHelper* Offer(int side, DiplomacyItemType kind, int nth = 0) const {
    for (auto* o : panel->offers(side))
      if (o->itemType == kind && nth-- == 0) return o;
    return nullptr;
  }
  // A proposition from the computer player to the user.
  std::shared_ptr<PlayersDiplomacyProposition> FromAi() {
    auto prop = std::make_shared<PlayersDiplomacyProposition>();
    prop->player1 = std::make_shared<DiplomacyProposition>();
    prop->player2 = std::make_shared<DiplomacyProposition>();
    prop->player1->player = ai;
    prop->player2->player = user;
    return prop;
  }
};

}  // namespace

TEST_F(ui, DiplomacyTreatiesAreOfferedByTheRelation) {
  struct Case {
    D relation;
    std::vector<D> treaties;
  };
  const Case cases[] = {{D::None, {D::Ally, D::War}},
                        {D::Friend, {D::Ally, D::War}},
                        {D::Ally, {D::War, D::Friend}},
                        {D::War, {D::Friend, D::Ally}},
                        {D::Unknown, {}}};
  for (const Case& c : cases) {
    Screen s;
    Screen::Relation(s.user, s.ai, c.relation);
    s.panel->Init(s.user, s.ai);
    EXPECT_EQ(s.Treaties(1), c.treaties) << ToString(c.relation);
    // Open borders are offered whatever the relation; side 2 promises no treaty.
    EXPECT_TRUE(s.Offer(1, DiplomacyItemType::OpenBorders)) << ToString(c.relation);
    EXPECT_TRUE(s.Treaties(2).empty());
    EXPECT_FALSE(s.Offer(2, DiplomacyItemType::OpenBorders));
  }

  Screen s;
  s.user->GetPlayerDiplomacy(s.ai)->openBorders = true;
  s.panel->Init(s.user, s.ai);
  EXPECT_FALSE(s.Offer(1, DiplomacyItemType::OpenBorders)) << "borders already open";
}

TEST_F(ui, DiplomacyOffersWhatEachSideHoldsAndWarOnThoseBothKnow) {
  Screen s;
  Player* cid = s.game.AddPlayer("Cid", {0.3f, 1, 0.3f, 1});
  Player* dag = s.game.AddPlayer("Dag", {1, 1, 0.3f, 1});
  Player* eve = s.game.AddPlayer("Eve", {1, 0.3f, 1, 1});
  Player* barbarian = s.game.AddPlayer("Barbarians", {0.4f, 0.4f, 0.4f, 1}, PlayerControlEnum::Barbarian);
  s.user->gold = 0;
  s.ai->gold = 40;
  s.user->EarnTechnology(T::Pottery);
  s.user->EarnTechnology(T::Mining);
  s.ai->EarnTechnology(T::Mining);
  s.ai->EarnTechnology(T::Archery);
  City* capital = s.game.AddCity(s.user, "Capital", 1, 1, 3);
  capital->isCapital = true;
  City* town = s.game.AddCity(s.user, "Town", 5, 1, 2);
  // Cid: both know him and are at peace with him; Dag: the computer player is at war with him;
  // Eve: unknown to the computer player.
  Screen::Relation(s.ai, dag, D::War);
  Screen::Relation(s.ai, eve, D::Unknown);
  s.panel->Init(s.user, s.ai);

  EXPECT_FALSE(s.Offer(1, DiplomacyItemType::Gold)) << "the user has no gold";
  EXPECT_TRUE(s.Offer(2, DiplomacyItemType::Gold));
  std::vector<T> techs1, techs2;
  for (auto* o : s.panel->offers(1))
    if (o->itemType == DiplomacyItemType::Technology) techs1.push_back(std::get<T>(o->obj));
  for (auto* o : s.panel->offers(2))
    if (o->itemType == DiplomacyItemType::Technology) techs2.push_back(std::get<T>(o->obj));
  EXPECT_EQ(techs1, std::vector<T>{T::Pottery}) << "known to both: offered by neither";
  EXPECT_EQ(techs2, std::vector<T>{T::Archery});
  ASSERT_TRUE(s.Offer(1, DiplomacyItemType::City));
  EXPECT_EQ(std::get<City*>(s.Offer(1, DiplomacyItemType::City)->obj), town);
  EXPECT_FALSE(s.Offer(1, DiplomacyItemType::City, 1)) << "the capital is never offered";

  DiplomacyItemHelper* war = s.Offer(1, DiplomacyItemType::DeclareWarOnOther);
  ASSERT_TRUE(war);
  EXPECT_EQ(war->candidates(), (std::vector<Player*>{cid, barbarian}));
  EXPECT_EQ(war->dropDownCivilization->options.size(), 2u);
  EXPECT_TRUE(war->dropDownCivilization->active());
  // From the other side: the user is at war with nobody, the computer player does not know Eve.
  DiplomacyItemHelper* war2 = s.Offer(2, DiplomacyItemType::DeclareWarOnOther);
  ASSERT_TRUE(war2);
  EXPECT_EQ(war2->candidates(), (std::vector<Player*>{cid, dag, barbarian}));

  Session().hackWar = true;
  s.panel->Init(s.user, s.ai);
  for (int side : {1, 2})
    for (DiplomacyItemType k : s.Kinds(side)) {
      EXPECT_NE(k, DiplomacyItemType::Treaty);
      EXPECT_NE(k, DiplomacyItemType::OpenBorders);
      EXPECT_NE(k, DiplomacyItemType::DeclareWarOnOther);
    }
  EXPECT_EQ(s.panel->offers(2).size(), 2u) << "gold and Archery; opening again does not add to the old rows";
}

TEST_F(ui, DiplomacyPropositionHoldsOneTreatyAndGoldWithinMeans) {
  Screen s;
  s.user->gold = 120;
  s.panel->Init(s.user, s.ai);

  // Treaties: the second sends the first back to the end of the offers.
  s.panel->AddItem(s.Offer(1, DiplomacyItemType::Treaty, 0));  // Ally
  s.panel->AddItem(s.Offer(1, DiplomacyItemType::Treaty, 0));  // War
  EXPECT_EQ(s.Lines(1), std::vector<std::string>{"War"});
  EXPECT_EQ(s.panel->offers(1).back()->itemType, DiplomacyItemType::Treaty);
  EXPECT_EQ(std::get<D>(s.panel->offers(1).back()->obj), D::Ally);

  // Gold: nothing without an amount; more than the user has is lowered to what he has.
  DiplomacyItemHelper* gold = s.Offer(1, DiplomacyItemType::Gold);
  s.panel->AddItem(gold);
  EXPECT_EQ(s.Lines(1).size(), 1u) << "no amount typed";
  gold->txtInputValue->SetText("0");
  s.panel->AddItem(gold);
  EXPECT_EQ(s.Lines(1).size(), 1u) << "zero is no gift";
  gold->txtInputValue->SetText("500");
  s.panel->AddItem(gold);
  EXPECT_EQ(s.Lines(1), (std::vector<std::string>{"War", "Gold : 120"}));
  EXPECT_FALSE(s.Offer(1, DiplomacyItemType::Gold)) << "the offer left for the proposition";

  auto prop = s.panel->GenerateDiplomacyProposition();
  EXPECT_EQ(prop->player1->player, s.user);
  EXPECT_EQ(prop->player1->gold, 120);
  EXPECT_EQ(prop->player1->treaty, D::War);
  EXPECT_EQ(prop->player1->point, 1) << "fields are set directly";
  EXPECT_EQ(prop->player2->player, s.ai);

  // Taken back, the gold comes last in the offers with no amount.
  s.panel->RemoveItem(s.panel->proposition(1)[1]);
  EXPECT_EQ(s.panel->offers(1).back()->itemType, DiplomacyItemType::Gold);
  EXPECT_EQ(std::get<int>(s.panel->offers(1).back()->obj), 0);
  EXPECT_EQ(s.Lines(1), std::vector<std::string>{"War"});
}

TEST_F(ui, DiplomacyProposalToAComputerIsAnsweredAndApplied) {
  Screen s;
  s.user->gold = 50;
  s.ai->gold = 0;
  Session().gameState = Global::GameStateEnum::Diplomacy;
  s.panel->Init(s.user, s.ai);
  s.panel->Show();
  DiplomacyItemHelper* gold = s.Offer(1, DiplomacyItemType::Gold);
  gold->txtInputValue->SetText("30");
  s.panel->AddItem(gold);
  // A gift asks nothing back: the computer player takes it.
  s.panel->SendProposition();
  EXPECT_EQ(s.user->gold, 20);
  EXPECT_EQ(s.ai->gold, 30);
  EXPECT_EQ(s.box->txtMessage->text, "Accepted");
  EXPECT_FALSE(s.panel->IsOpen());
  EXPECT_TRUE(s.panel->proposition(1).empty());
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  EXPECT_TRUE(s.world.sent.empty()) << "a local game sends nothing";
}

TEST_F(ui, DiplomacyAnswersToAComputerCountTheirRepeats) {
  Screen s;
  s.game.AddCity(s.user, "Home", 2, 2, 3);
  s.game.AddCity(s.ai, "Away", 6, 2, 3);
  s.game.AddUnit(s.ai, UnitTypeEnum::Warrior, 6, 2);
  PlayerDiplomacy* d = s.ai->GetPlayerDiplomacy(s.user);
  Screen::Mutual(s.ai, s.user, D::Friend);

  // A received proposition is read-only: no offers, fixed lines, and side 2 shows no treaty.
  auto prop = s.FromAi();
  prop->player1->treaty = D::Ally;
  prop->player1->openBorders = true;
  prop->player1->technologies = {T::Agriculture};
  prop->player1->resources = {ResourceTypeEnum::Wine};
  prop->player2->gold = 5;
  prop->player2->treaty = D::War;
  s.panel->Init(*prop);
  EXPECT_TRUE(s.panel->listsAreLocked);
  EXPECT_TRUE(s.panel->offers(1).empty());
  EXPECT_TRUE(s.panel->offers(2).empty());
  EXPECT_EQ(s.Lines(1), (std::vector<std::string>{"OpenBorders", "Ally", "Agriculture"}));
  EXPECT_EQ(s.Lines(2), std::vector<std::string>{"Gold : 5"});
  for (auto* row : s.panel->proposition(1)) EXPECT_FALSE(row->btnDel) << "nothing can be taken out";

  // Refusals in a row count up; the second makes the computer plan an attack, a friend turns neutral.
  s.panel->RefuseProposition();
  EXPECT_EQ(d->nbSame, 1) << "a new relation counts as last refused";
  EXPECT_FALSE(d->lastPropositionResult.result);
  EXPECT_EQ(d->lastCommunication, Session().turnNumber);
  EXPECT_EQ(s.ai->GetDiplomacy(s.user), D::None);
  EXPECT_TRUE(s.ai->tacticals.empty());
  s.panel->Init(*s.FromAi());
  s.panel->RefuseProposition();
  EXPECT_EQ(d->nbSame, 2);
  ASSERT_EQ(s.ai->tacticals.size(), 1u);
  EXPECT_EQ(s.ai->tacticals[0]->targetCity, s.user->cities[0].get());

  // Accepting after a refusal starts again from 0; after an acceptance it counts up.
  s.panel->Init(*s.FromAi());
  s.panel->SendProposition();
  EXPECT_EQ(d->nbSame, 0);
  EXPECT_TRUE(d->lastPropositionResult.result);
  s.panel->Init(*s.FromAi());
  s.panel->SendProposition();
  EXPECT_EQ(d->nbSame, 1);
  EXPECT_TRUE(s.world.sent.empty());
}

TEST_F(ui, DiplomacyAcceptedPropositionGivesNoMoreThanIsHeldThen) {
  Screen s;
  Player* cid = s.game.AddPlayer("Cid", {0.3f, 1, 0.3f, 1});
  City* kept = s.game.AddCity(s.ai, "Kept", 6, 2, 2);
  City* lost = s.game.AddCity(s.ai, "Lost", 9, 2, 2);
  s.ai->gold = 200;
  s.ai->EarnTechnology(T::Pottery);
  s.user->gold = 10;
  auto prop = s.FromAi();
  prop->player1->gold = 200;
  prop->player1->cities = {kept, lost};
  prop->player1->technologies = {T::Pottery, T::Archery};
  prop->player2->gold = 40;
  s.panel->Init(*prop);

  // Before the user answers, the computer spends gold and loses a city; the user spends too.
  s.ai->gold = 50;
  cid->AddCity(s.game.RemoveCity(lost));
  lost->owner = cid;
  s.user->gold = 4;
  s.panel->SendProposition();

  EXPECT_EQ(s.ai->gold, 4) << "gave the 50 it had, got the 4 the user had";
  EXPECT_EQ(s.user->gold, 50);
  EXPECT_EQ(kept->owner, s.user);
  EXPECT_EQ(lost->owner, cid) << "a city no longer the giver's stays where it is";
  EXPECT_TRUE(s.user->KnowsTechnology(T::Pottery));
  EXPECT_FALSE(s.user->KnowsTechnology(T::Archery)) << "the giver never knew it";

  // While composing, a city asked of the computer player passes to another player: the
  // proposition leaves it out, and taken back it is no longer offered.
  City* asked = s.game.AddCity(s.ai, "Asked", 12, 2, 2);
  s.panel->Init(s.user, s.ai);
  for (auto* o : s.panel->offers(2))
    if (o->itemType == DiplomacyItemType::City && std::get<City*>(o->obj) == asked) s.panel->AddItem(o);
  ASSERT_EQ(s.Lines(2), std::vector<std::string>{"Asked"});
  cid->AddCity(s.game.RemoveCity(asked));
  asked->owner = cid;
  EXPECT_TRUE(s.panel->GenerateDiplomacyProposition()->player2->cities.empty());
  s.panel->RemoveItem(s.panel->proposition(2)[0]);
  EXPECT_TRUE(s.panel->proposition(2).empty());
  EXPECT_FALSE(s.Offer(2, DiplomacyItemType::City));
}

TEST_F(ui, DiplomacyAnswerToAPlayerWhoLeftChangesNothing) {
  // The proposition stays on the screen while the game goes on; its proposer or the player war is
  // to be declared on may leave the game before the user answers.
  {
    Screen s;
    s.ai->gold = 30;
    s.user->gold = 10;
    Screen::Mutual(s.ai, s.user, D::Friend);
    auto prop = s.FromAi();
    prop->player1->gold = 30;
    prop->player1->treaty = D::Ally;
    prop->player2->gold = 10;
    s.panel->Init(*prop);
    auto gone = s.game.RemovePlayer(s.ai);
    s.panel->SendProposition();
    EXPECT_EQ(s.user->gold, 10) << "no gold from a player who left, none to him";
    EXPECT_EQ(s.user->GetDiplomacy(s.ai), D::Friend);
    EXPECT_FALSE(s.panel->IsOpen());

    s.panel->Init(*prop);
    s.panel->RefuseProposition();
    s.panel->Init(*prop);
    s.panel->RefuseProposition();
    EXPECT_EQ(s.ai->GetDiplomacy(s.user), D::Friend) << "a player who left is not told";
    EXPECT_TRUE(s.ai->tacticals.empty());
  }
  {
    Screen s;
    Player* cid = s.game.AddPlayer("Cid", {0.3f, 1, 0.3f, 1});
    s.ai->gold = 30;
    auto prop = s.FromAi();
    prop->player1->gold = 30;
    prop->player2->declareWarOnPlayer = cid;
    s.panel->Init(*prop);
    auto gone = s.game.RemovePlayer(cid);
    s.panel->SendProposition();
    EXPECT_EQ(s.user->gold, 30) << "the rest of the proposition holds";
    EXPECT_NE(s.user->GetDiplomacy(cid), D::War) << "no war on a player who left";
  }
}

TEST_F(ui, DiplomacyInANetworkGameGoesThroughTheClient) {
  Screen s;
  Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
  s.user->gold = 30;

  // The user's proposition is sent and the screen waits for the answer.
  s.panel->Init(s.user, s.ai);
  DiplomacyItemHelper* gold = s.Offer(1, DiplomacyItemType::Gold);
  gold->txtInputValue->SetText("30");
  s.panel->AddItem(gold);
  s.panel->SendProposition();
  EXPECT_EQ(s.world.sent, std::vector<std::string>{"C27 gold 30"});
  EXPECT_EQ(s.box->txtMessage->text, "Waiting on player ...");
  EXPECT_EQ(s.user->gold, 30) << "nothing is given before the answer";

  // War is declared at once, not proposed.
  s.panel->Init(s.user, s.ai);
  s.panel->AddItem(s.Offer(1, DiplomacyItemType::Treaty, 1));
  s.panel->SendProposition();
  EXPECT_EQ(s.user->GetDiplomacy(s.ai), D::War);
  EXPECT_EQ(s.world.sent.size(), 1u);

  // Received propositions are answered through the client; cancelling one's own sends nothing.
  s.panel->Init(*s.FromAi());
  s.panel->RefuseProposition();
  s.panel->Init(*s.FromAi());
  s.panel->SendProposition();
  s.panel->Init(s.user, s.ai);
  s.panel->RefuseProposition();
  EXPECT_EQ(s.world.sent, (std::vector<std::string>{"C27 gold 30", "C28 False", "C28 True"}));
  EXPECT_EQ(s.ai->GetDiplomacy(s.user), D::War) << "accepted with no treaty: the relation stays";

  // Only what the panel shows is accepted: not a treaty asked of the user's side.
  Screen::Mutual(s.ai, s.user, D::None);
  auto hidden = s.FromAi();
  hidden->player1->gold = 0;
  hidden->player2->treaty = D::War;
  s.panel->Init(*hidden);
  EXPECT_TRUE(s.Lines(2).empty());
  s.panel->SendProposition();
  EXPECT_EQ(s.user->GetDiplomacy(s.ai), D::None);
}

TEST_F(ui, DiplomacyBoardShowsWhatTheUserKnowsAndRebuildsForNewPlayers) {
  GameScreen screen;
  UIDiplomacyBoardHelper* board = UIDiplomacyBoardHelper::Create(*screen.canvas);
  Player* user = screen.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* bors = screen.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  Player* cid = screen.game.AddPlayer("Cid", {0.3f, 1, 0.3f, 1});
  screen.game.AddPlayer("Barbarians", {0.4f, 0.4f, 0.4f, 1}, PlayerControlEnum::Barbarian);
  user->GetPlayerDiplomacy(cid)->diplomacy = D::Unknown;
  bors->GetPlayerDiplomacy(cid)->diplomacy = D::War;
  user->GetPlayerDiplomacy(bors)->diplomacy = D::Ally;

  board->Show();
  ASSERT_EQ(board->cells.size(), 16u) << "three players and the header: 4 x 4, no barbarian";
  auto cell = [&](int row, int col) { return board->cells[static_cast<size_t>(row * 4 + col)]; };
  EXPECT_FALSE(cell(0, 0)->player1) << "the corner";
  EXPECT_EQ(cell(0, 1)->txtCell->text, "Ada");
  EXPECT_EQ(cell(0, 2)->txtCell->text, "Bors");
  EXPECT_EQ(cell(0, 3)->txtCell->text, "Unknown");
  EXPECT_EQ(cell(3, 0)->txtCell->text, "Unknown");
  EXPECT_FALSE(cell(1, 1)->imgIcon->active()) << "a player toward himself";
  EXPECT_EQ(cell(1, 2)->imgIcon->sprite, board->imgAlly);
  EXPECT_EQ(cell(1, 3)->imgIcon->sprite, board->imgUnknown) << "the user's own relation: unknown";
  EXPECT_EQ(cell(2, 3)->imgIcon->sprite, board->imgUnknown) << "between others, one unknown to the user";

  // Once met, a repaint names him and shows the others' relations.
  user->GetPlayerDiplomacy(cid)->diplomacy = D::None;
  board->Show();
  EXPECT_EQ(board->cells.size(), 16u);
  EXPECT_EQ(cell(0, 3)->txtCell->text, "Cid");
  EXPECT_EQ(cell(1, 3)->imgIcon->sprite, board->imgNone);
  EXPECT_EQ(cell(2, 3)->imgIcon->sprite, board->imgWar);

  // A player gone: the next showing builds the table again.
  auto gone = screen.game.RemovePlayer(cid);
  board->Show();
  EXPECT_EQ(board->cells.size(), 9u);
  for (auto* c : board->cells) {
    EXPECT_NE(c->player1, cid);
    EXPECT_NE(c->player2, cid);
  }
}
