// A game saved in play and loaded again in a new world screen: what the user had is listed as
// it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "ui/UIDiplomacyHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITroopsHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using vardo::Global;
using vardo::Session;

namespace {

// The saved game named to a new world screen, built: the scene runs until the world stands.
::testing::AssertionResult Loaded(Running& r) {
  // The world object exists as soon as Running is built, but it is filled only by the frames run
  // here. Callers may therefore take a reference to it before the load and must not read its
  // contents until this succeeds.
  vardo::HexWorld& world = *r.objects.world;
  // Waiting on either outcome makes a failed load end at once, with its own message, instead of
  // using up the 20000 frames.
  r.scene->RunUntil([&] { return world.isInitialized || world.generationFailed; }, 20000);
  // Cleared before the outcome is checked, so that a failed load does not leave its path in the
  // session, where the next world screen of the same process would find it.
  Session().savedGameToLoad.clear();
  if (world.generationFailed) return ::testing::AssertionFailure() << world.generationError;
  if (!world.isInitialized) return ::testing::AssertionFailure() << "the load did not finish";
  return ::testing::AssertionSuccess();
}

}  // namespace

// Saves a game with several troops and one city, loads it in a second world screen on the same
// window, and compares the lists of the interface with the counts taken before the save. One of
// the rows is then pressed to show that it still leads to its unit.
TEST_F(ui, ALoadedGameListsTheUsersTroopsAndCities) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/troops-and-cities.vardo").string();
  // Kept outside the block as a plain count, because the players and their units are gone once the
  // first Running ends.
  size_t units = 0;
  {
    // The block ends this game before the next is built. Running's destructor empties the
    // session's players, so two overlapping games would let the older one wipe the players of the
    // newer; it also means that the user found later was not left over from here.
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    vardo::HexWorld& world = *r.objects.world;
    shared::game::Player& user = *Session().userPlayer;
    const HexPoint home = user.units.front()->position;
    ASSERT_TRUE(world.PlaceCity(world.HexToPixel3(home), home, shared::game::CivilizationAgeEnum::Ancient, 1,
                                "Adaville", &user));
    // Counted after the city is placed, so the number is the one that goes into the file.
    units = user.units.size();
    // With at least two units, the last row pressed below is a different one from the first.
    ASSERT_GE(units, 2u);
    // Checked before the save as well, so that a wrong number of rows after the load points to the
    // load and not to the list itself.
    ASSERT_EQ(r.ui->uiTroopsHelper->rows().size(), units);
    // An empty result is taken as a failed save and stops the test. Going on could load a file
    // that an earlier run left at the same path.
    ASSERT_FALSE(saves::SaveGame(world, file, "Ada's game", shared::game::FilePlaceEnum::Local).empty());
  }

  Session().savedGameToLoad = file;
  Running r(*window);
  // There is no StartAs after a load: the user and the name come from the file.
  ASSERT_TRUE(Loaded(r));
  ASSERT_TRUE(Session().userPlayer);
  EXPECT_EQ(Session().userPlayer->name, "Ada");
  ASSERT_EQ(Session().userPlayer->units.size(), units);
  EXPECT_EQ(r.ui->uiTroopsHelper->rows().size(), units) << "every troop of the user is listed";
  ASSERT_EQ(r.ui->uiCitiesHelper->rows().size(), 1u);
  // Each row reads its unit's hit points and order, as a row made in play does.
  for (const shared::ui::UITroopInfoHelper* row : r.ui->uiTroopsHelper->rows()) {
    ASSERT_TRUE(row->unit);
    // The text is the current points, a slash with spaces, and the full points: a unit with 7 of
    // 10 reads "7 / 10".
    EXPECT_EQ(row->txtHealth->text, std::to_string(row->unit->currentHitPoints()) + " / " +
                                        std::to_string(row->unit->hitPoints()));
    EXPECT_FALSE(row->txtAction->text.empty()) << row->unit->name;
  }
  r.Click(*r.ui->btnTroops);
  EXPECT_TRUE(Shown(r.ui->uiTroopsHelper));
  r.Shot("loaded-troops");
  // A row's press selects its unit: the unit's panels open and the list closes.
  shared::ui::UITroopInfoHelper* last = r.ui->uiTroopsHelper->rows().back();
  // The unit is taken from the row before the click, because the press closes the list and the
  // comparison should not depend on the row afterwards.
  shared::game::Unit* chosen = last->unit;
  r.Click(*last->buttonSelectUnit);
  EXPECT_EQ(r.objects.world->selection().unitSelected, chosen);
  EXPECT_FALSE(Shown(r.ui->uiTroopsHelper));
  r.Shot("loaded-troop-selected");
}

namespace {

using shared::game::NotificationTypeEnum;

// A notification button reduced to plain values. Ids and names stand in for pointers because a
// load builds new units, cities and players, so entries taken from two games can be compared. The
// defaulted comparison covers every field, and comparing two vectors of entries also checks their
// order.
struct StripEntry {
  NotificationTypeEnum type;
  // An empty optional means that the button has no unit or no city, which keeps that case apart
  // from an id of 0. A missing player becomes an empty name below.
  std::optional<int> unit, city;
  std::string from, to;
  HexPoint position;
  bool operator==(const StripEntry&) const = default;
};

std::vector<StripEntry> Strip(shared::ui::SceneWorldUi& ui) {
  std::vector<StripEntry> strip;
  for (const shared::ui::UINotificationButton* b : ui.notificationHelper->buttons())
    strip.push_back({b->type, b->unit ? std::optional<int>(b->unit->id) : std::nullopt,
                     b->city ? std::optional<int>(b->city->id) : std::nullopt,
                     b->fromPlayer ? b->fromPlayer->name : "", b->toPlayer ? b->toPlayer->name : "",
                     b->position});
  return strip;
}

// The eleven first-time flags as the running game holds them, in the saved games' order.
std::vector<bool> Flags(vardo::HexWorld& world, shared::ui::SceneWorldUi& ui) {
  std::vector<bool> flags;
  // A null pointer counts as false and still takes its place, so the later indices keep their
  // meaning.
  for (bool* flag : saves::TutorialFlagsOf(world)) flags.push_back(flag && *flag);
  // These two flags are read from the interface and replace whatever the list gave at their
  // indices.
  flags[saves::kTutorialChooseTech] = ui.hud->firstTimeChooseTech;
  flags[saves::kTutorialPlaceSpy] = ui.firstTimePlaceSpy;
  return flags;
}

}  // namespace

// Three games run one after another on one window: the first is saved with a filled strip and its
// flags set, the second loads it and must match, and the third is a new game whose save must carry
// nothing over from them.
TEST_F(ui, SavedStripAndFirstTimeFlagsComeBackAndStayWithTheirGame) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/strip-and-flags.vardo").string();
  std::vector<StripEntry> strip;
  std::vector<bool> flags;
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    vardo::HexWorld& world = *r.objects.world;
    shared::game::Player& user = *Session().userPlayer;
    // Running's default world has two computer players; the second player of the session serves as
    // the other side.
    shared::game::Player& other = *Session().players[1];
    shared::game::Unit* unit = user.units.front().get();
    const HexPoint home = unit->position;
    shared::game::City* city =
        world.PlaceCity(world.HexToPixel3(home), home, shared::game::CivilizationAgeEnum::Ancient, 1, "Adaville", &user);
    ASSERT_TRUE(city);
    // Drops the notices that the start of the game and the new city may have raised, so that the
    // strip holds exactly the four added next.
    r.ui->notificationHelper->ClearList();
    using N = NotificationTypeEnum;
    // The four notices fill different fields: a unit, a city, a pair of players, and nothing.
    // Together they show that each kind of reference, and its absence, survives the save.
    r.ui->Notify(N::UnitAttacked, unit, nullptr, nullptr, nullptr, "", {});
    r.ui->Notify(N::CityConstructionQueueEmpty, nullptr, city, nullptr, nullptr, "", {});
    r.ui->Notify(N::PeaceDeclared, nullptr, nullptr, &other, &user, "", {});
    r.ui->Notify(N::UnitNoAction, nullptr, nullptr, nullptr, nullptr, "", {});
    r.ui->ShowNotificationWindow();
    strip = Strip(*r.ui);
    ASSERT_EQ(strip.size(), 4u);
    // All are set to true by hand, whatever play has done so far, so that they differ from the
    // false expected of the new game at the end.
    world.selection().firstNavalUnitSelected = world.selection().firstWorkerSelected = world.firstSpyCreated =
        true;
    world.firstCityConstructed = true;
    r.ui->hud->firstTimeChooseTech = true;
    r.ui->firstTimePlaceSpy = true;
    flags = Flags(world, *r.ui);
    ASSERT_FALSE(saves::SaveGame(world, file, "Ada's strip", shared::game::FilePlaceEnum::Local).empty());
  }

  Session().savedGameToLoad = file;
  {
    Running r(*window);
    vardo::HexWorld& world = *r.objects.world;
    ASSERT_TRUE(Loaded(r));
    EXPECT_EQ(Strip(*r.ui), strip) << "the strip is the one saved, in its order";
    EXPECT_TRUE(Shown(r.ui->notificationHelper));
    EXPECT_EQ(Flags(world, *r.ui), flags);
    r.Shot("loaded-strip");
  }

  // A new game in the same process: nothing of the first game's strip or flags is written.
  Running r(*window);
  // Loaded has emptied the path in the session, so this screen starts a game of its own and
  // reaches the name prompt.
  ASSERT_TRUE(r.StartAs("Bea")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  const std::string second = std::filesystem::absolute("pictures/second-game.vardo").string();
  ASSERT_FALSE(saves::SaveGame(world, second, "Bea's game", shared::game::FilePlaceEnum::Local).empty());
  // The file is read back as a record without building a world, so the checks below see what was
  // written and not what a load makes of it.
  const saves::SavedGame saved = saves::ReadSavedGame(saves::ReadSavedGameFile(second));
  // Compared with Bea's own strip and not with zero, since her game may have raised notices
  // itself.
  EXPECT_EQ(saved.notifications.size(), r.ui->notificationHelper->buttons().size());
  for (const saves::NotificationRecord& n : saved.notifications) EXPECT_FALSE(n.cityId) << "no city of Ada's";
  for (const auto& flag : saved.tutorial) EXPECT_EQ(flag, false);
}

// One component throws during a frame. The game must mark itself crashed, write the crash save and
// ask about the report; after "No" it tells of the save, and that save must load as a game that is
// not crashed.
TEST_F(ui, AnErrorInPlayAsksAboutTheReportAndTheCrashSaveLoads) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Global::InitPaths(std::filesystem::absolute("pictures/crash-data"));
  saves::RegisterWorldLoaders();
  // Throws in its first Update only. The exchange sets the flag before the throw: the first call
  // gets false and throws, the second gets true and does nothing, so the frames that follow can
  // draw the question.
  struct Faulty : engine::Component {
    bool thrown = false;
    void Update() override {
      if (!std::exchange(thrown, true)) throw std::runtime_error("a broken frame");
    }
  };
  // Removes the save of an earlier run, so that the check for the file below proves that this run
  // wrote it. Nothing happens if there is none.
  std::filesystem::remove(saves::CrashSavePath());
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    r.scene->CreateGameObject("Faulty")->AddComponent<Faulty>();
    r.Frame();
    r.Frame();
    EXPECT_TRUE(r.objects.world->bGameCrashed);
    ASSERT_TRUE(std::filesystem::exists(saves::CrashSavePath()));
    // The same box that took the user's name in StartAs now carries the question and then the
    // notice, so the visible buttons tell which of them is showing.
    UIInputBox& box = *r.ui->inputBoxHelper;
    ASSERT_TRUE(Shown(box.btnYes) && Shown(box.btnNo)) << "the report question";
    EXPECT_NE(box.txtMessage->text.find("Send the report"), std::string::npos) << box.txtMessage->text;
    r.Shot("crash-question");
    r.Click(*box.btnNo);
    ASSERT_TRUE(Shown(box.btnOk)) << "the notice that the game was saved";
    EXPECT_FALSE(Shown(box.btnYes));
    EXPECT_NE(box.txtMessage->text.find("saved"), std::string::npos) << box.txtMessage->text;
    r.Shot("crash-saved");
  }
  // Running's destructor does not reset this flag, so without this line it would pass from the
  // crashed game to the next one.
  Session().gameCrashed = false;
  Session().savedGameToLoad = saves::CrashSavePath();
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  ASSERT_TRUE(Loaded(r));
  EXPECT_FALSE(world.bGameCrashed);
  ASSERT_TRUE(Session().userPlayer);
  EXPECT_EQ(Session().userPlayer->name, "Ada");
}

namespace {

// The rows of a side of the diplomacy window's proposition: kind and what each gives.
std::vector<std::string> OfferRows(const shared::ui::UIDiplomacyHelper& window, int side) {
  // Each row becomes its kind as a number, a colon and its value: 15 gold ends in ":15", a treaty
  // in its name. A row that holds neither keeps an empty value and is known by its kind alone.
  // Plain text lets the rows of two games be compared.
  std::vector<std::string> rows;
  for (const auto* row : window.proposition(side)) {
    std::string value;
    if (const int* gold = std::get_if<int>(&row->obj)) value = std::to_string(*gold);
    if (const auto* treaty = std::get_if<shared::game::DiplomacyTypeEnum>(&row->obj))
      value = std::string(ToString(*treaty));
    rows.push_back(std::to_string(static_cast<int>(row->itemType)) + ":" + value);
  }
  return rows;
}

}  // namespace

// A computer player's offer whose window waits for the user's answer when the game is saved: it
// is on screen again after the load, and answering it then gives what it gave before the save.
TEST_F(ui, AnOfferWaitingForItsAnswerComesBackWithTheGameAndIsAnsweredAsBefore) {
  using shared::game::DiplomacyTypeEnum;
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/waiting-offer.vardo").string();
  std::vector<std::string> offered, asked;
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    shared::game::Player& user = *Session().userPlayer;
    shared::game::Player& ai = *Session().players[1];
    // Starting without a treaty makes the friendship found at the end a result of the answer.
    user.SetDiplomacy(&ai, DiplomacyTypeEnum::None, false);
    user.gold = 80;
    ai.gold = 60;
    // As the computer's turn shows it.
    auto prop = std::make_shared<shared::game::PlayersDiplomacyProposition>();
    prop->player1 = std::make_shared<shared::game::DiplomacyProposition>();
    prop->player2 = std::make_shared<shared::game::DiplomacyProposition>();
    // Each half names the player who gives: the computer offers 15 gold, friendship and open
    // borders, and the user is asked for 5 gold. That makes the three rows and the one row
    // expected below.
    prop->player1->player = &ai;
    prop->player1->gold = 15;
    prop->player1->treaty = DiplomacyTypeEnum::Friend;
    prop->player1->openBorders = true;
    prop->player2->player = &user;
    prop->player2->gold = 5;
    shared::game::WorldDiplomacy::ShowDiplomacy(*prop);
    const shared::ui::UIDiplomacyHelper& panel = *r.ui->uiDiplomacyHelper;
    ASSERT_TRUE(panel.AwaitsUsersAnswer());
    offered = OfferRows(panel, 1);
    asked = OfferRows(panel, 2);
    ASSERT_EQ(offered.size(), 3u);
    ASSERT_EQ(asked.size(), 1u);
    // Saved while the window is still open and unanswered, which is the state under test.
    ASSERT_FALSE(saves::SaveGame(*r.objects.world, file, "Ada's offer", shared::game::FilePlaceEnum::Local).empty());
  }

  Session().savedGameToLoad = file;
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  ASSERT_TRUE(Loaded(r));
  r.Frame();
  shared::ui::UIDiplomacyHelper& panel = *r.ui->uiDiplomacyHelper;
  ASSERT_TRUE(panel.AwaitsUsersAnswer()) << "the offer's window is open again";
  EXPECT_EQ(OfferRows(panel, 1), offered);
  EXPECT_EQ(OfferRows(panel, 2), asked);
  r.Shot("loaded-offer");

  shared::game::Player& user = *Session().userPlayer;
  // The same index as before the save: the load is expected to keep the order of the players.
  shared::game::Player& ai = *Session().players[1];
  // The window must refer to the player object of the loaded game, so here the pointers themselves
  // are compared.
  EXPECT_EQ(panel.player1, &ai);
  r.Click(*panel.btnSend);
  EXPECT_FALSE(Shown(&panel));
  // The user had 80, receives 15 and pays 5, which makes 90; the computer goes from 60 to 60 - 15
  // + 5 = 50. Other sums would mean that the gold moved twice, one way only, or not at all.
  EXPECT_EQ(user.gold, 90);
  EXPECT_EQ(ai.gold, 50);
  EXPECT_EQ(user.GetDiplomacy(&ai), DiplomacyTypeEnum::Friend);
  EXPECT_TRUE(user.GetPlayerDiplomacy(&ai)->openBorders);
  // The computer's own record about the user, the opposite direction from the record read above.
  const auto* memory = ai.GetPlayerDiplomacy(&user);
  EXPECT_EQ(memory->lastCommunication, Session().turnNumber) << "the computer remembers the answer";
  EXPECT_TRUE(memory->lastPropositionResult.result);

  // Answered, the offer is gone from the next save.
  const std::string after = std::filesystem::absolute("pictures/answered-offer.vardo").string();
  ASSERT_FALSE(saves::SaveGame(world, after, "Ada's answer", shared::game::FilePlaceEnum::Local).empty());
  EXPECT_FALSE(saves::ReadSavedGame(saves::ReadSavedGameFile(after)).pendingOffer);
}

namespace {

// What a city's banner reads, found by the city's id among its owner's cities.
std::string BannerSize(shared::ui::SceneWorldUi& ui, const shared::game::Player& owner, int cityId) {
  // The id is searched for first because the banners are keyed by the city object, which differs
  // between the saved and the loaded game. A missing city and a missing banner both give "no
  // banner", which cannot equal an expected size.
  for (const auto& c : owner.cities)
    if (c->id == cityId)
      if (const shared::ui::CityUIHelper* banner = ui.cityBanners->byCity.Find(c.get()))
        return banner->txtCitySize->text;
  return "no banner";
}

}  // namespace

// A rival's city grows before the save, so its banner reads 2 and not the 1 it was founded with. A
// load that showed the founding size would be caught, as would one that dropped or reordered the
// two notices.
TEST_F(ui, TheStripAndAnEnemyBannerAfterALoadAreTheOnesSaved) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/strip-and-banner.vardo").string();
  std::vector<StripEntry> strip;
  std::string banner;
  int cityId = 0;
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    vardo::HexWorld& world = *r.objects.world;
    shared::game::Player& user = *Session().userPlayer;
    shared::game::Player& other = *Session().players[1];
    ASSERT_FALSE(other.units.empty());
    const HexPoint there = other.units.front()->position;
    shared::game::City* city = world.PlaceCity(
        world.HexToPixel3(there), there, shared::game::CivilizationAgeEnum::Ancient, 1, "Rivalton", &other);
    ASSERT_TRUE(city);
    // The id outlives this block, while the city object does not.
    cityId = city->id;
    ASSERT_EQ(BannerSize(*r.ui, other, cityId), "1");
    // The computer's city grows at the end of its turn, while the user has chosen no research.
    city->totalFood = vardo::HexWorld::FoodRequiredForCitySize(city->size) + 10;
    // The store was set 10 above what size 1 needs, so one end of turn brings the city to size 2.
    // Only this city's turn is ended; the world's turn does not advance.
    city->DoEndOfTurn();
    ASSERT_EQ(city->size, 2);
    EXPECT_EQ(BannerSize(*r.ui, other, cityId), "2") << "the banner follows the city";
    // The notice about research added below is true only while the user has none chosen, so this
    // is made certain first.
    ASSERT_TRUE(!user.currentSearch || user.currentSearch->type == shared::game::TechnologyTypeEnum::None);
    r.ui->notificationHelper->ClearList();
    using N = NotificationTypeEnum;
    r.ui->Notify(N::SearchNothing, nullptr, nullptr, nullptr, nullptr, "", {});
    r.ui->Notify(N::UnitNoAction, nullptr, nullptr, nullptr, nullptr, "", {});
    r.ui->ShowNotificationWindow();
    strip = Strip(*r.ui);
    // Already checked to be "2" above, so a banner missing from both games could not pass as
    // equal.
    banner = BannerSize(*r.ui, other, cityId);
    ASSERT_FALSE(saves::SaveGame(world, file, "Ada's rival", shared::game::FilePlaceEnum::Local).empty());
  }

  Session().savedGameToLoad = file;
  Running r(*window);
  ASSERT_TRUE(Loaded(r));
  EXPECT_EQ(Strip(*r.ui), strip) << "\"Choose research\" stays in the strip";
  EXPECT_TRUE(Shown(r.ui->notificationHelper));
  EXPECT_EQ(BannerSize(*r.ui, *Session().players[1], cityId), banner);
}
