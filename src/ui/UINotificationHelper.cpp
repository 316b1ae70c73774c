/*
 * Turns game events into buttons on a vertical strip and carries out what a tap on one of them
 * does. AddNotification makes the button, stores the event's objects and place in it, and also
 * lists city buttons in citiesNotif so that they can be found by city later. A tap runs
 * GoAndDelete, which chooses the action by kind and then destroys the button unless its kind is a
 * standing one. The stored pointers don't keep the game objects alive, so the IsLive functions
 * look them up in the session's lists before they are followed.
 */
#include "ui/UINotificationHelper.h"

#include <algorithm>

#include "engine/Hash.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UISpyHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::NotificationType;
using vardo::Global;
using vardo::Session;

namespace {

constexpr glm::vec2 kButton{150, 40};
constexpr float kCameraSpeed = 0.3f;

// The plate's colour tells the kind of event at a glance.
engine::Color KindColor(NotificationTypeEnum type) {
  // Red marks attacks, losses and war, violet marks spying, and blue marks peace and WW events. A
  // kind not listed falls through to amber, so a new kind needs a case only if amber is wrong for
  // it.
  switch (type) {
    case NotificationTypeEnum::UnitAttacked:
    case NotificationTypeEnum::CityAttacked:
    case NotificationTypeEnum::UnitDestroyed:
    case NotificationTypeEnum::CityDestroyed:
    case NotificationTypeEnum::CityCaptured:
    case NotificationTypeEnum::UnitCaptured:
    case NotificationTypeEnum::EnemyUnitsApproaching:
    case NotificationTypeEnum::WarDeclared:
    case NotificationTypeEnum::PlayerEliminated:
      return {0.62f, 0.16f, 0.14f, 1};
    case NotificationTypeEnum::SpyArrested:
    case NotificationTypeEnum::SpySabotage:
    case NotificationTypeEnum::SpyStealTech:
    case NotificationTypeEnum::CitySabotage:
    case NotificationTypeEnum::CitySpyDiscovered:
    case NotificationTypeEnum::TechStolen:
    case NotificationTypeEnum::SpyInfo:
      return {0.40f, 0.22f, 0.55f, 1};
    case NotificationTypeEnum::PeaceDeclared:
    case NotificationTypeEnum::WWConstructed:
    case NotificationTypeEnum::WWConstructedByOther:
      return {0.16f, 0.42f, 0.62f, 1};
    default:
      return {0.72f, 0.52f, 0.12f, 1};
  }
}

void ShowBoxMessage(const std::string& text) {
  if (UIMessageBoxHelper* box = WorldUi().messageBoxHelper) box->ShowMessage(text, 3, true, nullptr);
}

template <typename T>
bool Holds(const std::vector<std::shared_ptr<T>>& list, const T* item) {
  // Compares addresses and never reads the item, so it can be asked about an object that no longer
  // exists. Callers rule out null first, because an empty slot in the list would match it.
  return std::any_of(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
}

}  // namespace

bool IsLivePlayer(const game::Player* player) { return player && Holds(Session().players, player); }

// Hashes the user's address, then the storage address and length of the player list and of each
// player's unit and city lists. No unit or city is visited, so the cost grows only with the number
// of players.
uint64_t GameListsStamp() {
  namespace fnv = engine::fnv;
  uint64_t h = fnv::kOffset;
  // Feeds a place and a count into the hash; a single object passes 0 as its count.
  auto mix = [&h](const void* p, size_t n) {
    fnv::Mix(h, reinterpret_cast<uintptr_t>(p));
    fnv::Mix(h, n);
  };
  mix(Session().userPlayer, 0);
  mix(Session().players.data(), Session().players.size());
  for (const auto& p : Session().players) {
    if (!p) continue;
    mix(p.get(), 0);
    mix(p->units.data(), p->units.size());
    mix(p->cities.data(), p->cities.size());
  }
  return h;
}

// Searches the units of all players, so a unit that changed owner still counts as live.
bool IsLiveUnit(const game::Unit* unit) {
  if (!unit) return false;
  return std::any_of(Session().players.begin(), Session().players.end(),
                     [unit](const auto& p) { return p && Holds(p->units, unit); });
}

bool IsLiveCity(const game::City* city) {
  if (!city) return false;
  return std::any_of(Session().players.begin(), Session().players.end(),
                     [city](const auto& p) { return p && Holds(p->cities, city); });
}

// ---- The strip ----

UINotificationHelper* UINotificationHelper::Create(engine::GameObject& canvas) {
  // The left edge is 1280 - 8 - 150 = 1122, which leaves a margin of 8 to the right of the strip
  // in a layout 1280 wide.
  auto* strip = AddColumn(canvas, "Notifications", {1280 - 8 - kButton.x, 60}, kButton.x);
  auto* self = strip->gameObject().AddComponent<UINotificationHelper>();
  self->gridNotification = &strip->gameObject();
  return self;
}

engine::GameObject* UINotificationHelper::MakeButton(engine::Scene& scene, const NotificationType& kind) {
  if (!kind.button.empty() && engine::Prefabs::Exists(kind.button)) return scene.Instantiate(kind.button);
  engine::GameObject* object = scene.CreateGameObject("Notification" + std::string(ToString(kind.type)));
  auto* button = object->AddComponent<eui::Button>();
  button->size = kButton;
  auto* plate = Add<eui::Image>(*object, "Plate", {0, 0}, kButton);
  plate->color = KindColor(kind.type);
  // The plate covers the whole button, so it is kept out of pointer hits and the tap reaches the
  // button.
  plate->raycastTarget = false;
  auto* title = AddLabel(*object, "Title", {8, 0}, {kButton.x - 16, kButton.y}, 15);
  title->text = Tr("Notification." + std::string(ToString(kind.type)));
  return object;
}

// Appends at the end of the strip; unit and city may both be null. The message and techStolen are
// not set here, so a caller that needs them fills them in on the returned button.
UINotificationButton* UINotificationHelper::AddNotification(const NotificationType& notification,
                                                            game::Unit* unit, game::City* city,
                                                            game::Player* fromPlayer,
                                                            game::Player* toPlayer) {
  engine::GameObject* object = MakeButton(gameObject().scene(), notification);
  object->transform().SetParent(&gridNotification->transform(), false);
  auto* button = object->GetComponent<UINotificationButton>();
  if (!button) button = object->AddComponent<UINotificationButton>();
  // The listener holds a reference that it checks on each click, not a bare pointer, so a click
  // after the button is gone does nothing.
  if (auto* click = object->GetComponent<eui::Button>())
    click->onClick.AddListener([ref = engine::ObjectRef<UINotificationButton>(button)] {
      if (UINotificationButton* b = ref.get()) b->GoAndDelete();
    });
  button->type = notification.type;
  button->unit = unit;
  button->city = city;
  button->fromPlayer = fromPlayer;
  button->toPlayer = toPlayer;
  // The place is copied now because the unit may be gone by the time of the tap. If a city is
  // given too, its place overwrites this one.
  if (unit) button->position = unit->position;
  if (city) {
    citiesNotif.push_back({button, city});
    button->position = city->position;
  }
  return button;
}

UINotificationButton* UINotificationHelper::InsertNotification(const NotificationType& notification,
                                                               game::Unit* unit, game::City* city,
                                                               game::Player* fromPlayer,
                                                               game::Player* toPlayer, int position) {
  UINotificationButton* button = AddNotification(notification, unit, city, fromPlayer, toPlayer);
  const int count = gridNotification->transform().childCount();
  // The count already includes the new button, so it is at least 1 and the range is valid. With
  // three buttons there before, count is 4: position 9 becomes 3 and -2 becomes 0.
  button->transform().SetSiblingIndex(std::clamp(position, 0, count - 1));
  return button;
}

void UINotificationHelper::RemoveNotificationForCity(game::City* city) {
  if (!city) return;
  // This is a plain std::mutex, so code that holds it must not call GetCityNotification or this
  // method, which both lock it.
  std::lock_guard lock(lockObj);
  for (auto it = citiesNotif.begin(); it != citiesNotif.end(); ++it)
    if (it->city == city && it->button) {
      gameObject().scene().Destroy(&it->button.get()->gameObject());
      // Erasing invalidates the iterator, so the method returns at once. Only the first live
      // button of the city goes; a further one needs another call.
      citiesNotif.erase(it);
      return;
    }
}

void UINotificationHelper::RemoveNotifications(NotificationTypeEnum type) {
  // The loop runs over a list returned by value, so destroying buttons does not disturb it. Their
  // city entries stay behind, which is why readers of citiesNotif test the button reference too.
  for (UINotificationButton* button : buttons())
    if (button->type == type) gameObject().scene().DestroyImmediate(&button->gameObject());
}

UINotificationButton* UINotificationHelper::GetCityNotification(game::City* city) {
  std::lock_guard lock(lockObj);
  for (const CityEntry& entry : citiesNotif)
    if (entry.city == city && entry.button) return entry.button.get();
  return nullptr;
}

void UINotificationHelper::ForgetCityButton(const UINotificationButton* button) {
  std::erase_if(citiesNotif, [button](const CityEntry& e) { return e.button.get() == button; });
}

// Standing kinds go as well. The city entries are cleared together with the buttons they refer to.
void UINotificationHelper::ClearList() {
  ClearChildren(*gridNotification);
  citiesNotif.clear();
}

std::vector<UINotificationButton*> UINotificationHelper::buttons() const {
  return RowsOf<UINotificationButton>(gridNotification);
}

// ---- A tap ----

void UINotificationButton::GoAndDelete() {
  IWorldUi& world = WorldUi();
  // The parent is the grid, and Create puts the helper on that same object, so the strip is found
  // without a stored pointer.
  auto* strip = transform().parent() ? transform().parent()->gameObject().GetComponent<UINotificationHelper>()
                                     : nullptr;
  // A unit or city that is gone since the event: the camera goes to where it was.
  const hex::HexPoint unitPlace = IsLiveUnit(unit) ? unit->position : position;
  const hex::HexPoint cityPlace = IsLiveCity(city) ? city->position : position;
  switch (type) {
    case NotificationTypeEnum::UnitAttacked:
    case NotificationTypeEnum::UnitCaptured:
    case NotificationTypeEnum::EnemyUnitsApproaching:
      world.MoveCameraSlowly(unitPlace, kCameraSpeed);
      break;
    case NotificationTypeEnum::CityAttacked:
    case NotificationTypeEnum::CityCaptured:
      // The entry goes first, so a later search by city does not return the tapped button.
      if (strip) strip->ForgetCityButton(this);
      world.MoveCameraSlowly(cityPlace, kCameraSpeed);
      break;
    case NotificationTypeEnum::UnitDestroyed:
      world.MoveCameraSlowly(position, kCameraSpeed);
      break;
    case NotificationTypeEnum::CityDestroyed:
      if (strip) strip->ForgetCityButton(this);
      world.MoveCameraSlowly(position, kCameraSpeed);
      break;
    case NotificationTypeEnum::WWConstructedByOther:
    case NotificationTypeEnum::CityConstructionQueueEmpty:
      // There is no fallback to the stored place here: if the city is gone, the tap just removes
      // the button.
      if (IsLiveCity(city)) world.SelectCity(city);
      break;
    case NotificationTypeEnum::UnitNoAction:
      world.GoToNextUnitWithoutAction();
      break;
    case NotificationTypeEnum::SearchNothing:
      world.OpenTechnologyUI();
      break;
    case NotificationTypeEnum::SpyArrested:
    case NotificationTypeEnum::SpySabotage:
      if (world.spyHelper && IsLivePlayer(toPlayer)) world.spyHelper->Show(toPlayer);
      ShowBoxMessage(message);
      break;
    case NotificationTypeEnum::SpyStealTech: {
      std::string text = "No Technology has been stolen";
      if (techStolen != game::TechnologyTypeEnum::None) {
        const auto tech =
            game::GameData::instance ? game::GameData::instance->GetTechnologyType(techStolen) : nullptr;
        // Without loaded game data or a matching record, the enum's own name is shown.
        text = "Stolen Technology: " + (tech ? tech->name : std::string(ToString(techStolen)));
      }
      ShowBoxMessage(text);
      break;
    }
    case NotificationTypeEnum::CitySabotage:
    case NotificationTypeEnum::CitySpyDiscovered:
    case NotificationTypeEnum::TechStolen:
    case NotificationTypeEnum::SpyInfo:
      ShowBoxMessage(message);
      break;
    default:
      break;
  }
  // The mask 0x5300 has bits 8, 9, 12 and 14 set. Kind 9 shifts it to 0x29, whose lowest bit is 1,
  // so the button stays; kind 10 gives 0x14, lowest bit 0, so it goes.
  if (!IsStandingNotification(type)) gameObject().scene().Destroy(&gameObject());
}

}  // namespace tarnwick::shared::ui
