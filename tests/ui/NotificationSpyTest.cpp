// The notification strip and the spy panel, on a small game.
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/UILayout.h"
#include "ui/CityIcons.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UISpyHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::UINotificationButton;
using shared::ui::UINotificationHelper;
using shared::ui::UISpyHelper;
using N = NotificationTypeEnum;
using Calls = std::vector<std::string>;

namespace {

// Puts the notification strip, the spy panel and two dialog boxes on one canvas over a small game
// with a human user and a second player. The tests add buttons or spies, click the widgets or call
// their methods, then read back the widgets' texts, the game's own lists and game.calls.calls, a
// log of requests such as camera moves and opened screens. The log grows until a test clears it,
// so a test that wants the entries of one tap clears it just before.
struct Screen : GameScreen {
  shared::ui::UIMessageBoxHelper* box = shared::ui::UIMessageBoxHelper::Create(*canvas);
  shared::ui::UIInputBoxHelper* question = shared::ui::UIInputBoxHelper::Create(*canvas);
  UISpyHelper* spies = UISpyHelper::Create(*canvas);
  UINotificationHelper* strip = UINotificationHelper::Create(*canvas);
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* other = game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});

  Screen() {
    // Base and members are built before this body runs, so the pointers are ready to hand over.
    // Messages and questions then land in these very boxes, where the tests read them.
    game.calls.messageBoxHelper = box;
    game.calls.inputBoxHelper = question;
    game.calls.spyHelper = spies;
  }
  NotificationType Kind(N type) { return {std::string(ToString(type)), type, {}}; }
  // The second player fills both player arguments, so a check against other does not tell which of
  // the two was used. The button is returned so that a test can set more fields before the tap.
  UINotificationButton* Add(N type, Unit* unit = nullptr, City* city = nullptr) {
    return strip->AddNotification(Kind(type), unit, city, other, other);
  }
  // Keeps the strip's order, so comparing with a list checks positions as well as kinds.
  std::vector<N> Strip() {
    std::vector<N> kinds;
    for (auto* b : strip->buttons()) kinds.push_back(b->type);
    return kinds;
  }
  // Each spy is one shared object held in two lists. Placing it in a city takes it out of
  // freeSpies, so that list's size shows how many are left to place.
  void GiveSpies(int count) {
    for (int i = 0; i < count; ++i) {
      auto spy = std::make_shared<Spy>();
      spy->owner = user;
      user->spies.push_back(spy);
      user->freeSpies.push_back(spy);
    }
  }
};

}  // namespace

TEST_F(ui, NotificationTapsActByKindAndOnlyFourKindsStay) {
  Screen s;
  City* rome = s.game.AddCity(s.user, "Rome", 3, 3, 2);
  Unit* unit = s.game.AddUnit(s.user, UnitTypeEnum::Warrior, 5, 2);
  struct Case {
    N type;
    Calls calls;
    bool stays;
  } cases[] = {
      {N::UnitAttacked, {"Camera 6,2 0.3"}, false},  // where the unit stands now
      {N::CityAttacked, {"Camera 3,3 0.3"}, false},
      {N::UnitDestroyed, {"Camera 5,2 0.3"}, false},  // where it was
      {N::CityConstructionQueueEmpty, {"SelectCity Rome"}, true},
      {N::WWConstructedByOther, {"SelectCity Rome"}, true},
      {N::UnitNoAction, {"GoToNextUnitWithoutAction"}, true},
      {N::SearchNothing, {"OpenTechnologyUI"}, true},
      {N::CityNoFood, {}, false},
      {N::WarDeclared, {}, false},
      {N::PlayerEliminated, {}, false},
  };
  for (const Case& c : cases) {
    // A button gets either the city or the unit, not both. Kinds outside this list get the unit
    // even when their tap does not lead to it, as with SearchNothing.
    const bool withCity = c.type == N::CityAttacked || c.type == N::CityConstructionQueueEmpty ||
                          c.type == N::WWConstructedByOther || c.type == N::CityNoFood;
    UINotificationButton* b = s.Add(c.type, withCity ? nullptr : unit, withCity ? rome : nullptr);
    // The unit moves after its button exists, which tells the two camera rules apart: UnitAttacked
    // follows the unit to 6,2, while UnitDestroyed must have kept 5,2 from when the button was
    // added.
    unit->position = {6, 2};  // moved since
    // The tap may destroy the button, so its survival is read through this reference, which turns
    // false then, and not through the raw pointer.
    engine::ObjectRef<UINotificationButton> ref(b);
    s.game.calls.calls.clear();
    b->GetComponent<engine::ui::Button>()->Click();
    EXPECT_EQ(s.game.calls.calls, c.calls) << ToString(c.type);
    EXPECT_EQ(static_cast<bool>(ref), c.stays) << ToString(c.type);
    EXPECT_EQ(shared::ui::IsStandingNotification(c.type), c.stays);
    // Back to the start, or the next button would be added with the unit already at 6,2.
    unit->position = {5, 2};
    // Takes away the buttons that stay after a tap, so each case starts on an empty strip.
    s.strip->ClearList();
  }
  // Goes through the raw values 0 to 23, so kinds absent from the table above are checked too. The
  // four numbers depend on the order of the enum.
  for (int k = 0; k < 24; ++k)
    EXPECT_EQ(shared::ui::IsStandingNotification(static_cast<N>(k)), k == 8 || k == 9 || k == 12 || k == 14)
        << k;
}

TEST_F(ui, NotificationMessagesAndTheSpyPanelOfTheOtherPlayer) {
  Screen s;
  // techStolen is left unset here, which gives the message for a theft that brought nothing.
  s.Add(N::SpyStealTech)->GoAndDelete();
  EXPECT_EQ(s.box->txtMessage->text, "No Technology has been stolen");
  EXPECT_TRUE(s.box->panelBackground->activeSelf());
  // One frame of 3.1 seconds outlasts the message, so the box is hidden again before the next one
  // is shown.
  s.scene.RunFrame(3.1);
  EXPECT_FALSE(s.box->gameObject().activeSelf());
  UINotificationButton* stolen = s.Add(N::SpyStealTech);
  // Set after the button was added and still honoured, because the text is put together at the
  // tap.
  stolen->techStolen = TechnologyTypeEnum::Writing;
  stolen->GoAndDelete();
  EXPECT_EQ(s.box->txtMessage->text, "Stolen Technology: Writing");

  UINotificationButton* arrested = s.Add(N::SpyArrested);
  arrested->message = "Our spies were captured";
  arrested->GoAndDelete();
  EXPECT_TRUE(s.spies->gameObject().activeSelf());
  EXPECT_EQ(s.spies->player, s.other);
  EXPECT_EQ(s.box->txtMessage->text, "Our spies were captured");
}

TEST_F(ui, NotificationInsertClampsAndCityLookupsSkipGoneButtons) {
  Screen s;
  City* rome = s.game.AddCity(s.user, "Rome", 3, 3, 2);
  City* ostia = s.game.AddCity(s.user, "Ostia", 7, 3, 1);
  s.Add(N::UnitNoAction);
  // Position 2 lies past the end of a strip with one button, so the new one goes last, at index 1.
  s.strip->InsertNotification(s.Kind(N::CityConstructionQueueEmpty), nullptr, rome, nullptr, nullptr, 2);
  EXPECT_EQ(s.Strip(), (std::vector<N>{N::UnitNoAction, N::CityConstructionQueueEmpty}));
  // A negative position counts as 0 and puts the button first.
  s.strip->InsertNotification(s.Kind(N::CityNoFood), nullptr, ostia, nullptr, nullptr, -3);
  EXPECT_EQ(s.Strip(), (std::vector<N>{N::CityNoFood, N::UnitNoAction, N::CityConstructionQueueEmpty}));
  s.strip->InsertNotification(s.Kind(N::SearchNothing), nullptr, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(s.Strip()[1], N::SearchNothing);

  // A tapped city button is gone for the look-up, so a new one may be added for that city.
  UINotificationButton* attacked = s.Add(N::CityAttacked, nullptr, ostia);
  EXPECT_NE(s.strip->GetCityNotification(ostia), nullptr);  // the no-food one, first
  // One call removes one button: the no-food one goes, and the look-up then finds the attack
  // button of the same city.
  s.strip->RemoveNotificationForCity(ostia);
  EXPECT_EQ(s.strip->GetCityNotification(ostia), attacked);
  attacked->GoAndDelete();
  EXPECT_EQ(s.strip->GetCityNotification(ostia), nullptr);

  // Starting a construction removes the city's standing button; a null city changes nothing.
  s.strip->RemoveNotificationForCity(nullptr);
  EXPECT_EQ(s.Strip().size(), 3u);
  ASSERT_NE(s.strip->GetCityNotification(rome), nullptr);
  s.strip->RemoveNotificationForCity(rome);
  EXPECT_EQ(s.strip->GetCityNotification(rome), nullptr);
  EXPECT_EQ(s.Strip(), (std::vector<N>{N::SearchNothing, N::UnitNoAction}));

  // A city button whose city is gone opens nothing.
  UINotificationButton* queue = s.Add(N::CityConstructionQueueEmpty, nullptr, ostia);
  auto kept = s.game.RemoveCity(ostia);
  s.game.calls.calls.clear();
  queue->GoAndDelete();
  EXPECT_TRUE(s.game.calls.calls.empty());

  // Both the buttons and the record of cities must be emptied.
  s.strip->ClearList();
  EXPECT_TRUE(s.Strip().empty());
  EXPECT_TRUE(s.strip->citiesNotif.empty());
}

TEST_F(ui, SpyPanelListsOnlyVisibleCitiesAndKeepsTheLimit) {
  Screen s;
  City* seen = s.game.AddCity(s.other, "Tintagel", 2, 2, 3);
  City* fogged = s.game.AddCity(s.other, "Camelot", 8, 5, 5);
  s.game.See(seen);
  s.game.See(fogged, shared::hex::HexVisibility::FogOfWar);
  // Ten spies against a limit of eight: two are still free when the ninth is refused, so the limit
  // is what stops it and not a lack of spies.
  s.GiveSpies(10);
  s.spies->Show(s.other);
  ASSERT_EQ(s.spies->cities.size(), 1u);
  auto* row = s.spies->cities[0];
  EXPECT_EQ(row->txtCityName->text, "Tintagel");
  EXPECT_EQ(row->txtCitySize->text, "3");
  EXPECT_EQ(row->txtNbSpies->text, "0");
  EXPECT_EQ(row->txtAction->text, "Nothing");
  EXPECT_TRUE(row->btnSabotage->active());
  EXPECT_EQ(s.spies->txtFreeSpies->text, "10");
  EXPECT_EQ(s.game.calls.calls, (Calls{"Advisor Domestic MaxSpiesOnVisibleCities"}));

  for (int i = 0; i < 8; ++i) row->btnAddSpy->Click();
  EXPECT_EQ(seen->spies[s.user->UserId()].size(), 8u);
  EXPECT_EQ(row->txtNbSpies->text, "8");
  // The level is on a scale of 100 and the fill on a scale of 1, so a level of 40 would fill 0.4
  // of the image.
  EXPECT_FLOAT_EQ(row->imgSpyLevel->fillAmount, seen->GetSpyPowerLevel(s.user) / 100);
  EXPECT_EQ(s.spies->txtFreeSpies->text, "2");
  EXPECT_FALSE(s.box->gameObject().activeSelf());
  row->btnAddSpy->Click();
  EXPECT_EQ(seen->spies[s.user->UserId()].size(), 8u);
  EXPECT_EQ(s.box->txtMessage->text, shared::ui::build::Tr("CannotPlaceMoreSpies"));
  EXPECT_TRUE(s.box->panelBackground->activeSelf());
  // Even a confirmation that was asked before the list filled up keeps the limit.
  row->ConfirmAddSpy();
  EXPECT_EQ(seen->spies[s.user->UserId()].size(), 8u);
  EXPECT_EQ(s.user->freeSpies.size(), 2u);

  // Opening again lists each city once; the advisor speaks only the first time.
  s.spies->Show(s.other);
  EXPECT_EQ(s.spies->cities.size(), 1u);
  // The row objects are counted as well as the list, since an old row left under the parent would
  // still be on screen.
  EXPECT_EQ(s.spies->lstCitiesObj->transform().childCount(), 1);
  EXPECT_EQ(s.game.calls.calls.size(), 1u);
}

TEST_F(ui, SpyMissionsAskBeforeAnyChangeOfSpiesAndResetTheirTurns) {
  Screen s;
  City* seen = s.game.AddCity(s.other, "Tintagel", 2, 2, 3);
  s.game.See(seen);
  s.GiveSpies(3);
  s.spies->Show(s.other);
  auto* row = s.spies->cities[0];
  // A mission where the user never placed a spy does nothing.
  row->btnStealTech->Click();
  EXPECT_EQ(row->action, SpyActionEnum::Nothing);
  // Uses count because indexing the map would itself create the entry whose absence is checked.
  EXPECT_EQ(seen->spies.count(s.user->UserId()), 0u);

  row->btnAddSpy->Click();
  row->btnAddSpy->Click();
  // A reference into the city's own map, so the checks below see each change at once. It relies on
  // the entry staying in place even after the last spy has left.
  auto& mine = seen->spies[s.user->UserId()];
  // Turns are given before the mission starts, to show that choosing one keeps them. The later
  // change of spies must bring them from 4 to 0.
  mine[0]->nbTurns = 4;
  mine[1]->nbTurns = 4;
  row->btnStealTech->Click();
  EXPECT_EQ(row->txtAction->text, shared::ui::build::Tr("Steal Tech"));
  EXPECT_EQ(mine[0]->nbTurns, 4);  // turns spent count for the new mission

  // A running mission: adding asks first; no changes nothing, yes idles all with 0 turns.
  row->btnAddSpy->Click();
  ASSERT_TRUE(s.question->gameObject().activeSelf());
  s.question->btnNo->Click();
  EXPECT_EQ(mine.size(), 2u);
  EXPECT_EQ(row->action, SpyActionEnum::StealTech);
  row->btnAddSpy->Click();
  s.question->btnYes->Click();
  ASSERT_EQ(mine.size(), 3u);
  for (const auto& spy : mine) {
    EXPECT_EQ(spy->action, SpyActionEnum::Nothing);
    EXPECT_EQ(spy->nbTurns, 0);
  }
  EXPECT_EQ(row->txtAction->text, shared::ui::build::Tr("Nothing"));

  // Removing under a mission asks too, and the removed spy is free again.
  row->btnSabotage->Click();
  mine[1]->nbTurns = 2;
  row->btnRemoveSpy->Click();
  s.question->btnYes->Click();
  EXPECT_EQ(mine.size(), 2u);
  // Of three spies two were placed first and the third after the yes, which left none free; this
  // removal gives one back.
  EXPECT_EQ(s.user->freeSpies.size(), 1u);
  EXPECT_EQ(s.user->freeSpies[0]->city, nullptr);
  EXPECT_EQ(mine[0]->nbTurns, 0);
  EXPECT_EQ(mine[0]->action, SpyActionEnum::Nothing);
  // The city is idle again, so these removals need no answer: two spies leave and the third call
  // finds none.
  row->RemoveSpy();
  row->RemoveSpy();
  row->RemoveSpy();  // none left: nothing
  EXPECT_TRUE(mine.empty());
  EXPECT_EQ(s.spies->txtFreeSpies->text, "3");
  // The empty list still takes a mission, which shows as nothing.
  row->StealTech();
  // Unlike the first click of this test, the user now has an entry for this city, though an empty
  // one.
  EXPECT_EQ(row->txtAction->text, shared::ui::build::Tr("Nothing"));
}

TEST_F(ui, SpyPanelOnOwnCitiesBarsMoveAndGoneCitiesLoseTheirRow) {
  Screen s;
  City* home = s.game.AddCity(s.user, "Rome", 2, 2, 2);
  City* second = s.game.AddCity(s.user, "Ostia", 6, 2, 1);
  s.game.See(home);
  s.game.See(second);
  s.GiveSpies(2);
  s.spies->Show(s.user);
  EXPECT_TRUE(s.game.calls.calls.empty());  // no advisor on the user's own cities
  ASSERT_EQ(s.spies->cities.size(), 2u);
  EXPECT_FALSE(s.spies->cities[0]->btnSabotage->active());
  EXPECT_FALSE(s.spies->cities[0]->btnStealTech->active());

  // The bars of a running mission slide half a texture a second; idle ones keep theirs.
  auto* row = s.spies->cities[0];
  row->AddSpy();
  row->StealTech();
  s.scene.RunFrame(1.0);
  s.scene.RunFrame(1.0);
  // Two frames of one second at 0.5 a second move x from 0 to 1.0; the width of 3 stays.
  EXPECT_EQ(row->imgProgressBar->uvRect, (engine::ui::Rect{1.0f, 0, 3, 1}));
  EXPECT_EQ(s.spies->cities[1]->imgProgressBar->uvRect, (engine::ui::Rect{0, 0, 3, 1}));

  // A city lost while the panel is open: its row goes, the other stays.
  auto kept = s.game.RemoveCity(home);
  // The panel notices the loss in its frame update. The pointer row belonged to the lost city and
  // must not be used from here on.
  s.scene.RunFrame(0.1);
  ASSERT_EQ(s.spies->cities.size(), 1u);
  EXPECT_EQ(s.spies->cities[0]->city, second);
  EXPECT_EQ(s.spies->lstCitiesObj->transform().childCount(), 1);

  // Network games send the user's spies in the city.
  vardo::Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
  // The location was changed only just before, so this is the first spy placed as in a network
  // game.
  s.spies->cities[0]->AddSpy();
  EXPECT_EQ(s.game.calls.calls.back(), "SetCitySpy Ostia");
  s.spies->Hide();
  EXPECT_TRUE(s.spies->cities.empty());
  EXPECT_FALSE(s.spies->gameObject().activeSelf());
}

TEST_F(ui, SpyRowsShowTheCityPictureOfTheOwnersAgeAndSize) {
  Screen s;
  // The registry is shared by the whole program, so it is emptied before this game's icons go in
  // and again at the end, leaving nothing for other tests.
  engine::ui::SpriteRegistry::Clear();
  shared::ui::RegisterCityIcons(*s.game.data);
  City* village = s.game.AddCity(s.other, "Tintagel", 2, 2, 1);
  City* town = s.game.AddCity(s.other, "Camelot", 8, 5, 9);
  s.game.See(village);
  s.game.See(town);
  s.spies->Show(s.other);
  ASSERT_EQ(s.spies->cities.size(), 2u);
  // Counts the pixels that are not fully clear, as a measure of how much is drawn. An image
  // without a texture gives 0, so the check for more than 100 fails cleanly instead of reading
  // through null.
  auto opaque = [](const engine::ui::Image* image) {
    const auto texture = image->source().texture;
    int count = 0;
    if (texture)
      for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x) count += texture->GetPixel32(x, y).a > 0;
    return count;
  };
  const auto* small = s.spies->cities[0]->imgCity;
  const auto* large = s.spies->cities[1]->imgCity;
  // Size 1 in the Ancient age must give the same icon as asking the game data directly; the town
  // of size 9 has the same owner, so only its size can make its picture differ.
  EXPECT_EQ(small->sprite, s.game.data->GetCityFromAge(CivilizationAgeEnum::Ancient, 1)->icon);
  EXPECT_NE(small->sprite, large->sprite);
  EXPECT_GT(opaque(small), 100);
  EXPECT_GT(opaque(large), opaque(small));  // more houses
  engine::ui::SpriteRegistry::Clear();
}
