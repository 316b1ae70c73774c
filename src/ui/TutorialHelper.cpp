/*
 * Runs a tutorial as a list of steps and drives the camera meanwhile. InitTutorial starts the
 * first step; RunTutorialStep puts up its bubble or marker; then each Update lets CheckTutorial
 * decide from the state of the game whether to wait, go on, go back or jump, lets RefreshBubble
 * attach hints to elements that appeared late, and moves the camera. Steps are known by their
 * index, and several indices have rules of their own here, so inserting or removing a step means
 * adjusting those numbers. The functions in world are optional and tested before most calls;
 * exceptions inside Update end the tutorial through Crash.
 */
#include "ui/TutorialHelper.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UILayout.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "net/Party.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/OneFingerCamera.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::UnitActionEnum;
using vardo::Global;
using vardo::Session;

namespace {

// Over the model, low enough that the map camera at its usual height keeps it on screen.
constexpr float kMarkerHeight = 12;
// Ends up as the smoothing time of SmoothDamp, so a smaller value makes a faster glide.
constexpr float kGlide = 0.1f;
// Seconds between two switches of a blinking arrow.
constexpr float kBlink = 0.3f;
// A glide may end once its speed is below this on each axis.
constexpr float kGlideEndSpeed = 0.2f;
// Where a bubble waits, clear of the bars and panels, while what it points at is hidden.
constexpr glm::vec2 kWaitingPlace{440, 84};
// The big bubble of a step that points at nothing, in the middle of the screen.
constexpr glm::vec2 kBigPlace{(1280 - 400) / 2, (720 - 160) / 2};

float Now() { return engine::Time::time(); }

// The result is the name world.actionButton is asked for. Waiting is the one action whose button
// is not named after its enum value.
std::string ActionButtonName(UnitActionEnum action) {
  return action == UnitActionEnum::WaitOnUnit ? "Cancel" : std::string(ToString(action));
}

// No main camera and a ray that hits nothing give the same empty result.
std::optional<engine::RaycastHit> CastFromMainCamera(glm::vec2 screen) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  return engine::Physics::Raycast(camera->ScreenPointToRay({screen, 0.0f}));
}

// Where a camera of that height and pitch stands to look at the point.
glm::vec3 AimedAt(const engine::Transform& camera, const glm::vec3& point) {
  // Keeps the height and moves only across the ground, taken as y = 0 with the camera looking
  // along z. At height 50 a pitch of 45 degrees stands 50 before the point, a pitch of 60 about
  // 29. The pitch has to be above 0, since a level view never meets the ground.
  const float height = camera.position().y;
  const float pitch = camera.eulerAngles().x;
  return {point.x, height, point.z - height * std::tan(glm::radians(90.0f - pitch))};
}

// Looks only at the hex the city stands on, not at the rest of its land.
bool HasUnitOnHex(const game::City* city, game::UnitTypeEnum type) {
  if (!city || !city->cityHexData) return false;
  for (const game::Unit* u : city->cityHexData->units)
    if (u && u->type && u->type->type == type) return true;
  return false;
}

// What a city builds is told by its kind of construction: a finished or bought one may leave
// the type behind.
bool Builds(const game::City& city, game::UnitTypeEnum type) {
  return city.constructType() == game::ConstructTypeEnum::Unit && city.unitInConstruction &&
         city.unitInConstruction->type == type;
}
bool Builds(const game::City& city, game::BuildingTypeEnum type) {
  return city.constructType() == game::ConstructTypeEnum::Building && city.buildingInConstruction &&
         city.buildingInConstruction->type == type;
}
// A kind that is set while both records are null also counts as idle.
bool Idle(const game::City& city) {
  return city.constructType() == game::ConstructTypeEnum::Nothing ||
         (!city.unitInConstruction && !city.buildingInConstruction);
}

// The states in which the tutorial camera reacts to touches; in others DriveCamera ignores them.
bool InteractiveState() {
  const auto s = Session().gameState;
  return s == Global::GameStateEnum::World || s == Global::GameStateEnum::UnitSelected ||
         s == Global::GameStateEnum::InCity;
}

}  // namespace

std::shared_ptr<engine::Texture2D> TutorialArrow(IconVisibilityEnum towards, int size) {
  auto t = std::make_shared<engine::Texture2D>(size, size);
  t->wrapMode = engine::TextureWrapMode::Clamp;
  const engine::Color gold{0.98f, 0.8f, 0.3f, 1}, rim{0.45f, 0.3f, 0.05f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // In the arrow's own frame: `ahead` toward its tip, `side` across; -1 to 1. Texture rows
      // count from the bottom, so up on screen is a growing y.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      // Starts as the arrow pointing down, which None gets too. The sign of side is free to differ
      // between directions because only its absolute value is used.
      float ahead = -v, side = u;
      if (towards == IconVisibilityEnum::Top) ahead = v;
      if (towards == IconVisibilityEnum::Left) ahead = -u, side = v;
      if (towards == IconVisibilityEnum::Right) ahead = u, side = v;
      // A head from the middle to the tip and a stem behind it.
      auto inside = [&](float grow) {
        // The head narrows in a straight line: half width 0.855 at the middle, 0 at the tip at
        // 0.9.
        const bool head =
            ahead >= -0.05f - grow && ahead <= 0.9f + grow && std::abs(side) <= (0.9f - ahead) * 0.95f + grow;
        const bool stem = ahead >= -0.9f - grow && ahead < 0 && std::abs(side) <= 0.3f + grow;
        return head || stem;
      };
      // One pixel is 2 / size wide in these units, so growing by 3 / size gives a rim of about one
      // and a half pixels at any size.
      const float edge = 3.0f / static_cast<float>(size);
      // The ungrown shape is tested first; the grown one contains it, and the other order would
      // paint everything in the rim colour.
      t->SetPixel(x, y, inside(0) ? gold : inside(edge) ? rim : engine::Color::clear());
    }
  t->Apply();
  return t;
}

// ---- The bubble ----

UITutorial2DHelper* UITutorial2DHelper::Create(engine::GameObject& canvas) {
  auto* holder = Add<eui::Widget>(canvas, "UITutorial2D", {0, 0}, {1, 1});
  holder->raycastTarget = false;
  engine::GameObject& o = holder->gameObject();
  auto* b = o.AddComponent<UITutorial2DHelper>();
  b->panelBackground = &AddBlocker(o, "panelBackground")->gameObject();
  auto* face = Add<eui::Image>(o, "panel", {0, 0}, {400, 80});
  face->color = {0.98f, 0.95f, 0.85f, 0.97f};
  // The Show methods move and size this face, not the holder, so the arrows, being its children,
  // come along.
  b->rectTransform = face;
  b->panel = &face->gameObject();
  b->txtMessage = AddLabel(*b->panel, "txtMessage", {12, 4}, {376, 44}, 16, {0.1f, 0.1f, 0.12f, 1});
  b->btnPrevious = AddButton(*b->panel, "btnPrevious", {12, 50}, {90, 24}, Tr("Previous"));
  b->btnNext = AddButton(*b->panel, "btnNext", {298, 50}, {90, 24}, Tr("Next"));
  // Before the first step there is nothing to go back to.
  for (eui::Button* button : {b->btnPrevious, b->btnNext}) Caption(*button)->fontSize = 14;
  // The arrows lie outside the face with a gap of 4: the left one at -24 - 4, the right one at 400
  // + 4, the lower one at 80 + 4.
  auto arrow = [&](const char* name, glm::vec2 at, IconVisibilityEnum towards) {
    auto* image = Add<eui::Image>(*b->panel, name, at, {24, 24});
    image->texture = TutorialArrow(towards);
    image->raycastTarget = false;
    return image;
  };
  b->imgIconLeft = arrow("imgIconLeft", {-28, 28}, IconVisibilityEnum::Left);
  b->imgIconRight = arrow("imgIconRight", {404, 28}, IconVisibilityEnum::Right);
  b->imgIconTop = arrow("imgIconTop", {188, -28}, IconVisibilityEnum::Top);
  b->imgIconBottom = arrow("imgIconBottom", {188, 84}, IconVisibilityEnum::Bottom);
  b->Hide();
  return b;
}

// Sets everything that depends on the height anew, because the bubble is reused and the last Show
// may have had another height or shifted the arrows. A bigger bubble is 160 high, so the text gets
// 124, the buttons go to y = 130, the side arrows to 68 and the lower arrow to 164.
void UITutorial2DHelper::Init(const std::string& message, IconVisibilityEnum icons, bool blockBackground,
                              bool animated, bool bigger) {
  rectTransform->size = {400, bigger ? 160.0f : 80.0f};
  txtMessage->size = {376, rectTransform->size.y - 36};
  for (eui::Button* button : {btnPrevious, btnNext}) button->anchoredPosition.y = rectTransform->size.y - 30;
  imgIconLeft->anchoredPosition.y = imgIconRight->anchoredPosition.y = rectTransform->size.y / 2 - 12;
  imgIconTop->anchoredPosition.x = imgIconBottom->anchoredPosition.x = rectTransform->size.x / 2 - 12;
  imgIconBottom->anchoredPosition.y = rectTransform->size.y + 4;
  txtMessage->text = message;
  isAnimated = animated;
  iconVisibility = icons;
  // Starts the blinking clock, so the arrow is first seen steadily for one full interval.
  startTime = Now();
  imgIconLeft->gameObject().SetActive(icons == IconVisibilityEnum::Left);
  imgIconRight->gameObject().SetActive(icons == IconVisibilityEnum::Right);
  imgIconTop->gameObject().SetActive(icons == IconVisibilityEnum::Top);
  imgIconBottom->gameObject().SetActive(icons == IconVisibilityEnum::Bottom);
  panelBackground->SetActive(blockBackground);
  panel->SetActive(true);
}

void UITutorial2DHelper::Show(const std::string& message, glm::vec2 position, IconVisibilityEnum icons,
                              bool blockBackground, bool animated, bool bigger) {
  Init(message, icons, blockBackground, animated, bigger);
  // The position is the bubble's upper left corner, and the arrow stays in the middle of its side.
  rectTransform->anchoredPosition = position;
}

// The direction names both where the arrow points and the side of the bubble it sits on: Top puts
// the bubble below the element. With None the bubble is centred on the element itself.
void UITutorial2DHelper::Show(const std::string& message, const eui::Widget& destRect,
                              IconVisibilityEnum icons, bool blockBackground, bool animated, bool bigger) {
  Init(message, icons, blockBackground, animated, bigger);
  const eui::Rect r = destRect.screenRect();
  const glm::vec2 size = rectTransform->size;
  glm::vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  const glm::vec2 target = centre;
  // Screen y grows downwards: "down" adds.
  if (icons == IconVisibilityEnum::Top) centre.y += size.y / 2 + r.height / 2 + 50;
  // Leaves 50 between the two edges, room for the arrow. With an element 40 high centred at y =
  // 600 and a bubble 80 high, the bubble's centre goes to 600 - 110 = 490.
  if (icons == IconVisibilityEnum::Bottom) centre.y -= size.y / 2 + r.height / 2 + 50;
  if (icons == IconVisibilityEnum::Right) centre.x -= size.x / 2 + r.width / 2 + 50;
  if (icons == IconVisibilityEnum::Left) centre.x += size.x / 2 + r.width / 2 + 50;
  // On screen whole, its arrow still at the element: an element near an edge moves the arrow
  // along the bubble instead of the bubble off the screen.
  const glm::vec2 screen{static_cast<float>(engine::Screen::width()),
                         static_cast<float>(engine::Screen::height())};
  // Keeps a margin of 8 on each side. The inner max matters on a screen smaller than the bubble:
  // the upper bound would fall below 8, and a clamp needs its bounds in order.
  const glm::vec2 at =
      glm::clamp(centre - size / 2.0f, glm::vec2(8), glm::max(glm::vec2(8), screen - size - 8.0f));
  rectTransform->anchoredPosition = at;
  // The element's centre measured from the bubble's edge, less half the arrow. With the centre at
  // x = 60 and the bubble pushed to x = 8, the arrow goes to 40. The limits keep the arrow within
  // the bubble's side even when the element lies further out.
  const float alongX = std::clamp(target.x - at.x - 12, 8.0f, size.x - 32);
  const float alongY = std::clamp(target.y - at.y - 12, 4.0f, size.y - 28);
  imgIconTop->anchoredPosition.x = imgIconBottom->anchoredPosition.x = alongX;
  imgIconLeft->anchoredPosition.y = imgIconRight->anchoredPosition.y = alongY;
}

void UITutorial2DHelper::Hide() {
  panel->SetActive(false);
  panelBackground->SetActive(false);
}

void UITutorial2DHelper::Update() {
  // Needs both an animated hint and an arrow; the clock restarts after each switch, so the arrow
  // is on and off for equal times.
  if (!isAnimated || iconVisibility == IconVisibilityEnum::None || Now() - startTime <= kBlink) return;
  eui::Image* arrow = iconVisibility == IconVisibilityEnum::Left     ? imgIconLeft
                      : iconVisibility == IconVisibilityEnum::Right  ? imgIconRight
                      : iconVisibility == IconVisibilityEnum::Bottom ? imgIconBottom
                                                                     : imgIconTop;
  arrow->gameObject().SetActive(!arrow->gameObject().activeSelf());
  startTime = Now();
}

// ---- The marker ----

UITutorial3DHelper* UITutorial3DHelper::Create(engine::GameObject& canvas) {
  auto* face = Add<eui::Image>(canvas, "UITutorial3D", {0, 0}, {260, 64});
  face->color = {0.98f, 0.95f, 0.85f, 0.95f};
  // The marker hangs from its lower middle, and the offset of -24 lifts it by the arrow's height,
  // so the arrow below the 64 high box ends at the marked point.
  face->pivot = {0.5f, 1};
  // The marker lies over the very thing the user is asked to click, so it lets the pointer
  // through.
  face->raycastTarget = false;
  engine::GameObject& o = face->gameObject();
  auto* m = o.AddComponent<UITutorial3DHelper>();
  o.AddComponent<eui::WorldAnchor>()->SetScreenOffset({0, -24});
  m->txtMessage = AddLabel(o, "txtMessage", {10, 4}, {240, 56}, 15, {0.1f, 0.1f, 0.12f, 1});
  m->txtMessage->alignment = eui::TextAlignment::MiddleCenter;
  m->imgIconDown = Add<eui::Image>(o, "imgIconDown", {118, 64}, {24, 24});
  m->imgIconDown->texture = TutorialArrow(IconVisibilityEnum::Bottom);
  m->imgIconDown->raycastTarget = false;
  o.SetActive(false);
  return m;
}

void UITutorial3DHelper::ShowAtPosition(const std::string& message, bool showIconDown, const glm::vec3& at) {
  txtMessage->text = message;
  imgIconDown->gameObject().SetActive(showIconDown);
  auto* anchor = GetComponent<eui::WorldAnchor>();
  anchor->SetWorldPosition(at);
  gameObject().SetActive(true);
  // Places it at once, after the new position is set and the object is on, so that it does not
  // show at the old place first.
  anchor->Place();
}

glm::vec3 UITutorial3DHelper::position() const { return GetComponent<eui::WorldAnchor>()->worldPosition(); }

// ---- The driver ----

CameraTutorialHelper* CameraTutorialHelper::Create(engine::GameObject& holder,
                                                   engine::GameObject& panelCanvas,
                                                   engine::GameObject& worldCanvas) {
  // The driver moves the transform of the object it is added to, so holder must be the one whose
  // position the view follows.
  auto* t = holder.AddComponent<CameraTutorialHelper>();
  t->uiTutorial2DHelper = UITutorial2DHelper::Create(panelCanvas);
  t->uiTutorial3DHelper = UITutorial3DHelper::Create(worldCanvas);
  t->uiTutorial2DHelper->btnNext->onClick.AddListener([t] { t->RunNextTutorialStep(); });
  t->uiTutorial2DHelper->btnPrevious->onClick.AddListener([t] { t->RunPrevTutorialStep(); });
  return t;
}

// The touch and mouse handlers become callable only here, and instance is set here as well, not in
// Create.
void CameraTutorialHelper::Start() {
  _lastClickTime = Now();
  TouchDown = [this](const engine::Touch& t) { return TouchDownAction(t); };
  TouchDouble = [this](const engine::Touch& t) { return TouchDoubleAction(t); };
  TouchLongPressed = [this](const engine::Touch& t) { return TouchLongPressedAction(t); };
  MouseLeftDown = [this] { return MouseLeftDownAction(); };
  MouseDoubleClick = [this] { return MouseDoubleClickAction(); };
  MouseRightDown = [this] { return MouseRightDownAction(); };
  instance = this;
}

void CameraTutorialHelper::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Steps count units from 1, so id 1 is units[0]. A missing user or an id beyond the list throws;
// Update and InitTutorial turn that into a crash report instead of going on with a null unit.
game::Unit* CameraTutorialHelper::UserUnit(int id) const {
  const game::Player* user = Session().userPlayer;
  if (!user || id < 1 || id > static_cast<int>(user->units.size()))
    throw std::out_of_range("the tutorial's unit " + std::to_string(id) + " is not in the game");
  return user->units[static_cast<size_t>(id - 1)].get();
}

game::City* CameraTutorialHelper::UserCity(int id) const {
  const game::Player* user = Session().userPlayer;
  if (!user || id < 1 || id > static_cast<int>(user->cities.size()))
    throw std::out_of_range("the tutorial's city " + std::to_string(id) + " is not in the game");
  return user->cities[static_cast<size_t>(id - 1)].get();
}

game::City* CameraTutorialHelper::FirstCity() const { return UserCity(1); }

void CameraTutorialHelper::UpdateTranslations() {
  // The text is overwritten in the step itself, so everything later shows it without translating.
  for (TutorialStep& step : tutorialSteps) step.message = Tr(step.message);
}

void CameraTutorialHelper::InitTutorial() {
  UpdateTranslations();
  tutorialCrashed = false;
  currentTutorialId = 0;
  // Leaves before the camera is taken, so an empty tutorial does not keep it from the map.
  if (tutorialSteps.empty()) return;
  if (world.takeCamera) world.takeCamera();
  // The x of the pair bounds the camera in x, its y bounds it in z.
  if (world.cameraLimits) {
    const glm::vec2 limits = world.cameraLimits();
    maxX = limits.x;
    maxZ = limits.y;
  }
  SetEnabled(true);
  // Points into the vector, so tutorialSteps must not grow or shrink while a tutorial runs.
  currentTutorialStep = &tutorialSteps[0];
  if (Session().userPlayer && !Session().userPlayer->units.empty())
    currentTutorialStep->targetUnit = Session().userPlayer->units.front().get();
  canMoveCamera = currentTutorialStep->canMoveCamera;
  // Runs outside Update and so needs its own catch: a first step that names a missing unit ends in
  // the same report.
  try {
    RunTutorialStep();
  } catch (const std::exception& e) {
    Crash(e.what());
  }
  // After the step, since there is nothing before it; RunNextTutorialStep brings the button back.
  uiTutorial2DHelper->btnPrevious->gameObject().SetActive(false);
  Session().gameState = Global::GameStateEnum::World;
}

void CameraTutorialHelper::RunNextTutorialStep() {
  ++currentTutorialId;
  // Both hints go before the next step runs, because some steps put up nothing and would leave the
  // old text standing.
  uiTutorial3DHelper->Hide();
  uiTutorial2DHelper->Hide();
  if (currentTutorialId >= static_cast<int>(tutorialSteps.size())) {
    EndTutorial();
    return;
  }
  currentTutorialStep = &tutorialSteps[static_cast<size_t>(currentTutorialId)];
  canMoveCamera = currentTutorialStep->canMoveCamera;
  RunTutorialStep();
  uiTutorial2DHelper->btnPrevious->gameObject().SetActive(currentTutorialId > 0);
}

// Runs the earlier step afresh: its units and cities are looked up again and its hint is put up
// again.
void CameraTutorialHelper::RunPrevTutorialStep() {
  --currentTutorialId;
  uiTutorial3DHelper->Hide();
  uiTutorial2DHelper->Hide();
  if (currentTutorialId < 0) return;
  currentTutorialStep = &tutorialSteps[static_cast<size_t>(currentTutorialId)];
  canMoveCamera = currentTutorialStep->canMoveCamera;
  RunTutorialStep();
  uiTutorial2DHelper->btnPrevious->gameObject().SetActive(currentTutorialId > 0);
}

// Because RunNextTutorialStep counts up first, the step that runs is the one after id: Jump(17)
// runs step 18.
void CameraTutorialHelper::Jump(int id) {
  // The next step runs from there.
  currentTutorialId = id;
  RunNextTutorialStep();
}

void CameraTutorialHelper::EndTutorial() {
  // Null marks the end. The last step can end from within CheckTutorial, which then returns into
  // Update, and RefreshBubble tests this pointer before it reads the step.
  currentTutorialStep = nullptr;
  uiTutorial2DHelper->Hide();
  uiTutorial3DHelper->Hide();
  if (world.releaseCamera) world.releaseCamera();
  SetEnabled(false);
}

void CameraTutorialHelper::MarkAbove(const std::string& message, const glm::vec3& at) {
  uiTutorial3DHelper->ShowAtPosition(message, true, at + glm::vec3(0, kMarkerHeight, 0));
}

// Chooses what the bubble points at: an action button if the step has an action, else a named
// element, else nothing, with the big bubble in the middle. When the action's button is not there,
// no bubble is shown.
void CameraTutorialHelper::ShowBubble(const TutorialStep& step) {
  const bool timed = step.timeToWait > 0;
  if (step.unitAction != UnitActionEnum::None) {
    if (const eui::Widget* button =
            world.actionButton ? world.actionButton(ActionButtonName(step.unitAction)) : nullptr)
      uiTutorial2DHelper->Show(step.message, *button, step.messageDirection, true, false, false);
  } else if (!step.position2D.empty()) {
    // Stays false until the element is found, which tells RefreshBubble to keep trying.
    bubbleOnElement_ = false;
    if (const eui::Widget* element = world.element ? world.element(step.position2D) : nullptr) {
      // A timed step blocks the screen behind it and keeps its arrow still, as the user only
      // reads; otherwise the element has to stay clickable and the arrow blinks.
      uiTutorial2DHelper->Show(step.message, *element, step.messageDirection, timed, !timed, false);
      bubbleOnElement_ = true;
    } else if (currentTutorialId != 46) {
      // Its Next stays in reach until the element shows.
      uiTutorial2DHelper->Show(step.message, kWaitingPlace, IconVisibilityEnum::None, false, false, false);
    }
  } else {
    uiTutorial2DHelper->Show(step.message, kBigPlace, IconVisibilityEnum::None, true, false, true);
  }
  // The waiting time counts from here. RefreshBubble leaves timed steps alone, which keeps the
  // clock from being restarted.
  if (timed) startTime = Now();
}

void CameraTutorialHelper::RunTutorialStep() {
  TutorialStep& step = *currentTutorialStep;
  // Looked up when the step starts and not when the list is made, because the numbers refer to the
  // units and cities the user has by then.
  if (step.fromUnitId > 0) step.fromUnit = UserUnit(step.fromUnitId);
  if (step.fromCityId > 0) step.fromCity = UserCity(step.fromCityId);
  if (currentTutorialId == 43) {
    bool farmable = false;
    // Step 43 needs land of the first city that has one of these four biomes and no city on it.
    // Without any, the jump goes on at step 47 and leaves out 43 to 46.
    for (const hex::HexData* h : FirstCity()->ownedTerrains)
      if (h && !h->city &&
          (h->biome == hex::BiomeEnum::Plain || h->biome == hex::BiomeEnum::Grassland ||
           h->biome == hex::BiomeEnum::Desert || h->biome == hex::BiomeEnum::Tundra))
        farmable = true;
    if (!farmable) return Jump(46);
  }
  // Read before this step can start a glide of its own, so it tells only of one left over from
  // earlier.
  const bool gliding = _isMoving;
  if (currentTutorialId == 44 && gliding) return;
  switch (step.action) {
    case TutorialActionEnum::SelectUnit:
      if (!step.fromUnit) throw std::logic_error("a unit step names no unit");
      // During an older glide nothing is put up here; CheckTutorial sets the marker in a later
      // frame while no unit is selected.
      if (!gliding) {
        const glm::vec3 at = world.worldPosition(step.fromUnit->position);
        MarkAbove(step.message, at);
        MoveToPositionSlowly(at, kGlide);
      }
      break;
    case TutorialActionEnum::ChooseTechnology:
    case TutorialActionEnum::EndOfTurnWaitCreation:
    case TutorialActionEnum::ShowMessage:
      // Step 46 without its element stays empty instead of using the waiting place, and
      // RefreshBubble shows the bubble once the element exists.
      if (currentTutorialId == 46 && step.unitAction == UnitActionEnum::None &&
          (!world.element || !world.element(step.position2D)))
        break;
      ShowBubble(step);
      break;
    case TutorialActionEnum::SelectUnitAction: {
      if (const eui::Widget* button =
              world.actionButton ? world.actionButton(ActionButtonName(step.unitAction)) : nullptr) {
        // Over the row of buttons, not on it: the user has to reach the one it points at.
        const auto towards = step.messageDirection == IconVisibilityEnum::None ? IconVisibilityEnum::Bottom
                                                                               : step.messageDirection;
        uiTutorial2DHelper->Show(step.message, *button, towards, false, true, false);
      }
      break;
    }
    case TutorialActionEnum::ClickOnNotification:
      // A step that names neither a building nor a unit has no notification to look for.
      if (world.queueNotification && (step.buildingToConstruct != game::BuildingTypeEnum::None ||
                                      step.unitToConstruct != game::UnitTypeEnum::None))
        if (const eui::Widget* button =
                world.queueNotification(step.buildingToConstruct, step.unitToConstruct))
          uiTutorial2DHelper->Show(step.message, *button, step.messageDirection, false, true, false);
      break;
    default:
      break;
  }
}

// Decides once per frame what becomes of the current step. Every move to another step is also a
// return, because step and id were read at the start and no longer describe the current step after
// it.
void CameraTutorialHelper::CheckTutorial() {
  if (checkHook) checkHook(currentTutorialId);
  TutorialStep& step = *currentTutorialStep;
  const int id = currentTutorialId;
  game::Unit* selected = world.unitSelected ? world.unitSelected() : nullptr;
  const bool gliding = _isMoving;
  game::City* screen = world.cityScreen ? world.cityScreen() : nullptr;
  const bool treeShown = world.technologyShown && world.technologyShown();
  switch (step.action) {
    case TutorialActionEnum::SelectUnit: {
      // Asked for anew each frame, as the unit may have left the game while the step waits.
      game::Unit* unit = StepUnit(step);
      if (selected == unit) return Next();
      if (selected && gliding) return;
      // Repeated each frame, so the marker follows a unit that moves.
      MarkAbove(step.message, world.worldPosition(unit->position));
      return;
    }
    case TutorialActionEnum::ChooseTechnology:
      if (treeShown) {
        auto chosen = world.selectedSearch ? world.selectedSearch() : nullptr;
        if (chosen && chosen->type != game::TechnologyTypeEnum::None) return Next();
        return;
      }
      // At step 34 a closed tree means the choice was broken off; the jump leads to step 32, which
      // waits for the tree to open.
      if (id == 34) return Jump(31);
      return;
    case TutorialActionEnum::SelectUnitAction: {
      if (!step.fromUnit) throw std::logic_error("a unit step names no unit");
      // With the unit selected the marker has done its work and the bubble at the action button
      // takes over.
      if (selected == step.fromUnit) {
        uiTutorial3DHelper->Hide();
      } else {
        // A unit that is gone (the settler founded its city) is not read any more.
        if (world.unitModelExists && !world.unitModelExists(step.fromUnit)) return Next();
        // Losing the selection of any unit but a settler leads back to choosing it. A settler is
        // only marked again, and the step waits on.
        if (step.fromUnit->type && step.fromUnit->type->type != game::UnitTypeEnum::Settler) return Back();
        MarkAbove(step.message, world.worldPosition(step.fromUnit->position));
      }
      if (id == 45) {
        // Step 45 ends when the list of improvements opens and goes back when nothing is selected.
        if (!selected) return Back();
        if (world.improvementListShown && world.improvementListShown()) return Next();
        return;
      }
      if (id == 43) {
        if (!selected) return Back();
        // The bubble would be in the way while the user picks a destination.
        if (world.moveStart && world.moveStart()) uiTutorial2DHelper->Hide();
        // Fewer than 2 points left is taken as the sign that the unit has moved: one that had 2
        // and spent 1 lets the tutorial go on.
        if (selected->currentMovePoints < 2) return Next();
      }
      return;
    }
    case TutorialActionEnum::EndOfTurnWaitCreation: {
      const game::City* city = FirstCity();
      const bool ending = world.endOfTurn && world.endOfTurn();
      // Checks only between turns and with the city building nothing, then asks whether the
      // awaited thing exists: a building in the city, or a unit on the city's hex.
      if (!ending && Idle(*city)) {
        if (step.buildingToConstruct != game::BuildingTypeEnum::None) {
          if (city->HasBuilding(step.buildingToConstruct)) return Next();
        } else if (step.unitToConstruct != game::UnitTypeEnum::None &&
                   HasUnitOnHex(city, step.unitToConstruct)) {
          return Next();
        }
      }
      // Step 41 hides its bubble while the technology tree is open and shows it again afterwards.
      // RefreshBubble skips this step so that the two do not work against each other.
      if (id == 41) {
        if (treeShown)
          uiTutorial2DHelper->Hide();
        else if (!uiTutorial2DHelper->shown())
          ShowBubble(step);
      }
      return;
    }
    case TutorialActionEnum::ShowMessage:
      if (step.timeToWait > 0) {
        // Strictly more than the waiting time, counted from the moment ShowBubble showed the text.
        if (Now() - startTime > step.timeToWait) return Next();
        return;
      }
      // Steps without a city of their own are told apart by index. One without a case here does
      // not advance from this check and waits for the bubble's button.
      if (!step.fromCity) {
        switch (id) {
          // Leaving the city screen completes step 21. If the screen is open and the Monument is
          // no longer being built, the jump returns to step 18, where the building is picked from
          // the list.
          case 21:
            if (!screen) return Next();
            if (Builds(*screen, game::BuildingTypeEnum::Monument)) return;
            return Jump(17);
          // Step 32 waits for the technology tree to open, step 35 for it to close.
          case 32:
            if (treeShown) return Next();
            return;
          case 35:
            if (!treeShown) return Next();
            return;
          // Follows the pattern of step 21 for a unit, but a bought unit may already stand on the
          // city's hex; only when neither holds does the jump return to step 38.
          case 40: {
            auto builds = [&](const game::City* c) { return c && Builds(*c, step.unitToConstruct); };
            if (screen) {
              if (builds(screen)) return;
              // Bought: the unit the step waits for is there already.
              if (HasUnitOnHex(FirstCity(), step.unitToConstruct)) return Next();
              return Jump(37);
            }
            if (builds(FirstCity())) return Next();
            // Nothing of its own to point at: the camera goes to the first city.
            MoveToPositionSlowly(world.worldPosition(FirstCity()->position), kGlide);
            return;
          }
          case 46:
            if (!(world.improvementListShown && world.improvementListShown())) return Next();
            return;
          default:
            return;
        }
      }
      // Steps with a city need its screen open. Until then each frame aims the camera at the city
      // again and marks it, so the user is led back after closing the screen too early.
      if (!screen) {
        const glm::vec3 at = world.worldPosition(step.fromCity->position);
        MoveToPositionSlowly(at, kGlide);
        MarkAbove(Tr("Click on city's name to enter"), at);
        return;
      }
      uiTutorial3DHelper->Hide();
      {
        const bool buildings = world.buildingListChosen && world.buildingListChosen();
        const bool units = world.unitListChosen && world.unitListChosen();
        const auto building =
            world.buildingListSelected ? world.buildingListSelected() : game::BuildingTypeEnum::None;
        const auto unit = world.unitListSelected ? world.unitListSelected() : game::UnitTypeEnum::None;
        const game::City* city = screen;
        switch (id) {
          // Steps 18 and 19 form a pair: first the right building is selected in the list, then
          // its construction has started. Leaving the building list during the second goes back.
          case 18:
            if (buildings && building == step.buildingToConstruct) return Next();
            return;
          case 19:
            if (!buildings) return Back();
            if (building == step.buildingToConstruct && Builds(*city, step.buildingToConstruct))
              return Next();
            return;
          // Steps 38 and 39 repeat that pair with the list of units.
          case 38:
            if (units && unit == step.unitToConstruct) return Next();
            return;
          case 39:
            if (!units) return Back();
            if (unit == step.unitToConstruct && Builds(*city, step.unitToConstruct)) return Next();
            return;
          default:
            return;
        }
      }
    case TutorialActionEnum::ClickOnNotification:
      // The open screen of the step's city shows that the notification was used. The test for
      // screen comes first because null would otherwise equal a step without a city.
      if (step.buildingToConstruct != game::BuildingTypeEnum::None && screen && screen == step.fromCity)
        return Next();
      return;
    default:
      return;
  }
}

// Ends the tutorial after an exception but keeps the game going: logs it, prepares a report with a
// saved game, asks the user whether to send it, and gives back the camera.
void CameraTutorialHelper::Crash(const std::string& what) {
  Global::WriteLog("CameraTutorialHelper.Update : " + what);
  auto report = std::make_unique<vardo::ErrorLogAPI>();
  report->message = what;
  report->platform = "Linux";
  report->method = "Update";
  report->className = "CameraTutorialHelper";
  report->version = Global::ApplicationVersion();
  if (world.saveCrash) {
    // A save that fails is only logged, so the report still goes out, just without a saved game.
    try {
      report->savedGame =
          world.saveCrash(Global::savedGameError + shared::net::NewGuid() + ".vardo", "CrashedGame");
    } catch (const std::exception& e) {
      Global::WriteLog(std::string("CameraTutorialHelper crash save : ") + e.what());
    }
  }
  // Handed over before the question is asked, so the report is in place when the user answers. The
  // local pointer is null from here on.
  Global::errorLog = std::move(report);
  if (world.askSendReport) world.askSendReport(Tr("TutorialCrashed"));
  EndTutorial();
  // Keeps Update idle until InitTutorial clears it.
  tutorialCrashed = true;
}

// Keeps the known unit as long as its model exists and otherwise takes whichever unit now has that
// number: with id 2 and the second unit gone, the former third one. A list that has become too
// short throws in UserUnit.
game::Unit* CameraTutorialHelper::StepUnit(TutorialStep& step) const {
  if (step.fromUnitId < 1) throw std::logic_error("a unit step names no unit");
  // A unit that left the game gives its place in the list to the next one.
  if (!step.fromUnit || (world.unitModelExists && !world.unitModelExists(step.fromUnit)))
    step.fromUnit = UserUnit(step.fromUnitId);
  return step.fromUnit;
}

// Repairs bubbles whose target was not on screen when the step started or has been hidden since.
// It runs after CheckTutorial and so sees the step that check may have moved to.
void CameraTutorialHelper::RefreshBubble() {
  if (!currentTutorialStep || (uiTutorial2DHelper->shown() && bubbleOnElement_)) return;
  const TutorialStep& step = *currentTutorialStep;
  // Showing a timed step again would restart its clock.
  if (step.timeToWait > 0 || currentTutorialId == 41) return;
  if (step.action == TutorialActionEnum::SelectUnitAction) {
    // For an action button the whole step runs again, which here only looks up its ids and shows
    // the bubble. It waits while a destination is being picked, or the bubble hidden for that
    // would return at once.
    if (uiTutorial2DHelper->shown() || (world.moveStart && world.moveStart()) || !world.actionButton ||
        !world.actionButton(ActionButtonName(step.unitAction)))
      return;
    RunTutorialStep();
    return;
  }
  if (step.action != TutorialActionEnum::ShowMessage && step.action != TutorialActionEnum::ChooseTechnology &&
      step.action != TutorialActionEnum::EndOfTurnWaitCreation)
    return;
  if (step.unitAction != UnitActionEnum::None || step.position2D.empty() || !world.element ||
      !world.element(step.position2D))
    return;
  // The element exists now, so this moves a bubble from the waiting place to it.
  ShowBubble(step);
}

void CameraTutorialHelper::Update() {
  if (tutorialCrashed) return;
  if (currentTutorialStep) {
    try {
      // Also covers the steps that CheckTutorial starts, so a missing unit in a later step ends in
      // Crash as well.
      CheckTutorial();
      RefreshBubble();
    } catch (const std::exception& e) {
      Crash(e.what());
      return;
    }
  }
  // Ended by its last step: the map camera has the camera back.
  if (!running()) return;
  DriveCamera();
}

// ---- The camera ----

void CameraTutorialHelper::DriveCamera() {
  if (_isMoving) {
    // SmoothDamp carries _velocity from frame to frame, so it must not be reset in between.
    const glm::vec3 now = engine::SmoothDamp(transform().position(), _destination, _velocity, _speed,
                                             engine::Time::deltaTime());
    transform().SetPosition(now);
    // Low speed alone is not enough: a glide starts from rest and would end in its first frame, so
    // the smoothing time has to have passed too.
    if (Now() - _time >= _speed && std::abs(_velocity.x) < kGlideEndSpeed &&
        std::abs(_velocity.y) < kGlideEndSpeed && std::abs(_velocity.z) < kGlideEndSpeed)
      _isMoving = false;
    // Touches are not read during a glide; this drops one begun before it, so no drag goes on from
    // an old position.
    _newTouch = false;
  } else {
    if (InteractiveState()) HandleTouch();
    // The limits apply only outside a glide, so they do not pull against it on the way.
    if (capEnabled) CapCamera();
  }
  const glm::vec3 p = transform().position();
  // The other two cameras copy the position every frame, after all movement, so their pictures
  // stay in line with this one.
  if (fogOfWarCamera) fogOfWarCamera->transform().SetPosition(p);
  if (unitCamera) unitCamera->transform().SetPosition(p);
}

void CameraTutorialHelper::HandleTouch() {
  using engine::Input;
  // Two fingers do nothing here, and the mouse is read as the touch it makes.
  if (Input::touchCount() != 1) return;
  vardo::HandleOneFinger(*this, Input::GetTouch(0), world.hideTooltip);
}

void CameraTutorialHelper::MoveToPosition(const glm::vec3& position) {
  // A glide still running would pull the camera away again in the next frame.
  _isMoving = false;
  transform().SetPosition(AimedAt(transform(), position));
}

void CameraTutorialHelper::MoveToPosition(engine::GameObject& obj, const glm::vec3& position) {
  obj.transform().SetPosition(AimedAt(obj.transform(), position));
}

void CameraTutorialHelper::MovePositionToObject(const engine::GameObject& obj) {
  MoveToPosition(obj.transform().position());
}

// Only sets the target; DriveCamera does the moving. The velocity is kept, so a new target during
// a glide bends the path without a stop, and setting the time again makes the end test wait anew.
void CameraTutorialHelper::MoveToPositionSlowly(const glm::vec3& position, float speed) {
  _time = Now();
  _speed = speed;
  _destination = AimedAt(transform(), position);
  _isMoving = true;
}

void CameraTutorialHelper::MovePositionToObjectSlowly(const engine::GameObject& obj, float speed) {
  MoveToPositionSlowly(obj.transform().position(), speed);
}

glm::vec3 CameraTutorialHelper::GetWorldPoint(const glm::vec3& screenPoint) const {
  const auto hit = CastFromMainCamera(glm::vec2(screenPoint));
  // A miss gives the origin.
  return hit ? hit->point : glm::vec3(0.0f);
}

void CameraTutorialHelper::CapCamera() {
  const glm::vec3 p = transform().position();
  glm::vec3 c = p;
  // The height comes first because the lower limit of z depends on it: at height 50 the camera may
  // go back to z = -50.
  c.y = std::clamp(c.y, static_cast<float>(minimumHeight), static_cast<float>(maximumHeight));
  // The max keeps the bounds in order when maxX is below minX, as std::clamp requires.
  c.x = std::clamp(c.x, minX, std::max(minX, maxX));
  c.z = std::clamp(c.z, -c.y, std::max(-c.y, maxZ));
  if (c != p) transform().SetPosition(c);
}

glm::vec2 CameraTutorialHelper::FixTouchDelta(const engine::Touch& touch) const {
  // Scales the movement to the length of this frame: 10 pixels reported over 0.02 s become 5 in a
  // frame of 0.01 s. A touch time of 0 gives infinity or NaN, and the movement is then used
  // unscaled.
  const float ratio = engine::Time::deltaTime() / touch.deltaTime;
  return touch.deltaPosition * (std::isfinite(ratio) ? ratio : 1.0f);
}

void CameraTutorialHelper::TranslateTargetPosition(const glm::vec3& moveBy) { transform().Translate(moveBy); }

bool CameraTutorialHelper::TouchDownAction(const engine::Touch& touch) {
  // While a destination for moving or embarking is being picked, the interface does not stop the
  // tap, so it reaches the map even under a panel.
  const bool choosing = (world.moveStart && world.moveStart()) || (world.embarkStart && world.embarkStart());
  if (!choosing && engine::Input::IsPointerOverUI(touch.fingerId)) return true;
  const auto hit = CastFromMainCamera(touch.position);
  if (!hit) return false;
  return world.clickAt ? world.clickAt(hit->point.x, hit->point.z) : false;
}

// Returns true only when the interface has the touch; showing the tooltip still counts as not
// handled.
bool CameraTutorialHelper::TouchDoubleAction(const engine::Touch& touch) {
  if (engine::Input::IsPointerOverUI(touch.fingerId)) return true;
  const auto hit = CastFromMainCamera(touch.position);
  if (hit && world.showHexTooltip) world.showHexTooltip(touch.position.x, touch.position.y, hit->point);
  return false;
}

bool CameraTutorialHelper::TouchLongPressedAction(const engine::Touch& touch) {
  return engine::Input::IsPointerOverUI(touch.fingerId);
}

namespace {
// Wraps the mouse as a touch with finger -1, so clicks run through the same code as taps.
engine::Touch MouseTouch() {
  engine::Touch t;
  t.fingerId = -1;
  t.position = glm::vec2(engine::Input::mousePosition());
  return t;
}
}  // namespace

bool CameraTutorialHelper::MouseLeftDownAction() { return TouchDownAction(MouseTouch()); }
bool CameraTutorialHelper::MouseDoubleClickAction() { return TouchDoubleAction(MouseTouch()); }
bool CameraTutorialHelper::MouseRightDownAction() { return world.rayCastAllUI && world.rayCastAllUI(); }

}  // namespace tarnwick::shared::ui
